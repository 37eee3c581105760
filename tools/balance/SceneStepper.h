#pragma once

#include "tools/balance/RunStepper.h"

class GameScene;

// The run stepped through the real driving scene headless, as a player's finger drives it: each step is
// one frame of the director on the virtual clock, and the pedals are touches on the HUD's buttons through
// the touch dispatcher. Needs a session set up by BalanceSession. After finish() the scene stays on the
// director, so the game's own result overlay can store the run when the caller lets frames run on.
class SceneStepper : public RunStepper {
public:
    bool start(const BotRun& run) override;
    void step(Pedal pedal) override;
    const CarState& state() const override { return m_state; }
    float groundHeightAt(float x) const override;
    BotRunResult finish() override;
    bool recording(RunRecording& out) const override;
    int64_t stepsSimulated() const override { return m_steps; }

private:
    void frames(int count);
    void readState();
    void press(Pedal pedal, bool down);

    GameScene* m_game = nullptr;
    CarState m_state;
    Pedal m_held = Pedal::None;
    int m_map = 1;
    int m_firstTask = 0;
    int m_canisters = 0;
    double m_startTime = 0;
    int64_t m_steps = 0;
};
