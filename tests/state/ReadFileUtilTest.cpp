/*
 * Fixes the text form of stored records: values in a row, each followed by a bar, read back by
 * position as text. A row of the table puts a text under one key or leaves the key unwritten, runs
 * an action, and then has both the raw text and the values read from it checked. The tests after
 * the table cover intAt() and textAt(), which turn an element into a number or text and supply a
 * default for a missing one.
 */
#include "state/ReadFileUtil.h"

#include "StateTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <vector>

namespace {

using state_test::StoreFixture;

struct RecordCase {
    const char* name;
    std::optional<std::string> stored; // text under the key before the action; nullopt: never written
    std::function<void()> action;
    std::optional<std::string> expectedText; // nullopt: the key stays unwritten
    std::vector<std::string> expectedValues;
};

void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr const char* kKey = "map2";

void setOne(const rr::Value& value, int index) {
    ReadFileUtil::setOneValueForKey(kKey, value, index);
}
void setAll(const rr::ValueVector& values) {
    ReadFileUtil::setValueVectorForKey(kKey, values);
}

// A bar ends a value and does not just part two, so "1|0" holds one value and "|" one empty value.
// setOne() rewrites the record from the values read, which is why "1|0" becomes "7|" and loses its
// tail. An index outside the record leaves the text as it was.
const RecordCase kRecordCases[] = {
    {"fresh store reads empty", std::nullopt, [] {}, std::nullopt, {}},
    {"empty text reads empty", "", [] {}, "", {}},
    {"three values each followed by a bar",
     std::nullopt,
     [] {
         setAll({0, 0, 100000});
     },
     "0|0|100000|",
     {"0", "0", "100000"}},
    {"default car record",
     std::nullopt,
     [] {
         setAll({1, 0, 1, 1, 1, 1, 0});
     },
     "1|0|1|1|1|1|0|",
     {"1", "0", "1", "1", "1", "1", "0"}},
    {"texts and negative numbers",
     std::nullopt,
     [] {
         setAll({-5, "abc", ""});
     },
     "-5|abc||",
     {"-5", "abc", ""}},
    {"writing replaces the old record", "9|9|9|9|", [] { setAll({1}); }, "1|", {"1"}},
    {"writing no values stores empty text", "1|0|", [] { setAll({}); }, "", {}},
    {"unlock map 2", "0|0|100000|", [] { setOne(1, 0); }, "1|0|100000|", {"1", "0", "100000"}},
    {"index past the end changes nothing",
     "0|0|100000|",
     [] { setOne(1, 3); },
     "0|0|100000|",
     {"0", "0", "100000"}},
    {"negative index changes nothing",
     "0|0|100000|",
     [] { setOne(1, -1); },
     "0|0|100000|",
     {"0", "0", "100000"}},
    {"best distance into element 1", "1|0|0|", [] { setOne(1234, 1); }, "1|1234|0|", {"1", "1234", "0"}},
    {"text value into the last element", "1|0|0|", [] { setOne("x", 2); }, "1|0|x|", {"1", "0", "x"}},
    {"one element never grows", "", [] { setOne(1, 0); }, "", {}},
    {"text after the last bar is dropped", "1|0", [] {}, "1|0", {"1"}},
    {"dropped tail is lost on rewrite", "1|0", [] { setOne(7, 0); }, "7|", {"7"}},
    {"a lone bar is one empty value", "|", [] {}, "|", {""}},
    {"empty elements kept", "||5|", [] {}, "||5|", {"", "", "5"}},
};

class RecordTest : public StoreFixture, public testing::WithParamInterface<RecordCase> {};

TEST_P(RecordTest, StoresAndReadsByPosition) {
    const RecordCase& c = GetParam();
    // An unwritten key and an empty text are different cases, so the key is written just when the
    // case has a text.
    if (c.stored) {
        store()->setStringForKey(kKey, *c.stored);
    }
    c.action();

    const std::string missing = "<never written>";
    // The default comes back for a key without a row, which tells it from one that holds empty
    // text.
    EXPECT_EQ(store()->getStringForKey(kKey, missing), c.expectedText.value_or(missing));
    rr::ValueVector values = ReadFileUtil::getValueVectorByKey(kKey);
    // ASSERT stops here on a wrong size, before the loop can index expectedValues past its end.
    ASSERT_EQ(values.size(), c.expectedValues.size());
    for (size_t i = 0; i < values.size(); ++i) {
        // Numbers come back as text as well; intAt() does the conversion.
        EXPECT_EQ(values[i].getType(), rr::Value::Type::String) << "element " << i;
        EXPECT_EQ(values[i].asString(), c.expectedValues[i]) << "element " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Records, RecordTest, testing::ValuesIn(kRecordCases),
                         [](const testing::TestParamInfo<RecordCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 // Turns spaces into underscores, so "unlock map 2" becomes
                                 // "unlock_map_2"; two names must therefore differ in more than
                                 // punctuation. The cast is needed because isalnum() is undefined
                                 // for negative char values.
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

using RecordReadTest = StoreFixture;

TEST_F(RecordReadTest, BestDistanceReadsBackAsInteger) {
    store()->setStringForKey("map1", "1|0|0|");
    ReadFileUtil::setOneValueForKey("map1", 1234, 1);
    EXPECT_EQ(ReadFileUtil::intAt(ReadFileUtil::getValueVectorByKey("map1"), 1), 1234);
}

TEST_F(RecordReadTest, RecordIsReadAfreshEveryTime) {
    // The host (or another screen) may write the store at any time: nothing is cached.
    store()->setStringForKey("car1", "1|0|1|1|1|1|0|");
    ASSERT_EQ(ReadFileUtil::intAt(ReadFileUtil::getValueVectorByKey("car1"), 2), 1);
    // Written straight into the store, past ReadFileUtil: a cached record would still give 1.
    store()->setStringForKey("car1", "1|0|5|1|1|1|0|");
    EXPECT_EQ(ReadFileUtil::intAt(ReadFileUtil::getValueVectorByKey("car1"), 2), 5);
}

TEST_F(RecordReadTest, DamagedShortRecordReadsMissingElementsAsZeroAndEmpty) {
    store()->setStringForKey("car2", "1|");
    const rr::ValueVector values = ReadFileUtil::getValueVectorByKey("car2");
    EXPECT_EQ(ReadFileUtil::intAt(values, 0), 1);
    // A car record has seven elements; here just the first exists.
    for (size_t index = 1; index < 7; ++index) {
        EXPECT_EQ(ReadFileUtil::intAt(values, index), 0) << index;
        EXPECT_EQ(ReadFileUtil::textAt(values, index), "") << index;
    }
    // The third argument replaces the 0 given for a missing element.
    EXPECT_EQ(ReadFileUtil::intAt(values, 6, 300000), 300000);
}

TEST_F(RecordReadTest, ElementsThatAreNotNumbersReadAsZero) {
    store()->setStringForKey("map3", "abc|12abc| 7|-3|");
    const rr::ValueVector values = ReadFileUtil::getValueVectorByKey("map3");
    // The leading number counts and the rest is ignored: 12abc gives 12, the space before 7 is
    // skipped, and abc has no digits and gives 0.
    const int expected[] = {0, 12, 7, -3};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ReadFileUtil::intAt(values, i), expected[i]) << values[i].asString();
    }
    EXPECT_EQ(ReadFileUtil::textAt(values, 1), "12abc");
}

} // namespace
