#include "support/RunRidgerun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

// The analytics event ids of a host log, in order.
std::vector<std::string> eventIds(const std::string& hostLog) {
    std::vector<std::string> ids;
    std::istringstream lines(hostLog);
    std::string line;
    const std::string idField = "\"id\":\"";
    while (std::getline(lines, line)) {
        size_t at = line.find(idField);
        if (line.find("\"method\":\"umengEvent\"") == std::string::npos || at == std::string::npos) {
            continue;
        }
        at += idField.size();
        ids.push_back(line.substr(at, line.find('"', at) - at));
    }
    return ids;
}

// A word "nan" or "inf" anywhere (any case): a value that went wrong in the physics.
bool mentionsNotANumber(const std::string& text) {
    std::string word;
    for (size_t i = 0; i <= text.size(); ++i) {
        char c = i < text.size() ? text[i] : ' ';
        if (std::isalnum(static_cast<unsigned char>(c))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            continue;
        }
        if (word == "nan" || word == "inf") {
            return true;
        }
        word.clear();
    }
    return false;
}

// The distance event's value on map 1: "m1_d" and a number.
bool hasDistanceValue(const std::string& log) {
    const std::string prefix = "\"value\":\"m1_d";
    size_t at = log.find(prefix);
    return at != std::string::npos && at + prefix.size() < log.size() &&
           std::isdigit(static_cast<unsigned char>(log[at + prefix.size()]));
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
    EXPECT_TRUE(hasDistanceValue(log)) << log;
    EXPECT_FALSE(mentionsNotANumber(log)) << log;
    EXPECT_FALSE(mentionsNotANumber(result.output)) << result.output;
}

} // namespace
