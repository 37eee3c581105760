#include "overlays/RewardMessage.h"

#include <gtest/gtest.h>

// The offer text comes from a content file and is used as a printf pattern: only patterns with exactly
// three integer conversions are formatted, anything else is shown as it stands.
TEST(RewardMessageTest, FormatsOnlyPatternsWithThreeIntegerConversions) {
    struct Case {
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"Watch a video for %d coins! (%d/%d today)", "Watch a video for 5000 coins! (3/10 today)"},
        {"%d|%02d|%i 100%%", "5000|03|10 100%"},
        {"看视频得%d金币（今天%d/%d）", "看视频得5000金币（今天3/10）"},
        {"only %d and %d", "only %d and %d"},
        {"%d %d %d %d", "%d %d %d %d"},
        {"%s steals %d %d", "%s steals %d %d"},
        {"%d %d %n", "%d %d %n"},
        {"%d %d %ld", "%d %d %ld"},
        {"no conversions", "no conversions"},
        {"trailing %", "trailing %"},
        // A field this wide would have snprintf build a gigabyte before the cut.
        {"%999999999d%d%d", "%999999999d%d%d"},
        {"%d%65d%d", "%d%65d%d"},
        {"%d|%3d|%d", "5000|  3|10"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatRewardMessage(c.pattern, 5000, 3, 10), c.expected) << c.pattern;
    }
}

TEST(RewardMessageTest, LongResultsAreCutAtACharacterBoundary) {
    std::string chinese;
    for (int i = 0; i < 100; ++i) {
        chinese += "金"; // three bytes each
    }
    std::string cut = formatRewardMessage(chinese + "%d%d%d", 1, 2, 3);
    EXPECT_EQ(cut.size(), 198u);
    EXPECT_EQ(cut, chinese.substr(0, 198));

    std::string ascii(300, 'a');
    EXPECT_EQ(formatRewardMessage(ascii + "%d%d%d", 1, 2, 3).size(), 199u);
    EXPECT_EQ(truncateUtf8("ab\xF0\x9F\x9A\x97", 5), "ab");
    EXPECT_EQ(truncateUtf8("ab\xF0\x9F\x9A\x97", 6), "ab\xF0\x9F\x9A\x97");
}
