/*
 * Checks how AudioUtil turns play, stop, pause and resume requests into calls on the audio
 * backend, without making a sound. The fixture installs a RecordingAudio as the backend and keeps
 * a pointer to it; tests call AudioUtil, then compare the recorded calls or the music and loop
 * states. The stored sound switch and DataUtil::bIsInGame steer the outcome, so each has to be set
 * before the call it is meant to affect.
 */
#include "state/AudioUtil.h"

#include "StateTestSupport.h"
#include "engine/audio/recording/RecordingAudio.h"
#include "state/DataUtil.h"
#include "state/SettingsKeys.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>

using Call = rr::RecordingAudio::Call;
using MusicState = rr::RecordingAudio::MusicState;

namespace {

class AudioFixture : public state_test::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        auto audio = std::make_unique<rr::RecordingAudio>();
        // Taken before the move, because the unique_ptr is null afterwards.
        m_audio = audio.get();
        rr::Audio::set(std::move(audio));
        DataUtil::bIsInGame = false;
    }
    void TearDown() override {
        DataUtil::bIsInGame = false;
        StoreFixture::TearDown();
    }
    // The stored value is inverted against the key's name: true means silence.
    void setSoundOff(bool off) { store()->setBoolForKey(kKeySoundSwitch, off); }
    int countCalls(const std::string& what) const {
        int count = 0;
        for (const Call& call : m_audio->calls()) {
            count += call.what == what ? 1 : 0;
        }
        return count;
    }

    // Not owned; good only as long as Audio keeps the object handed over in SetUp.
    rr::RecordingAudio* m_audio = nullptr;
};

// The loop flag picks music or effect. With sound on, a play leaves two records, the start and
// then a volume of 0.5; with sound off it leaves none. The whole list is compared, so an extra
// call fails the test too.
struct PlayCase {
    const char* name;
    bool soundOff;
    bool loop;
    std::vector<Call> expected;
};

// gtest finds this through argument-dependent lookup, so it must stay in the namespace of
// PlayCase; failures then print the case name instead of raw bytes.
void PrintTo(const PlayCase& c, std::ostream* os) {
    *os << c.name;
}

class PlaySoundTest : public AudioFixture, public testing::WithParamInterface<PlayCase> {};

