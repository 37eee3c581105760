/*
 * Checks how ReadFileUtil turns JSON text into plain values, and what it returns when the text is
 * unusable. The first group passes strings straight to the parser and expects four numbers, or the
 * default 1, 0, 1, 0. The second saves files in a temporary writable directory and reads them back
 * as lists. Both watch the log too, since a default or an empty list does not tell by itself why
 * it was returned.
 */
#include "engine/io/FileUtils.h"
#include "state/ReadFileUtil.h"
#include "support/LogCapture.h"
#include "support/TempDirectory.h"

#include <cstdio>
#include <gtest/gtest.h>

using rr::FileUtils;
using rr::test::LogCapture;
using rr::test::TempDirectory;

namespace {

struct BaseConfCase {
    const char* text;
    std::vector<int> expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BaseConfCase& c, std::ostream* out) {
    *out << c.text;
}

class BaseConfTest : public testing::TestWithParam<BaseConfCase> {};

TEST_P(BaseConfTest, ReadsTheLastElementOrFallsBack) {
    const BaseConfCase& c = GetParam();
    LogCapture log;
    EXPECT_EQ(ReadFileUtil::getHttpConfDataFromStr(c.text), c.expected) << c.text;
    // The expected value doubles as the marker for the error line. A valid text such as
    // [[1,0,1,0]] therefore cannot be added as a case: the test would demand an error line for it.
    bool fellBack = c.expected == std::vector<int>{1, 0, 1, 0};
    EXPECT_EQ(log.countExact("get json data err!"), fellBack ? 1 : 0) << c.text;
}

// With several inner arrays the last one counts, so [[1,2,3,4],[5,6,7,8]] gives 5 to 8, and a
// fifth number is dropped. Three numbers, a quoted 3, a fraction or a last element that is no
// array bring the default.
INSTANTIATE_TEST_SUITE_P(
    Texts, BaseConfTest,
    testing::Values(
        BaseConfCase{"[[5, 3, 0, 1]]", {5, 3, 0, 1}}, BaseConfCase{"[[1,2,3,4],[5,6,7,8]]", {5, 6, 7, 8}},
        BaseConfCase{"[[1,2,3,4,9]]", {1, 2, 3, 4}}, BaseConfCase{"[[-1,0,-1,0]]", {-1, 0, -1, 0}},
        BaseConfCase{"not json", {1, 0, 1, 0}}, BaseConfCase{"", {1, 0, 1, 0}},
        BaseConfCase{"{\"a\": 1}", {1, 0, 1, 0}}, BaseConfCase{"[]", {1, 0, 1, 0}},
        BaseConfCase{"[[1,2,3]]", {1, 0, 1, 0}}, BaseConfCase{"[[1,2,\"3\",4]]", {1, 0, 1, 0}},
        BaseConfCase{"[[1,2,3,4], 5]", {1, 0, 1, 0}}, BaseConfCase{"[[1,2,3.5,4]]", {1, 0, 1, 0}}));

// A server answering with deep nesting once crashed the game at every launch.
TEST(BaseConfDepth, DeepNestingFallsBackLikeBrokenJson) {
    LogCapture log;
    EXPECT_EQ(ReadFileUtil::getHttpConfDataFromStr(std::string(4u << 20, '[')),
              (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(log.countExact("get json data err!"), 1);
}

class SavedListTest : public testing::Test {
protected:
    void SetUp() override { FileUtils::getInstance()->setWritablePath(dir.path()); }
    // The path lives in the shared FileUtils instance, so it is cleared before dir is destroyed
    // and its directory removed.
    void TearDown() override { FileUtils::getInstance()->setWritablePath(""); }
    void save(const char* name, const std::string& text) {
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(text, dir.file(name)));
    }

    TempDirectory dir;
};

TEST_F(SavedListTest, AdConfSkipsElementZeroAndReadsPairs) {
    save("ad_conf.json", "[0, [7, 1], [3, 0]]");
    std::vector<AdConfStruct> entries = ReadFileUtil::readAdConfData();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, 7);
    EXPECT_EQ(entries[0].featured, 1);
    EXPECT_EQ(entries[1].id, 3);
    EXPECT_EQ(entries[1].featured, 0);
}

TEST_F(SavedListTest, UrlListSkipsElementZeroAndReadsPairs) {
    save("game_url.json", "[0, [1, \"org.example.one\"], [2, \"org.example.two\", \"extra\"]]");
    std::vector<HttpUrlStruct> entries = ReadFileUtil::readUrlData();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, 1);
    EXPECT_EQ(entries[0].packageName, "org.example.one");
    EXPECT_EQ(entries[1].packageName, "org.example.two");
}

TEST_F(SavedListTest, ElementsOfTheWrongShapeAreSkipped) {
    // Of the seven entries after element zero just [3, 0] is a pair of integers; the others are
    // too short, hold a string or are no array. One bad entry costs itself, not the list.
    save("ad_conf.json", "[0, [1], \"x\", [2, \"a\"], [\"4\", 1], {\"id\": 5}, [3, 0], 6]");
    save("game_url.json", "[0, [1], [2, 3], [\"x\", \"y\"], [4, \"org.example.four\"], null]");
    LogCapture log;
    std::vector<AdConfStruct> ads = ReadFileUtil::readAdConfData();
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0].id, 3);
    std::vector<HttpUrlStruct> urls = ReadFileUtil::readUrlData();
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].packageName, "org.example.four");
    EXPECT_TRUE(log.contains("entry 1 is not"));
}

TEST_F(SavedListTest, AListOfOneElementIsEmpty) {
    save("ad_conf.json", "[0]");
    save("game_url.json", "[\"header\"]");
    EXPECT_TRUE(ReadFileUtil::readAdConfData().empty());
    EXPECT_TRUE(ReadFileUtil::readUrlData().empty());
}

TEST_F(SavedListTest, MissingEmptyAndBrokenFilesGiveEmptyListsWithTheirLogLines) {
    struct Case {
        const char* content; // nullptr: no file
        const char* logLine;
    } cases[] = {
        {nullptr, "json file is not find ["},
        {"", nullptr},
        {"[0, [1, 1]", "get json data err!"},
        {"{\"entries\": []}", "get json data err!"},
        // Deep enough to overflow the stack of a recursive parser.
        {nullptr, "get json data err!"},
    };
    // The cases hold bare pointers, so this string must outlive the loop; that is why the last
    // case gets its content here and not in the table.
    const std::string deep = std::string(1u << 20, '[');
    cases[4].content = deep.c_str();
    for (const Case& c : cases) {
        // Clears the files of the previous round, so that a case without content really finds
        // none.
        std::remove(dir.file("ad_conf.json").c_str());
        std::remove(dir.file("game_url.json").c_str());
        if (c.content) {
            save("ad_conf.json", c.content);
            save("game_url.json", c.content);
        }
        LogCapture log;
        EXPECT_TRUE(ReadFileUtil::readAdConfData().empty());
        EXPECT_TRUE(ReadFileUtil::readUrlData().empty());
        if (c.logLine) {
            EXPECT_TRUE(log.contains(c.logLine)) << c.logLine;
        } else {
            // An empty file gives an empty list silently, unlike a missing or broken one.
            EXPECT_TRUE(log.lines().empty());
        }
    }
    LogCapture log;
    std::remove(dir.file("ad_conf.json").c_str());
    ReadFileUtil::readAdConfData();
    EXPECT_TRUE(log.contains("json file is not find [" + dir.path() + "ad_conf.json]"));
}

} // namespace
