/*
 * Tests that Progress keeps coins, levels, unlocks and run results consistent when it stores them
 * together, when a write fails and when stored numbers are damaged. The fixture seeds known
 * records and a balance, then loads that balance into memory. The transaction tests compare the
 * store, taken as one Stored snapshot, and DataUtil::iTotalCoins with exact values. The balance
 * lives in both places, so it must be seeded before readTotalCoins() is called.
 */
#include "state/Progress.h"

#include "StateTestSupport.h"
#include "state/DataUtil.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using state_test::StoreFixture;

// Numbers in damaged files: a cast of any of these to an integer was undefined behaviour.
TEST(DamagedNumbers, ReadAsTheNearestIntegerAndNaNAsZero) {
    struct Case {
        double stored;
        long long asInt64;
        int asInt;
    };
    // The last two rows mark edges: 2147483648 fits 64 bits and is cut to INT_MAX for asInt()
    // alone, and -3.9 drops its fraction toward zero to give -3.
    const Case cases[] = {
        {1e300, LLONG_MAX, INT_MAX},
        {-1e308, LLONG_MIN, INT_MIN},
        {INFINITY, LLONG_MAX, INT_MAX},
        {-INFINITY, LLONG_MIN, INT_MIN},
        {NAN, 0, 0},
        {9.3e18, LLONG_MAX, INT_MAX},
        {-9223372036854775808.0, LLONG_MIN, INT_MIN},
        {2147483648.0, 2147483648LL, INT_MAX},
        {-3.9, -3, -3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rr::Value(c.stored).asInt64(), c.asInt64) << c.stored;
        EXPECT_EQ(rr::Value(c.stored).asInt(), c.asInt) << c.stored;
    }
}

TEST(DamagedNumbers, ProgressValuesStayWithinTheirBounds) {
    EXPECT_EQ(Progress::clampBest(2147483647), Progress::kMaxBestDistance);
    EXPECT_EQ(Progress::clampBest(-5), 0);
    // 1e300 first becomes LLONG_MAX, so clampCoins() must take the full 64 bits; cut to int the
    // value would be -1 and clamp to 0.
    EXPECT_EQ(Progress::clampCoins(rr::Value(1e300).asInt64()), Progress::kMaxTotalCoins);
    EXPECT_EQ(Progress::clampCoins(-2147474548), 0);
    EXPECT_EQ(Progress::clampLevel(1, 1, -5), 0);
    EXPECT_EQ(Progress::clampLevel(1, 1, INT_MAX), Progress::maxPartLevel(1, 1));
    EXPECT_EQ(Progress::clampLevel(1, 1, 7), 7);
}

// A write that fails the way a full disk makes it fail, for one key only, so a transaction that is
// really two can be told from one.
class ProgressTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        DataUtil::resetStateForTesting();
        // Level 21 is one below the maximum of car 1, part 1, so one upgrade at 45000 is left.
        // With map 2 at 100000, the 150000 coins pay for both and leave 5000.
        ReadFileUtil::setValueVectorForKey("car1", {1, 0, 21, 1, 1, 1, 0});
        ReadFileUtil::setValueVectorForKey("map2", {0, 0, 100000});
        ReadFileUtil::setValueVectorForKey("map1", {1, 50, 0});
        store()->setIntegerForKey(kKeyTotalCoins, 150000);
        store()->setIntegerForKey(kKeyGameCount, 4);
        Progress::readTotalCoins();
    }
    void failWritesOf(const std::string& key) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir().file("settings.db").c_str(), &db), SQLITE_OK);
        // The trigger fires on UPDATE, so the key must have a row already. RAISE(ABORT) undoes the
        // failing statement alone and leaves the transaction open, so earlier writes stay unless
        // they are rolled back.
        std::string sql = "CREATE TRIGGER full_disk BEFORE UPDATE ON settings WHEN NEW.key = '" + key +
                          "' BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    struct Stored {
        std::string car1, map1, map2;
        int coins, games;
        bool operator==(const Stored&) const = default;
    };
    Stored stored() {
        return {store()->getStringForKey("car1"), store()->getStringForKey("map1"),
                store()->getStringForKey("map2"), store()->getIntegerForKey(kKeyTotalCoins),
                store()->getIntegerForKey(kKeyGameCount)};
    }
};