TEST_P(PlaySoundTest, HonoursTheSoundSwitch) {
    setSoundOff(GetParam().soundOff);
    AudioUtil::playSound("sound/engine.mp3", GetParam().loop);
    EXPECT_EQ(m_audio->calls(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Switch, PlaySoundTest,
    testing::Values(
        PlayCase{"EffectWithSoundOn",
                 false,
                 false,
                 {{"effect", "sound/engine.mp3", 0}, {"effectVolume", "", 0.5f}}},
        PlayCase{
            "MusicWithSoundOn", false, true, {{"music", "sound/engine.mp3", 1}, {"musicVolume", "", 0.5f}}},
        PlayCase{"EffectWithSoundOff", true, false, {}}, PlayCase{"MusicWithSoundOff", true, true, {}}),
    [](const testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

using AudioUtilTest = AudioFixture;

// The first play is dropped and the second recorded, which gives 1. A switch remembered from the
// first call would give 0.
TEST_F(AudioUtilTest, SwitchIsReadFromTheStoreOnEveryCall) {
    setSoundOff(true);
    AudioUtil::playSound("sound/button.mp3", false);
    setSoundOff(false);
    AudioUtil::playSound("sound/button.mp3", false);
    EXPECT_EQ(m_audio->effectCount("sound/button.mp3"), 1);
}

TEST_F(AudioUtilTest, LongSessionKeepsOnlyTheLatestCalls) {
    // Each play makes two records, 6000 in all. The last i is 2999, an odd number, so the newest
    // pair belongs to coin.mp3.
    for (int i = 0; i < 3000; ++i) {
        AudioUtil::playSound(i % 2 ? "sound/coin.mp3" : "sound/pick_fuel.mp3", false);
    }
    ASSERT_LE(m_audio->calls().size(), rr::RecordingAudio::kMaxCalls);
    // The tail below steps back two records from the end and needs them to exist.
    ASSERT_GE(m_audio->calls().size(), 2u);
    const std::vector<Call> tail(m_audio->calls().end() - 2, m_audio->calls().end());
    EXPECT_EQ(tail[0], (Call{"effect", "sound/coin.mp3", 0}));
    EXPECT_EQ(tail[1], (Call{"effectVolume", "", 0.5f}));
}

// The music has to start while sound is still on; switching it off afterwards shows that stopping
// does not depend on the switch. Effects stop first, the music last.
TEST_F(AudioUtilTest, StopAllSoundStopsMusicEvenWithSoundOff) {
    AudioUtil::playSound("sound/engine.mp3", true);
    ASSERT_EQ(m_audio->musicState(), MusicState::Playing);
    setSoundOff(true);
    AudioUtil::stopAllSound();
    EXPECT_EQ(m_audio->musicState(), MusicState::Stopped);
    const std::vector<Call> tail(m_audio->calls().end() - 2, m_audio->calls().end());
    EXPECT_EQ(tail[0].what, "stopEffects");
    EXPECT_EQ(tail[1].what, "stop");
}

// The loop voice: one copy however often it is started, nothing with sound off, stopped with all sound.
TEST_F(AudioFixture, TheLoopPlaysOnceHonoursTheSwitchAndStopsWithAllSound) {
    setSoundOff(true);
    AudioUtil::playLoop("sound/engine.mp3");
    EXPECT_EQ(m_audio->loopState(), MusicState::Stopped);
    setSoundOff(false);
    AudioUtil::playLoop("sound/engine.mp3");
    AudioUtil::playLoop("sound/engine.mp3");
    AudioUtil::setLoopSound(1.5f, 0.3f);
    EXPECT_EQ(m_audio->loopState(), MusicState::Playing);
    // Three playLoop calls leave one record: the first was muted and the third found the loop
    // already playing.
    EXPECT_EQ(countCalls("loop"), 1);
    EXPECT_FLOAT_EQ(m_audio->loopPitch(), 1.5f);
    EXPECT_FLOAT_EQ(m_audio->loopVolume(), 0.3f);
    AudioUtil::stopAllSound();
    EXPECT_EQ(m_audio->loopState(), MusicState::Stopped);
    EXPECT_EQ(m_audio->calls().back().what, "stop") << "the music's stop is still the last call";
}

struct PauseCase {
    const char* name;
    bool soundOff;
    bool inGame;
    MusicState whilePaused;
};

void PrintTo(const PauseCase& c, std::ostream* os) {
    *os << c.name;
}

class PauseSoundTest : public AudioFixture, public testing::WithParamInterface<PauseCase> {};

TEST_P(PauseSoundTest, PausesTheMusicOnlyDuringARunWithSoundOn) {
    // Both voices start before the case sets the switch, since with sound off neither would play
    // and there would be nothing to pause.
    AudioUtil::playSound("sound/engine.mp3", true);
    AudioUtil::playLoop("sound/engine.mp3");
    setSoundOff(GetParam().soundOff);
    DataUtil::bIsInGame = GetParam().inGame;
    AudioUtil::pauseSound();
    EXPECT_EQ(m_audio->musicState(), GetParam().whilePaused);
    EXPECT_EQ(m_audio->loopState(), GetParam().whilePaused) << "the engine loop pauses with the music";
    AudioUtil::resumeSound();
    EXPECT_EQ(m_audio->musicState(), MusicState::Playing);
    EXPECT_EQ(m_audio->loopState(), MusicState::Playing);
    EXPECT_EQ(m_audio->effectCount("sound/engine.mp3"), 0);
    // In the paused case one "pause" and one "resume" are expected although music and loop both
    // change state. The other cases expect none, so resumeSound must not send a resume when
    // nothing was paused.
    const bool pausable = GetParam().whilePaused == MusicState::Paused;
    EXPECT_EQ(countCalls("pause"), pausable ? 1 : 0);
    EXPECT_EQ(countCalls("resume"), pausable ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, PauseSoundTest,
                         testing::Values(PauseCase{"RunWithSoundOn", false, true, MusicState::Paused},
                                         PauseCase{"Menu", false, false, MusicState::Playing},
                                         PauseCase{"RunWithSoundOff", true, true, MusicState::Playing},
                                         PauseCase{"MenuWithSoundOff", true, false, MusicState::Playing}),
                         [](const testing::TestParamInfo<PauseCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
