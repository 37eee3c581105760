/*
 * Pins prices and maximum levels of the car upgrade tables to known numbers, so that a changed
 * formula or table layout fails here.
 */
#include "state/DesignTables.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

struct PriceCase {
    int car;
    int part;
    int level;
    int expected;
};

void PrintTo(const PriceCase& c, std::ostream* os) {
    *os << "car " << c.car << " part " << c.part << " level " << c.level;
}

class UpgradePriceTest : public testing::TestWithParam<PriceCase> {};

TEST_P(UpgradePriceTest, PriceOfTheNextLevel) {
    const PriceCase& c = GetParam();
    // The case lists car, part, level, but getPartUpgradePrice() takes part, level, car. The level
    // is the one the part has now: car 2, part 2 at level 7 pays 8000 + 21000 + 2000 = 31000 to
    // reach level 8.
    EXPECT_EQ(getPartUpgradePrice(c.part, c.level, c.car), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Prices, UpgradePriceTest,
                         testing::Values(PriceCase{1, 1, 1, 5000}, PriceCase{1, 2, 1, 8000},
                                         PriceCase{1, 3, 1, 11000}, PriceCase{1, 4, 1, 14000},
                                         PriceCase{3, 4, 21, 132000}, PriceCase{1, 1, 21, 45000},
                                         // The per-part rows: tires 4000c + 3000L + 1000c, ...
                                         PriceCase{2, 2, 7, 4000 * 2 + 3000 * 7 + 1000 * 2},
                                         PriceCase{2, 3, 5, 6000 * 2 + 4000 * 5 + 1000 * 2}));

TEST(DesignTablesTest, MaxLevelEntryIsByCarThenPart) {
    // Cars and parts count from 1 and the parts of one car lie together, so car 2, part 3 is entry
    // kCarPartCount + 2.
    auto maxLevel = [](int car, int part) { return arrCarMaxLevel[(car - 1) * kCarPartCount + (part - 1)]; };
    EXPECT_EQ(maxLevel(1, 1), 22);
    EXPECT_EQ(maxLevel(1, 4), 18);
    EXPECT_EQ(maxLevel(2, 3), 26);
    EXPECT_EQ(maxLevel(3, 4), 22);
}

} // namespace
