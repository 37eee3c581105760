/*
 * Checks how ReadFileUtil::readMapPointsData reads the key points of a map from a JSON file under
 * a temporary resource root. Table cases write one text as map 1, then compare the points, the
 * number of parse errors and the number of skipped elements. Separate tests cover a missing file,
 * very deep nesting and the choice of file by map id.
 */
#include "state/ReadFileUtil.h"
#include "support/ContentDirFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using rr::test::ContentDirFixture;
using Points = std::vector<std::pair<int, int>>;

namespace {

struct ReaderCase {
    // Becomes the last part of the test name, so it must be unique and consist of letters, digits
    // and underscores.
    const char* label;
    const char* text;
    Points expected;
    int parseErrors;  // "get json data err!" lines
    int skippedLines; // elements reported as skipped
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class ReadMapPointsTest : public ContentDirFixture, public testing::WithParamInterface<ReaderCase> {};

TEST_P(ReadMapPointsTest, ReadsKeyPointsAndLogs) {
    const ReaderCase& c = GetParam();
    writeContent("scence/scence1.json", c.text);
    rr::test::LogCapture log;
    EXPECT_EQ(ReadFileUtil::readMapPointsData(1), c.expected);
    EXPECT_EQ(log.countExact("get json data err!"), c.parseErrors);
    int skipped = 0;
    for (const std::string& line : log.lines()) {
        skipped += line.find("skipped") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(skipped, c.skippedLines);
    // The file exists in each case, even with empty text, so the missing-file line must not
    // appear.
    EXPECT_FALSE(log.contains("json file is not find"));
}

// Bad top-level JSON costs the whole list and one parse error, while a bad element costs itself
// and one skipped line. For example, 4294967296 does not fit an int, so its pair is dropped and
// [3, 4] is still read. An empty array is no error.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadMapPointsTest,
    testing::Values(
        ReaderCase{"header_skipped",
                   "[[0, 0], [0, 200], [400, 260], [900, 180]]",
                   {{0, 200}, {400, 260}, {900, 180}},
                   0,
                   0},
        ReaderCase{"header_only", "[[5, 5]]", {}, 0, 0},
        ReaderCase{"header_any_value", "[{\"seed\": 3}, [1, 2]]", {{1, 2}}, 0, 0},
        ReaderCase{"extra_values_ignored", "[0, [100, 50, 7]]", {{100, 50}}, 0, 0},
        ReaderCase{"negative_and_large", "[0, [-2147483648, 2147483647]]", {{-2147483648, 2147483647}}, 0, 0},
        ReaderCase{"object_top_level", "{\"points\": []}", {}, 1, 0},
        ReaderCase{"broken_json", "[[0, 0], [1, 2]", {}, 1, 0},
        ReaderCase{"comments_rejected", "[0, [1, 2]] // end", {}, 1, 0},
        ReaderCase{"empty_text", "", {}, 1, 0}, ReaderCase{"empty_array", "[]", {}, 0, 0},
        ReaderCase{"not_an_array_skipped", "[0, [1, 2], 7, [3, 4]]", {{1, 2}, {3, 4}}, 0, 1},
        ReaderCase{"one_value_skipped", "[0, [1], [3, 4]]", {{3, 4}}, 0, 1},
        ReaderCase{"fraction_skipped", "[0, [1.5, 2], [3, 4]]", {{3, 4}}, 0, 1},
        ReaderCase{"beyond_int32_skipped", "[0, [4294967296, 2], [3, 4]]", {{3, 4}}, 0, 1},
        ReaderCase{"text_skipped", "[0, [\"1\", 2], [3, 4]]", {{3, 4}}, 0, 1}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.label); });

using ReadMapPointsFileTest = ContentDirFixture;

TEST_F(ReadMapPointsFileTest, MissingFileLogsBothLines) {
    rr::test::LogCapture log;
    EXPECT_TRUE(ReadFileUtil::readMapPointsData(1).empty());
    EXPECT_TRUE(log.contains("json file is not find [scence/scence1.json]"));
    EXPECT_EQ(log.countExact("get json data err!"), 1);
}

// 4 MiB of "[" once overflowed the stack of the recursive parser.
TEST_F(ReadMapPointsFileTest, DeepNestingIsBrokenJsonNotACrash) {
    writeContent("scence/scence1.json", std::string(4u << 20, '['));
    rr::test::LogCapture log;
    EXPECT_TRUE(ReadFileUtil::readMapPointsData(1).empty());
    EXPECT_EQ(log.countExact("get json data err!"), 1);
}

// Two maps with different points, read as 6 and then 1, show that the second read does not return
// the result of the first.
TEST_F(ReadMapPointsFileTest, FileNameFollowsMapId) {
    writeContent("scence/scence1.json", "[0, [1, 1]]");
    writeContent("scence/scence6.json", "[0, [6, 6]]");
    EXPECT_EQ(ReadFileUtil::readMapPointsData(6), (Points{{6, 6}}));
    EXPECT_EQ(ReadFileUtil::readMapPointsData(1), (Points{{1, 1}}));
}

} // namespace
