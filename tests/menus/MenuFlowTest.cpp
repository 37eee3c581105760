// The menu flows end to end through the ridgerun binary: real layouts, real overlays, real settings file.
#include "engine/io/SettingsStore.h"
#include "support/RunRidgerun.h"

#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::makeTempDir;
using testsupport::runHeadless;

// Reads the settings file the binary left behind.
class StoredSettings {
public:
    explicit StoredSettings(const std::string& dataDir) { m_open = store()->open(dataDir + "/settings.db"); }
    ~StoredSettings() { store()->close(); }
    bool isOpen() const { return m_open; }
    std::string text(const std::string& key) { return store()->getStringForKey(key); }
    int integer(const std::string& key) { return store()->getIntegerForKey(key); }
    bool flag(const std::string& key) { return store()->getBoolForKey(key); }

private:
    static rr::SettingsStore* store() { return rr::SettingsStore::getInstance(); }
    bool m_open = false;
};

// A settings file holding the given coin balance before the game starts.
void seedCoins(const std::string& dataDir, int coins) {
    rr::SettingsStore* store = rr::SettingsStore::getInstance();
    ASSERT_TRUE(store->open(dataDir + "/settings.db"));
    store->setIntegerForKey("total_coins", coins);
    store->close();
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string script;
    for (const std::string& line : lines) {
        script += line + "\n";
    }
    return script;
}

