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
    float groundHeightAt(float x) const override;
    BotRunResult finish() override;
    bool recording(RunRecording& out) const override;

private:
    bool hasRun() const override { return m_game != nullptr; }
    // A finger on a HUD pedal, put down or lifted at its centre through the touch dispatcher.
    void press(Pedal pedal, bool down) override;
    void advance() override;
    void frames(int count);
    void readState();

    GameScene* m_game = nullptr;
    double m_startTime = 0;
};
