#include "engine/io/SettingsStore.h"
#include "state/SettingsKeys.h"
#include "support/RunRidgerun.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// From the map selection into a run on map 1 with car 1, gas held until the run is over, then the
// result overlay's continue button.
const char* kOneRun = "tap Panel_Menu/Button_Go\n" // map selection -> car selection
                      "wait 0.5\n"
                      "tap Panel_Menu/Button_Go\n" // car selection -> upgrade screen
                      "wait 0.5\n"
                      "tap Panel_Menu/Button_Go\n" // upgrade screen -> run
                      "wait 0.5\n"
                      "press Panel_Menu/Button_Gas\n"
                      "wait 90\n"
                      "release Panel_Menu/Button_Gas\n"
                      "wait 2\n"
                      "tap Panel_Message/Button_Continue\n"
                      "wait 0.5\n";

struct Stored {
    int coins = 0, games = 0;
    bool clickRate = false;
    std::string map1;
};

Stored readStore(const std::string& dir) {
    rr::SettingsStore* store = rr::SettingsStore::getInstance();
    EXPECT_TRUE(store->open(dir + "/settings.db"));
    Stored s{store->getIntegerForKey(kKeyTotalCoins), store->getIntegerForKey(kKeyGameCount),
             store->getBoolForKey(kKeyClickRate), store->getStringForKey("map1")};
    store->close();
    return s;
}

int coinsOfRuns(const std::string& output) {
    int total = 0;
    for (size_t at = output.find("coins "); at != std::string::npos; at = output.find("coins ", at + 1)) {
        total += std::atoi(output.c_str() + at + 6);
    }
    return total;
}

} // namespace

TEST(ResultFlowEndToEndTest, TwoRunsLeaveThroughTheResultOverlayAndAreCounted) {
    std::string dir = makeTempDir("two-runs");
    // After the first result the upgrade screen is shown; its Button_Go starts the second run directly.
    std::string script =
        std::string(kOneRun) +
        "tap Panel_Menu/Button_Go\nwait 0.5\npress Panel_Menu/Button_Gas\nwait 90\n"
        "release Panel_Menu/Button_Gas\nwait 2\ntap Panel_Message/Button_Continue\nwait 0.5\n";
    RunResult result = runHeadless(dir, script, {"--config-url", "", "--seed", "3"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    Stored s = readStore(dir);
    EXPECT_EQ(s.games, 2);
    int runCoins = coinsOfRuns(result.output);
    EXPECT_GT(runCoins, 0);
    EXPECT_EQ(s.coins, runCoins) << result.output;
    // The best distance of map 1 is kept in element 1 of its record.
    EXPECT_NE(s.map1.rfind("1|0|", 0), 0u) << s.map1;
}

TEST(ResultFlowEndToEndTest, FifthGameOffersTheRatingDialogWhichPaysOnce) {
    std::string dir = makeTempDir("fifth-game");
    rr::SettingsStore* store = rr::SettingsStore::getInstance();
    ASSERT_TRUE(store->open(dir + "/settings.db"));
    store->setIntegerForKey(kKeyGameCount, 4);
    store->setIntegerForKey(kKeyShowRate, 1);
    store->close();
    std::string script = std::string(kOneRun);
    // Replace the final continue by the rating dialog's confirm, which sits on top of the result.
    script = script.substr(0, script.find("tap Panel_Message/Button_Continue")) +
             "tap Panel_Message/Button_Ok\nwait 0.5\ntap Panel_Message/Button_Continue\nwait 0.5\n";
    RunResult result = runHeadless(dir, script, {"--config-url", "", "--host-log", dir + "/host.log"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    Stored s = readStore(dir);
    EXPECT_EQ(s.games, 5);
    EXPECT_TRUE(s.clickRate);
    EXPECT_EQ(s.coins, coinsOfRuns(result.output) + 10000) << result.output;
    EXPECT_NE(readFile(dir + "/host.log").find("{\"method\":\"androidPlatfrom\",\"code\":9}"),
              std::string::npos);
}