TEST(MenuFlowTest, FirstStartStoresTheDefaultRecords) {
    std::string dir = makeTempDir("first-start");
    ASSERT_FALSE(dir.empty());
    testsupport::RunResult run = runHeadless(dir, "", {"--config-url", "", "--frames", "10"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    StoredSettings settings(dir);
    ASSERT_TRUE(settings.isOpen());
    EXPECT_EQ(settings.text("map1"), "1|0|0|");
    EXPECT_EQ(settings.text("map2"), "0|0|100000|");
    EXPECT_EQ(settings.text("map6"), "0|0|500000|");
    EXPECT_EQ(settings.text("car1"), "1|0|1|1|1|1|0|");
    EXPECT_EQ(settings.text("car2"), "0|0|1|1|1|1|300000|");
    EXPECT_EQ(settings.text("car3"), "0|0|1|1|1|1|500000|");
    EXPECT_EQ(settings.text("today_video_times"), "1|0|");
    EXPECT_EQ(settings.integer("map_data_version"), 2);
    EXPECT_EQ(settings.integer("car_data_version"), 2);
}

class MenuFlowOnScreen : public ::testing::TestWithParam<const char*> {};

// Map -> car -> upgrade (buy) -> run -> pause menu -> upgrade (buy) -> back key -> car -> upgrade (buy)
// -> back keys all the way to the exit dialog, which ends the program. A screen that is not the one
// expected makes a later line fail (exit code 2).
TEST_P(MenuFlowOnScreen, MapCarUpgradeRunAndBackKeys) {
    std::string dir = makeTempDir("menu-flow");
    ASSERT_FALSE(dir.empty());
    std::string script = joinLines({
        "wait 0.5",
        "tap Panel_Menu/Button_Go", // map 1 is open: car selection
        "wait 0.5",
        "tap Panel_Menu/Button_Go", // car 1 is open: upgrades
        "wait 0.5",
        "tap Panel_Desc/Button_Upgrade", // engine 1 -> 2 for 5000
        "wait 0.2",
        "tap Panel_Menu/Button_Go", // a run
        "wait 1",
        "tap Panel_Menu/Button_Pause",
        "wait 0.5",
        "tap Panel_Menu/Button_Menu", // the pause overlay's way back to the upgrades
        "wait 0.5",
        "tap Panel_Desc/Button_Upgrade", // engine 2 -> 3 for 7000
        "wait 0.2",
        "key back", // car selection
        "wait 0.5",
        "tap Panel_Menu/Button_Go",
        "wait 0.5",
        "tap Panel_Desc/Button_Upgrade", // engine 3 -> 4 for 9000
        "wait 0.2",
        "key back", // car selection
        "wait 0.5",
        "key back", // map selection
        "wait 0.5",
        "key back", // the exit dialog
        "wait 0.5",
        "tap Panel_Message/Button_Ok", // ends the program
        "wait 2",
        "tap Panel_Menu/Button_Go", // never reached
    });
    seedCoins(dir, 100000);
    testsupport::RunResult run = runHeadless(dir, script, {"--config-url", "", "--screen", GetParam()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    StoredSettings settings(dir);
    ASSERT_TRUE(settings.isOpen());
    EXPECT_EQ(settings.text("car1"), "1|0|4|1|1|1|0|");
    EXPECT_EQ(settings.integer("total_coins"), 100000 - 5000 - 7000 - 9000);
    EXPECT_EQ(settings.text("map1"), "1|0|0|");
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuFlowOnScreen, ::testing::Values("960x540", "1024x768", "1080x540"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return "Screen" + name.replace(name.find('x'), 1, "by");
                         });

TEST(MenuFlowTest, UnlockingAMapAndACar) {
    std::string dir = makeTempDir("unlock-flow");
    ASSERT_FALSE(dir.empty());
    std::string script = joinLines({
        "wait 0.5",
        "drag 700 270 600 270 0.2", // map 2
        "wait 0.5",
        "tap Panel_Menu/Button_Go", // locked, affordable: the unlock dialog
        "wait 0.2",
        "tap Panel_Message/Button_Ok", // unlocks map 2: a new map selection
        "wait 0.5",
        "drag 700 270 600 270 0.2",
        "wait 0.5",
        "tap Panel_Menu/Button_Go", // now open: car selection
        "wait 0.5",
        "drag 700 270 600 270 0.2", // car 2
        "wait 0.5",
        "tap Panel_Menu/Button_Go", // the unlock dialog
        "wait 0.2",
        "tap Panel_Message/Button_Ok", // unlocks car 2: a new car selection
        "wait 0.5",
        "drag 700 270 600 270 0.2",
        "wait 0.5",
        "tap Panel_Menu/Button_Go", // upgrades of car 2
        "wait 0.5",
        "tap Panel_Desc/Button_Upgrade", // engine of car 2: 2000 x 3 + 2000 = 8000
        "wait 0.2",
    });
    seedCoins(dir, 450000);
    testsupport::RunResult run = runHeadless(dir, script, {"--config-url", ""});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    StoredSettings settings(dir);
    ASSERT_TRUE(settings.isOpen());
    EXPECT_EQ(settings.text("map2"), "1|0|100000|");
    EXPECT_EQ(settings.text("car2"), "1|0|2|1|1|1|300000|");
    EXPECT_EQ(settings.integer("total_coins"), 450000 - 100000 - 300000 - 8000);
}

TEST(MenuFlowTest, NotEnoughCoinsChangesNothing) {
    std::string dir = makeTempDir("poor-flow");
    ASSERT_FALSE(dir.empty());
    std::string script = joinLines({
        "wait 0.5",
        "drag 700 270 600 270 0.2",
        "wait 0.5",
        "tap Panel_Menu/Button_Go", // the not-enough-coins notice
        "wait 0.2",
        "tap Panel_Message/Button_Cancel", // its only button
        "wait 0.2",
        "key back", // the exit dialog opens: the notice has cleared the guard
        "wait 0.2",
        "tap Panel_Message/Button_Cancel",
        "wait 0.2",
    });
    seedCoins(dir, 99999);
    testsupport::RunResult run = runHeadless(dir, script, {"--config-url", ""});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    StoredSettings settings(dir);
    EXPECT_EQ(settings.text("map2"), "0|0|100000|");
    EXPECT_EQ(settings.integer("total_coins"), 99999);
}

TEST(MenuFlowTest, WatchingARewardedVideoPaysOnce) {
    std::string dir = makeTempDir("reward-flow");
    ASSERT_FALSE(dir.empty());
    std::string script = joinLines({
        "wait 0.5",
        "tap Panel_Menu/Button_Reward", // the offer
        "wait 0.2",
        "tap Panel_Message/Button_Ok", // asks the host for a video
        "wait 4",                      // the video plays for 1 s; the poll credits it
    });
    testsupport::RunResult run =
        runHeadless(dir, script, {"--config-url", "", "--video-ready", "--video-seconds", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    StoredSettings settings(dir);
    EXPECT_EQ(settings.integer("total_coins"), 5000);
    EXPECT_FALSE(settings.flag("get_reward"));
    EXPECT_FALSE(settings.flag("close_reward_ad"));
    EXPECT_GT(settings.integer("video_last_time"), 0);
    std::string videos = settings.text("today_video_times");
    EXPECT_EQ(videos.substr(videos.find('|')), "|1|") << videos;
}

TEST(MenuFlowTest, ABrokenScriptLineIsReported) {
    std::string dir = makeTempDir("broken-line");
    ASSERT_FALSE(dir.empty());
    testsupport::RunResult run =
        runHeadless(dir, "wait 0.2\ntap Panel_Menu/Button_Back\n", {"--config-url", ""});
    EXPECT_EQ(run.exitCode, 2) << "the map selection has no back button";
}

} // namespace
