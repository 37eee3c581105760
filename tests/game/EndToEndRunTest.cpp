#include "support/RunRidgerun.h"

#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace {

// The analytics event ids of a host log, in order.
std::vector<std::string> eventIds(const std::string& hostLog) {
    std::vector<std::string> ids;
    std::istringstream lines(hostLog);
    std::string line;
    const std::regex event("\"method\":\"umengEvent\".*\"id\":\"([^\"]*)\"");
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, match, event)) {
            ids.push_back(match[1]);
        }
    }
    return ids;
}

bool mentionsNotANumber(const std::string& text) {
    return std::regex_search(text, std::regex("\\b(nan|-?inf)\\b", std::regex::icase));
}

// Ninety seconds of gas on map 1 with car 1 through the real program: the run ends and the host hears
// how it ended, the car, the distance and the coins, in that order.
TEST(EndToEndRunTest, HoldingGasOnMapOneEndsTheRun) {
    const std::string dir = testsupport::makeTempDir("gas-run");
    const std::string hostLog = dir + "/host.log";
    auto result = testsupport::runHeadless(dir, "wait 0.1\npress Panel_Menu/Button_Gas\nwait 90\n",
                                           {"--run", "1", "1", "--host-log", hostLog, "--config-url", ""});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string log = testsupport::readFile(hostLog);
    const std::vector<std::string> ids = eventIds(log);
    auto end = std::find_if(ids.begin(), ids.end(),
                            [](const std::string& id) { return id == "fail" || id == "success"; });
    ASSERT_NE(end, ids.end()) << log;
    ASSERT_GE(ids.end() - end, 4) << log;
    EXPECT_EQ(end[1], "car1");
    EXPECT_EQ(end[2], "distance");
    EXPECT_EQ(end[3], "coin");
    EXPECT_NE(log.find("\"value\":\"e1_t1_t1_s1\""), std::string::npos) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("\"value\":\"m1_d[0-9]+\""))) << log;
    EXPECT_FALSE(mentionsNotANumber(log)) << log;
    EXPECT_FALSE(mentionsNotANumber(result.output)) << result.output;
}

} // namespace
