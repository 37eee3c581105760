/*
 * Drives GameApplication inside the test process: launch, view set-up, the reward flags at start,
 * and the way to the background and back. Settings store, director, file paths, base URL and
 * DataUtil are shared by the whole process, so the fixture sets them up before a test and resets
 * or restores them after it. Time passes only through runFrames, and a recording audio backend
 * shows what the music does.
 */
#include "app/GameApplication.h"

#include "app/Entry.h"
#include "engine/audio/recording/RecordingAudio.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "host/HttpClientUtil.h"
#include "state/AudioUtil.h"
#include "state/DataUtil.h"
#include "state/SettingsKeys.h"
#include "support/LogCapture.h"
#include "support/TempDirectory.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

using MusicState = rr::RecordingAudio::MusicState;

namespace {

rr::SettingsStore* store() {
    return rr::SettingsStore::getInstance();
}
rr::Director* director() {
    return rr::Director::getInstance();
}

class GameApplicationTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store()->open(m_dir.file("settings.db")));
        // The first scene reads content and saves downloads: keep both inside the test.
        rr::FileUtils::getInstance()->setWritablePath(m_dir.file("writable"));
        if (std::filesystem::exists(RIDGERUN_CONTENT_DIR)) {
            rr::FileUtils::getInstance()->setResourceRoot(RIDGERUN_CONTENT_DIR);
        }
        // The base URL outlives the test, so it is kept here for TearDown to put back.
        m_configUrl = HttpClientUtil::getBaseUrl();
        HttpClientUtil::setBaseUrl("");
        auto audio = std::make_unique<rr::RecordingAudio>();
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
        m_audio = audio.get();
        rr::Audio::set(std::move(audio));
        director()->reset();
        director()->setFrameSize(1920, 1080);
        DataUtil::resetStateForTesting();
    }
    void TearDown() override {
        director()->reset();
        DataUtil::resetStateForTesting();
        store()->close();
        rr::FileUtils::getInstance()->setWritablePath("");
        HttpClientUtil::setBaseUrl(m_configUrl);
    }
    // Advances the game by count steps of 1/60 second, without waiting: 180 frames are three
    // seconds of game time.
    void runFrames(int count) {
        for (int i = 0; i < count; ++i) {
            director()->mainLoop(1.0 / 60);
        }
    }

    rr::test::TempDirectory m_dir;
    std::string m_configUrl;
    // Not owned: the recorder was handed over to rr::Audio in SetUp.
    rr::RecordingAudio* m_audio = nullptr;
    GameApplication m_application;
};

TEST_F(GameApplicationTest, LaunchConfiguresTheViewAndRunsTheFirstScene) {
    EXPECT_TRUE(m_application.applicationDidFinishLaunching());
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(director()->getWinSize().width, 960);
    EXPECT_EQ(director()->getWinSize().height, 540);
    EXPECT_EQ(rr::FileUtils::getInstance()->getSearchPaths(), (std::vector<std::string>{"res", "physics"}));
    ASSERT_NE(director()->getRunningScene(), nullptr);
    EXPECT_FALSE(director()->getRunningScene()->getChildren().empty());
}

// A frame size in pixels, with the visible part of the 960x540 design area expected for it and
// that part's lower left corner, both in design units.
struct ScreenCase {
    float width, height;
    float visibleWidth, visibleHeight;
    float originX, originY;
};

// GoogleTest finds this overload by its name and prints the case as "1024x768" instead of as raw
// bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class NoBorderTest : public GameApplicationTest, public testing::WithParamInterface<ScreenCase> {};

TEST_P(NoBorderTest, DesignAreaCoversTheScreen) {
    const ScreenCase& c = GetParam();
    // Replaces the 1920x1080 of SetUp, and has to come before the launch, which fits the design
    // area to the frame.
    director()->setFrameSize(c.width, c.height);
    m_application.applicationDidFinishLaunching();
    EXPECT_NEAR(director()->getVisibleSize().width, c.visibleWidth, 1e-3);
    EXPECT_NEAR(director()->getVisibleSize().height, c.visibleHeight, 1e-3);
    EXPECT_NEAR(director()->getVisibleOrigin().x, c.originX, 1e-3);
    EXPECT_NEAR(director()->getVisibleOrigin().y, c.originY, 1e-3);
}

