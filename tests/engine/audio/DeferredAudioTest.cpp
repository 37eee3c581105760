/*
 * Checks an audio engine that holds back calls until a real engine is opened through its handle.
 * An Opened record, filled in by the opening callback, lets a test count openings and read what
 * the recording engine was told. Calls made before opening are boiled down to the music state they
 * leave behind, while calls made afterwards go straight through. The last tests cover a callback
 * that yields no engine and a handle kept longer than its audio.
 */
#include "engine/audio/DeferredAudio.h"

#include "engine/audio/recording/RecordingAudio.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rr {
namespace {

using Call = RecordingAudio::Call;

// The real engine behind the deferred one is a recording one, so the test sees what it was told.
struct Opened {
    // Borrowed: the DeferredAudio owns the engine, so this must not be used once that object is
    // gone. It stays null until the opening callback runs.
    RecordingAudio* engine = nullptr;
    int opens = 0;
};

// The callback keeps a reference to opened, so opened has to be declared before the audio and
// outlive it. The raw pointer is taken first because ownership leaves with the return.
std::unique_ptr<DeferredAudio> deferred(Opened& opened) {
    return std::make_unique<DeferredAudio>([&opened] {
        auto engine = std::make_unique<RecordingAudio>();
        opened.engine = engine.get();
        ++opened.opens;
        return engine;
    });
}

struct MusicCase {
    const char* name;
    std::function<void(AudioEngine&)> beforeOpening;
    // Compared as a whole, so order and count matter as well as content. A music call carries its
    // loop flag as the number: 1 for looping, 0 for once.
    std::vector<Call> handedOver;
};

TEST(DeferredAudio, TheMusicChannelAsLeftIsHandedToTheEngineWhenItOpens) {
    const std::vector<MusicCase> cases = {MusicCase{"Nothing", [](AudioEngine&) {}, {}},
                                          MusicCase{"Playing",
                                                    [](AudioEngine& a) {
                                                        a.playBackgroundMusic("sound/a.mp3", false);
                                                        // Replaces a.mp3 before anything is opened, so only
                                                        // b.mp3 is expected. The volume is expected ahead of
                                                        // the music although it is set after it here.
                                                        a.playBackgroundMusic("sound/b.mp3", true);
                                                        a.setBackgroundMusicVolume(0.5f);
                                                    },
                                                    {{"musicVolume", "", 0.5f}, {"music", "sound/b.mp3", 1}}},
                                          MusicCase{"Paused",
                                                    [](AudioEngine& a) {
                                                        a.playBackgroundMusic("sound/b.mp3", true);
                                                        a.pauseBackgroundMusic();
                                                    },
                                                    {{"music", "sound/b.mp3", 1}, {"pause", "", 0}}},
                                          MusicCase{"Resumed",
                                                    [](AudioEngine& a) {
                                                        a.playBackgroundMusic("sound/b.mp3", false);
                                                        a.pauseBackgroundMusic();
                                                        // Cancels the pause, so the engine is expected to
                                                        // see neither call, only the music.
                                                        a.resumeBackgroundMusic();
                                                    },
                                                    {{"music", "sound/b.mp3", 0}}},
                                          MusicCase{"Stopped",
                                                    [](AudioEngine& a) {
                                                        a.playBackgroundMusic("sound/b.mp3", true);
                                                        a.stopBackgroundMusic();
                                                        a.pauseBackgroundMusic();
                                                    },
                                                    {}},
                                          MusicCase{"EffectsAreNotPlayedLate",
                                                    [](AudioEngine& a) {
                                                        // 0 is the id of an effect that did not play. The
                                                        // volume call below passes that same 0, and it too
                                                        // must leave no trace in the handover.
                                                        EXPECT_EQ(a.playEffect("sound/coin.mp3"), 0);
                                                        a.setEffectVolume(0, 0.5f);
                                                        a.stopAllEffects();
                                                    },
                                                    {}}};
    for (const MusicCase& c : cases) {
        SCOPED_TRACE(c.name);
        Opened opened;
        auto audio = deferred(opened);
        c.beforeOpening(*audio);
        EXPECT_EQ(opened.opens, 0);
        audio->handle().open();
        ASSERT_NE(opened.engine, nullptr);
        EXPECT_EQ(opened.engine->calls(), c.handedOver);
    }
}

TEST(DeferredAudio, OpensOnceAndThenPassesEveryCallStraightOn) {
    Opened opened;
    auto audio = deferred(opened);
    DeferredAudio::Handle handle = audio->handle();
    EXPECT_FALSE(handle.isOpen());
    EXPECT_EQ(audio->engine(), nullptr);
    handle.open();
    handle.open();
    EXPECT_TRUE(handle.isOpen());
    EXPECT_EQ(opened.opens, 1);
    EXPECT_EQ(audio->engine(), opened.engine);
    int id = audio->playEffect("sound/coin.mp3");
    EXPECT_NE(id, 0);
    audio->setEffectVolume(id, 0.5f);
    audio->playBackgroundMusic("sound/b.mp3", true);
    EXPECT_EQ(opened.engine->effectCount("sound/coin.mp3"), 1);
    EXPECT_EQ(opened.engine->musicState(), RecordingAudio::MusicState::Playing);
}

TEST(DeferredAudio, AnEngineThatCannotOpenLeavesTheGameSilent) {
    DeferredAudio audio([] { return std::unique_ptr<AudioEngine>(); });
    audio.playBackgroundMusic("sound/b.mp3", true);
    audio.handle().open();
    // Open here means that opening was tried, not that an engine exists, so engine() still has to
    // be checked for null.
    EXPECT_TRUE(audio.handle().isOpen());
    EXPECT_EQ(audio.engine(), nullptr);
    EXPECT_EQ(audio.playEffect("sound/coin.mp3"), 0);
    audio.stopBackgroundMusic();
}

TEST(DeferredAudio, AHandleOutlivingItsAudioOpensNothing) {
    Opened opened;
    auto audio = deferred(opened);
    DeferredAudio::Handle handle = audio->handle();
    // Destroys the audio while the handle remains; after this, open() must not run the callback.
    audio.reset();
    handle.open();
    EXPECT_FALSE(handle.isOpen());
    EXPECT_EQ(opened.opens, 0);
}

} // namespace
} // namespace rr
