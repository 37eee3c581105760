// The page's options: a player's mistake in the address bar leaves that option out with a reason that
// names it and the values it takes, and the game starts with the rest.
#include "app/PageOptions.h"
#include "host/HttpClientUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs a table of argument lists through sortPageOptions and compares both halves of each result:
// the arguments kept, in order, and the notices for those refused. Each row is independent and
// expects either no notice or exactly one. A refused option normally vanishes with its values, but
// a refused config-url stays in the list with an empty value.
struct PageCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> accepted;
    const char* notice; // the one notice's start, or "" for none
};

TEST(PageOptionsTest, EachRefusedOptionIsLeftOutWithItsReason) {
    // Far longer than the notice limit below, so this row passes only if the key is cut before it
    // is quoted; its value, 1, still follows the ellipsis.
    const std::string longKey = "--" + std::string(20000, 'k');
    const PageCase cases[] = {
        {"all good",
         {"--screen", "390x844", "--lang", "zh", "--config-url", "http://127.0.0.1:1/config/"},
         {"--screen", "390x844", "--lang", "zh", "--config-url", "http://127.0.0.1:1/config/"},
         ""},
        {"unknown language",
         {"--screen", "390x844", "--lang", "xx"},
         {"--screen", "390x844"},
         "lang=xx left out: lang takes one of en zh es pt fr de ru ja ko"},
        {"unknown option",
         {"--colour", "red", "--lang", "en"},
         {"--lang", "en"},
         "colour=red left out: no such option (the page takes lang, run, seed, config-url, board-url, "
         "script-text)"},
        {"a board address",
         {"--board-url", "http://127.0.0.1:1/"},
         {"--board-url", "http://127.0.0.1:1/"},
         ""},
        {"no board", {"--board-url", ""}, {"--board-url", ""}, ""},
        {"a board address without its final slash",
         {"--board-url", "http://127.0.0.1:1", "--lang", "en"},
         {"--lang", "en"},
         "board-url=http://127.0.0.1:1 left out: board-url takes an http(s) URL ending with /"},
        {"a 20,000-character key", {longKey, "1"}, {}, "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk\u2026=1 left out"},
        {"a refused configuration address: no downloads",
         {"--config-url", "ftp://example.org/"},
         {"--config-url", ""},
         "config-url=ftp://example.org/ left out: config-url takes an http(s) URL"},
        {"a run off the map", {"--run", "9", "1"}, {}, "run=9 left out: run takes a map 1 to 6"},
        {"a value missing", {"--seed"}, {}, "seed left out: seed takes a whole number"},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        PageOptions sorted = sortPageOptions(c.args);
        EXPECT_EQ(sorted.accepted, c.accepted);
        // Handled apart because an empty prefix would match whatever notice came back.
        if (std::string(c.notice).empty()) {
            EXPECT_TRUE(sorted.notices.empty());
            continue;
        }
        // Must stop here on a wrong count, since the next lines read notices[0].
        ASSERT_EQ(sorted.notices.size(), 1u);
        // Searching back from position 0 makes this a prefix test, so a row may give just the
        // beginning of its notice.
        EXPECT_EQ(sorted.notices[0].rfind(c.notice, 0), 0u) << sorted.notices[0];
        // Counts bytes, so the ellipsis takes three in UTF-8.
        EXPECT_LT(sorted.notices[0].size(), 200u) << "a notice is one line on a phone";
    }
    HttpClientUtil::setBaseUrl("");
}

} // namespace
