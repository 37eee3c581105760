/*
 * Drives the SDL mixer backend through effects, background music and one loop voice. Tests that
 * open audio first set SDL_AUDIODRIVER for their scope and then call open(), because SDL picks its
 * driver when audio starts. Sound names go through the shared FileUtils, which the fixture points
 * at the content directory and resets afterwards. Tests that need built sounds skip themselves
 * when the sound directory is not there.
 */
#include "engine/audio/sdl/SdlMixerAudio.h"

#include "engine/io/FileUtils.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace rr::test {
namespace {

class SdlMixerAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_contentDir = RIDGERUN_CONTENT_DIR;
        FileUtils::getInstance()->setResourceRoot(m_contentDir);
        FileUtils::getInstance()->setSearchPaths({});
    }
    void TearDown() override {
        // SDL hints are process-wide, so a driver chosen through the hint during one test would
        // otherwise carry over into the next.
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        FileUtils::getInstance()->setResourceRoot("");
    }
    bool haveSounds() const { return std::filesystem::is_directory(m_contentDir + "/sound"); }

    std::string m_contentDir;
};

TEST_F(SdlMixerAudioTest, OpensOnTheDummyDriver) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto audio = SdlMixerAudio::open();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->driverName(), "dummy");
}

TEST_F(SdlMixerAudioTest, FallsBackToTheDummyDriverWithOneLogLine) {
    // No driver has this name, so the requested one cannot start; open() must still return a
    // usable object, now on the dummy driver.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-sound-card");
    LogCapture log;
    auto audio = SdlMixerAudio::open();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->driverName(), "dummy");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("dummy audio driver"));
}

TEST_F(SdlMixerAudioTest, WithoutTheMixerLibraryThereIsNoSoundAfterOneLogLine) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    LogCapture log;
    SdlMixerAudio::useLibraryForTesting("libridgerun-no-such-mixer.so.2");
    auto first = SdlMixerAudio::open();
    auto second = SdlMixerAudio::open();
    // The library name outlives the audio objects, so it is put back before the checks: a failing
    // ASSERT returns at once and would leave later tests with a library that cannot be loaded.
    SdlMixerAudio::useLibraryForTesting("libSDL2_mixer-2.0.so.0");
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    // Two opens failed but only one line was logged, so the second failure must stay quiet.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("libridgerun-no-such-mixer.so.2"));
    EXPECT_TRUE(log.contains("no sound"));
    // With the library back, sound opens as before.
    EXPECT_NE(SdlMixerAudio::open(), nullptr);
}

TEST_F(SdlMixerAudioTest, VolumeMapsOntoTheMixerRange) {
    // The scale is 128 steps: 0.5 * 128 = 64. Input outside 0 to 1 is clamped, so 2.0 gives 128
    // rather than 256, and -1.0 gives 0.
    EXPECT_EQ(SdlMixerAudio::toMixerVolume(0.5f), 64);
    EXPECT_EQ(SdlMixerAudio::toMixerVolume(1.0f), 128);
    EXPECT_EQ(SdlMixerAudio::toMixerVolume(0.0f), 0);
    EXPECT_EQ(SdlMixerAudio::toMixerVolume(2.0f), 128);
    EXPECT_EQ(SdlMixerAudio::toMixerVolume(-1.0f), 0);
}

TEST_F(SdlMixerAudioTest, PlaysEverySoundOfTheContent) {
    if (!haveSounds()) {
        GTEST_SKIP() << "no sounds in " << m_contentDir << "/sound yet (the content build makes them)";
    }
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto audio = SdlMixerAudio::open();
    ASSERT_NE(audio, nullptr);
    int played = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_contentDir + "/sound")) {
        if (entry.path().extension() != ".mp3") {
            continue;
        }
        std::string name = "sound/" + entry.path().filename().string();
        int id = audio->playEffect(name);
        EXPECT_NE(id, 0) << name;
        audio->setEffectVolume(id, 0.5f);
        ++played;
    }
    // Without a lower bound, a directory with no mp3 files would pass with nothing played.
    EXPECT_GE(played, 6);
    // Short effects may have ended by now, so the check asks for one still sounding and not for
    // the number started.
    EXPECT_GE(audio->playingEffects(), 1);
    audio->stopAllEffects();
    EXPECT_EQ(audio->playingEffects(), 0);
}