// The larger of the two scales wins and the overhang is cut equally on both sides. For 1024x768
// they are 1024/960 = 1.07 and 768/540 = 1.42; dividing by 1.42 leaves 720x540 visible, and (960 -
// 720) / 2 = 120 is the left edge. 2160x1080 is wider than the design, so it loses height instead:
// (540 - 480) / 2 = 30.
INSTANTIATE_TEST_SUITE_P(Screens, NoBorderTest,
                         testing::Values(ScreenCase{1920, 1080, 960, 540, 0, 0},
                                         ScreenCase{1024, 768, 720, 540, 120, 0},
                                         ScreenCase{2160, 1080, 960, 480, 0, 30}));

TEST_F(GameApplicationTest, RewardFlaggedBeforeLaunchIsClearedWithoutCredit) {
    store()->setBoolForKey(kKeyGetReward, true);
    store()->setBoolForKey(kKeyCloseRewardAd, true);
    store()->setIntegerForKey(kKeyTotalCoins, 700);
    m_application.applicationDidFinishLaunching();
    // Read with true as the default, so a flag that was merely removed would fail as well.
    EXPECT_FALSE(store()->getBoolForKey(kKeyGetReward, true));
    EXPECT_FALSE(store()->getBoolForKey(kKeyCloseRewardAd, true));
    runFrames(180); // past several one-second reward polls
    EXPECT_EQ(store()->getIntegerForKey(kKeyTotalCoins), 700);
    EXPECT_EQ(store()->getIntegerForKey(kKeyVideoLastTime), 0);
    // An upper bound only: the balance in memory may be lower than the stored one, but no reward
    // may have raised it.
    EXPECT_LE(DataUtil::iTotalCoins, 700);
    EXPECT_EQ(DataUtil::iTodayVideoTimes, 0);
}

struct BackgroundCase {
    const char* name;
    bool inGame;
    bool soundOff;
    MusicState inBackground;
};

void PrintTo(const BackgroundCase& c, std::ostream* os) {
    *os << c.name;
}

class BackgroundTest : public GameApplicationTest, public testing::WithParamInterface<BackgroundCase> {};

TEST_P(BackgroundTest, StopsTheFrameLoopAndPausesOnlyTheRunsMusic) {
    const BackgroundCase& c = GetParam();
    m_application.applicationDidFinishLaunching();
    AudioUtil::playSound("sound/engine.mp3", true); // the looping engine sound of a resumed run
    // Written after the sound has started, so the sound-off case also has music playing that the
    // background hook must leave alone.
    store()->setBoolForKey(kKeySoundSwitch, c.soundOff);
    DataUtil::bIsInGame = c.inGame;
    const uint64_t framesBefore = director()->getTotalFrames();

    m_application.applicationDidEnterBackground();
    // These calls reach a stopped director, so the frame count must stand still.
    runFrames(30);
    EXPECT_FALSE(director()->isAnimating());
    EXPECT_EQ(director()->getTotalFrames(), framesBefore);
    EXPECT_EQ(m_audio->musicState(), c.inBackground);

    m_application.applicationWillEnterForeground();
    runFrames(30);
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_EQ(director()->getTotalFrames(), framesBefore + 30);
    EXPECT_EQ(m_audio->musicState(), MusicState::Playing);
}

// Music pauses only when a run is on and sound is on; either condition missing leaves it playing.
// After the return it plays in all three cases.
INSTANTIATE_TEST_SUITE_P(Hooks, BackgroundTest,
                         testing::Values(BackgroundCase{"Menu", false, false, MusicState::Playing},
                                         BackgroundCase{"RunWithSoundOn", true, false, MusicState::Paused},
                                         BackgroundCase{"RunWithSoundOff", true, true, MusicState::Playing}),
                         [](const testing::TestParamInfo<BackgroundCase>& info) {
                             // The name becomes part of the test's own name, so it must be unique
                             // and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST(EntryTest, CreatesTheOneApplicationAndLogsUnderMain) {
    rr::test::LogCapture log;
    // Has to be the first call in the process: only the call that creates the application logs,
    // and the second one below returns the same object silently.
    GameApplication* application = ridgerunEntry();
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(rr::Application::getInstance(), application);
    ASSERT_EQ(log.lines().size(), 1u);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix check.
    EXPECT_EQ(log.lines()[0].rfind("main: ", 0), 0u);
    EXPECT_EQ(ridgerunEntry(), application);
    EXPECT_EQ(log.lines().size(), 1u);
}

} // namespace
