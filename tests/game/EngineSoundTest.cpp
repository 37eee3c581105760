// The engine sound of a run, as the recording audio hears it: one loop from the first press to the end,
// its pitch following the motor from idle to an octave and a half up, its volume the pedal.
#include "game/EngineSound.h"
#include "GameSceneFixture.h"
#include "game/PhysicsClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using game_test::GameSceneFixture;
using State = rr::RecordingAudio::MusicState;

class EngineSoundTest : public GameSceneFixture {
protected:
    // The physics accumulator is static and would carry a leftover part step from an earlier test,
    // so it is cleared before the run starts. The result is null when no scene starts, which is
    // why callers assert on it before going on.
    GameScene* settled() {
        PhysicsClock::setAccumulator(0);
        GameScene* game = start(1, 1);
        if (game) {
            seconds(1);
        }
        return game;
    }
    // Counts starts in the call log rather than reading the state, since a loop that was stopped
    // and started again would also read as Playing.
    long loopStarts() const {
        return std::count_if(m_audio->calls().begin(), m_audio->calls().end(),
                             [](const rr::RecordingAudio::Call& c) { return c.what == "loop"; });
    }
};

TEST_F(EngineSoundTest, PitchFollowsTheMotorAndVolumeThePedal) {
    GameScene* game = settled();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(m_audio->loopState(), State::Stopped) << "no engine before the first press";
    // A press released at once starts the loop but leaves the pedal up, so the second that follows
    // shows the engine at idle.
    press("Panel_Menu/Button_Gas");
    release("Panel_Menu/Button_Gas");
    seconds(1);
    EXPECT_EQ(m_audio->loopState(), State::Playing);
    EXPECT_NEAR(m_audio->loopPitch(), 1.0f, 0.01f) << "idle";
    EXPECT_NEAR(m_audio->loopVolume(), EngineSound::kVolumeIdle, 0.01f) << "pedal up";
    press("Panel_Menu/Button_Gas");
    float lowest = 10, highest = 0, last = 0;
    bool rising = true;
    for (int i = 0; i < 8 * 60; ++i) {
        frames(1);
        const float pitch = m_audio->loopPitch();
        // One falling frame makes this false for good; the 1e-4 slack lets rounding pass, and
        // `last` starting at 0 lets the first frame pass.
        rising = rising && pitch >= last - 1e-4f;
        last = pitch;
        lowest = std::min(lowest, pitch);
        highest = std::max(highest, pitch);
    }
    EXPECT_TRUE(rising) << "the pedal held only ever raises the engine";
    EXPECT_NEAR(highest, std::exp2(EngineSound::kOctaves), 0.02f) << "full throttle: an octave and a half up";
    EXPECT_NEAR(m_audio->loopVolume(), EngineSound::kVolumeOnThrottle, 0.01f);
    release("Panel_Menu/Button_Gas");
    seconds(1);
    EXPECT_NEAR(m_audio->loopPitch(), 1.0f, 0.02f) << "back to idle with the pedal up";
    EXPECT_LT(m_audio->loopVolume(), EngineSound::kVolumeOnThrottle);
    EXPECT_EQ(loopStarts(), 1) << "one copy all along";
}

TEST_F(EngineSoundTest, StopsAtTheRunsEndAndNeverPlaysAsAnEffectOrMusic) {
    GameScene* game = settled();
    ASSERT_NE(game, nullptr);
    press("Panel_Menu/Button_Gas");
    seconds(10); // two engine ticks
    EXPECT_EQ(loopStarts(), 1);
    // The gas is still held here, so the loop stops because of the run's end and not a release.
    game->gameOver(2);
    EXPECT_EQ(m_audio->loopState(), State::Stopped);
    seconds(6);
    EXPECT_EQ(m_audio->loopState(), State::Stopped) << "no tick restarts it";
    EXPECT_EQ(m_audio->effectCount("sound/engine.mp3"), 0);
    EXPECT_EQ(m_audio->musicState(), State::Stopped);
}

TEST(EngineSoundMapping, PitchSpansAnOctaveAndAHalfEitherWay) {
    // The sign of the speed is dropped and its share of full speed is capped at 1: -41.5 of 83 is
    // half, giving 2^(1.5 * 0.5) = 1.6818, while -500 gives the same 2^1.5 = 2.8284 as 83. A full
    // speed of 0 must give the idle pitch.
    const struct {
        float motorSpeed, fullSpeed, pitch;
    } cases[] = {{0, 83, 1.0f},       {-83, 83, 2.8284f},    {83, 83, 2.8284f},
                 {-500, 83, 2.8284f}, {-41.5f, 83, 1.6818f}, {-10, 0, 1.0f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(EngineSound::pitchFor(c.motorSpeed, c.fullSpeed), c.pitch, 1e-3f) << c.motorSpeed;
    }
}

} // namespace