TEST_F(SdlMixerAudioTest, MusicLoopsPausesResumesAndStops) {
    if (!haveSounds()) {
        GTEST_SKIP() << "no sounds in " << m_contentDir << "/sound yet (the content build makes them)";
    }
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto audio = SdlMixerAudio::open();
    ASSERT_NE(audio, nullptr);
    std::string music;
    for (const auto& entry : std::filesystem::directory_iterator(m_contentDir + "/sound")) {
        if (entry.path().extension() == ".mp3") {
            music = "sound/" + entry.path().filename().string();
            break;
        }
    }
    // Looping keeps a short file from running out before the playing and paused checks below.
    audio->playBackgroundMusic(music, true);
    audio->setBackgroundMusicVolume(0.5f);
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_TRUE(audio->isMusicPaused());
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(audio->isMusicPaused());
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isMusicPlaying());
    audio->playBackgroundMusic(music, false);
    EXPECT_TRUE(audio->isMusicPlaying()) << "stopped music stays loaded and plays again";
}

// The loop voice on its own channel: one copy however often it is started, untouched by the effects'
// stop, its read position moving on through the mixer at its pitch.
TEST_F(SdlMixerAudioTest, LoopVoicePlaysOneCopyBesideTheEffects) {
    if (!haveSounds()) {
        GTEST_SKIP() << "no sounds in " << m_contentDir << "/sound yet (the content build makes them)";
    }
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto audio = SdlMixerAudio::open();
    ASSERT_NE(audio, nullptr);
    audio->setLoopPitch(2.0f);
    audio->setLoopVolume(0.4f);
    audio->playLoop("sound/engine.mp3");
    EXPECT_TRUE(audio->isLoopPlaying());
    audio->playLoop("sound/engine.mp3");
    // The loop counts as a playing effect here, so one copy gives 1; a second copy would give 2.
    EXPECT_EQ(audio->playingEffects(), 1) << "a second start is the same copy";
    audio->playEffect("sound/coin.mp3");
    audio->stopAllEffects();
    EXPECT_TRUE(audio->isLoopPlaying()) << "stopping the effects leaves the loop";
    // The mixer reads the loop while this thread sleeps, so the test polls: up to 200 waits of 5
    // ms, about a second, ending early once the position reaches 4096.
    for (int wait = 0; wait < 200 && audio->loopPosition() < 4096; ++wait) {
        SDL_Delay(5);
    }
    EXPECT_GE(audio->loopPosition(), 4096) << "the mixer reads the loop";
    audio->pauseLoop();
    EXPECT_FALSE(audio->isLoopPlaying());
    audio->resumeLoop();
    EXPECT_TRUE(audio->isLoopPlaying());
    audio->stopLoop();
    EXPECT_FALSE(audio->isLoopPlaying());
    EXPECT_EQ(audio->playingEffects(), 0);
}

TEST_F(SdlMixerAudioTest, MissingOrBrokenSoundIsLoggedAndNotPlayed) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto audio = SdlMixerAudio::open();
    ASSERT_NE(audio, nullptr);
    std::string dir = std::string(RIDGERUN_TEST_TMP) + "/SdlMixerAudioTest.broken/";
    std::filesystem::create_directories(dir);
    // This file exists and has the right extension, but its bytes are no audio. That separates a
    // decoding failure from the missing file tested first; both return id 0.
    FileUtils::getInstance()->writeStringToFile("not a sound at all", dir + "broken.mp3");
    LogCapture log;
    EXPECT_EQ(audio->playEffect("sound/no-such-sound.mp3"), 0);
    EXPECT_TRUE(log.contains("sound file not found [sound/no-such-sound.mp3]"));
    EXPECT_EQ(audio->playEffect(dir + "broken.mp3"), 0);
    EXPECT_TRUE(log.contains("cannot decode sound"));
    audio->playBackgroundMusic("sound/no-such-music.mp3", true);
    EXPECT_FALSE(audio->isMusicPlaying());
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace rr::test