TEST_F(ProgressTest, EachTransactionStoresEverythingTogether) {
    ASSERT_TRUE(Progress::buyUpgrade(1, 1, 45000));
    EXPECT_EQ(stored(), (Stored{"1|0|22|1|1|1|0|", "1|50|0|", "0|0|100000|", 105000, 4}));
    ASSERT_TRUE(Progress::unlockRecord("map2", 2));
    EXPECT_EQ(stored(), (Stored{"1|0|22|1|1|1|0|", "1|50|0|", "1|0|100000|", 5000, 4}));
    EXPECT_EQ(Progress::storeRunResults(1, 700, 1, 900, 250), 5);
    EXPECT_EQ(stored(), (Stored{"1|900|22|1|1|1|0|", "1|700|0|", "1|0|100000|", 5250, 5}));
    EXPECT_EQ(DataUtil::iTotalCoins, 5250);
}

TEST_F(ProgressTest, AFailedWriteChangesNeitherTheStoreNorTheCoinsInMemory) {
    struct Case {
        const char* failingKey;
        std::function<bool()> transaction;
    };
    // Purchases, unlocks and run results each fail at two different keys in turn. Whichever of the
    // two is written first, one case fails after the other write has gone through.
    const Case cases[] = {
        {"total_coins", [] { return Progress::buyUpgrade(1, 1, 45000); }},
        {"car1", [] { return Progress::buyUpgrade(1, 1, 45000); }},
        {"total_coins", [] { return Progress::unlockRecord("map2", 2); }},
        {"map2", [] { return Progress::unlockRecord("map2", 2); }},
        {"game_count", [] { return Progress::storeRunResults(1, 700, 1, 900, 250) != 0; }},
        {"map1", [] { return Progress::storeRunResults(1, 700, 1, 900, 250) != 0; }},
        {"click_rate",
         [] {
             return Progress::creditCoins(10000, {{kKeyClickRate, rr::Value(true)}});
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        // Gives click_rate a row, so that creditCoins() updates it and the trigger can fire.
        store()->setBoolForKey(kKeyClickRate, false);
        Stored before = stored();
        failWritesOf(c.failingKey);
        EXPECT_FALSE(c.transaction()) << c.failingKey;
        EXPECT_EQ(stored(), before) << c.failingKey;
        EXPECT_EQ(DataUtil::iTotalCoins, 150000) << c.failingKey;
        TearDown();
        // The trigger is stored in the database file, so the next case needs a new one. The -wal
        // and -shm files belong to the old database and go with it.
        std::filesystem::remove(dir().file("settings.db"));
        std::filesystem::remove(dir().file("settings.db-wal"));
        std::filesystem::remove(dir().file("settings.db-shm"));
    }
}

// A damaged record can never make a purchase pay coins back.
TEST_F(ProgressTest, DamagedPricesAndLevelsNeverAddCoins) {
    EXPECT_FALSE(Progress::buyUpgrade(1, 1, -7000));
    ReadFileUtil::setValueVectorForKey("map2", {0, 0, -100000});
    // A negative cost counts as nothing: the map opens and the balance stays at 150000.
    ASSERT_TRUE(Progress::unlockRecord("map2", 2));
    EXPECT_EQ(store()->getIntegerForKey(kKeyTotalCoins), 150000);
    ReadFileUtil::setValueVectorForKey("car1", {1, 0, 2147483647, 1, 1, 1, 0});
    EXPECT_FALSE(Progress::buyUpgrade(1, 1, 5000)) << "past the maximum there is nothing to sell";
    // Twenty digits are beyond 64 bits. The balance reads as the maximum, and the run below adds
    // to it without passing that bound.
    store()->setStringForKey(kKeyTotalCoins, "99999999999999999999");
    EXPECT_EQ(Progress::readTotalCoins(), Progress::kMaxTotalCoins);
    EXPECT_EQ(Progress::storeRunResults(1, 2147483647, 1, 2147483647, 2147483647), 5);
    EXPECT_EQ(store()->getIntegerForKey(kKeyTotalCoins), Progress::kMaxTotalCoins);
    EXPECT_EQ(ReadFileUtil::intAt(ReadFileUtil::getValueVectorByKey("map1"), 1), Progress::kMaxBestDistance);
}

} // namespace
