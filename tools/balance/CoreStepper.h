#pragma once

#include "game/record/RunRecorder.h"
#include "game/run/Run.h"
#include "tools/balance/RunStepper.h"

#include <memory>

// The run stepped on the run core alone: no scene, no touches, no frames of the director. The pedals are
// the events a finger's touches make, recorded as the driving screen records them, so a run played here
// is the run the screen would play, digest for digest, and its recording proves. The stored records
// (levels, the map's best) are read as the driving screen reads them; nothing is stored afterwards, so
// the economy, which lets the game's result card store each run, plays through the screen.
class CoreStepper : public RunStepper {
public:
    bool start(const BotRun& run) override;
    void step(Pedal pedal) override;
    const CarState& state() const override { return m_state; }
    float groundHeightAt(float x) const override;
    BotRunResult finish() override;
    bool recording(RunRecording& out) const override;
    int64_t stepsSimulated() const override { return m_steps; }

private:
    void tick(const RunInput& input);
    void readState();

    // The recorder watches the run: it is declared after it, so it goes first.
    std::unique_ptr<Run> m_run;
    std::unique_ptr<RunRecorder> m_recorder;
    CarState m_state;
    Pedal m_held = Pedal::None;
    int m_map = 1;
    int m_firstTask = 0;
    int m_canisters = 0;
    double m_seconds = 0;
    int64_t m_steps = 0;
};
