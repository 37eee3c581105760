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
    float groundHeightAt(float x) const override;
    BotRunResult finish() override;
    bool recording(RunRecording& out) const override;

private:
    bool hasRun() const override { return m_run != nullptr; }
    // The pedal's event, recorded as the screen records a touch and handed to the run at once.
    void press(Pedal pedal, bool down) override;
    void advance() override;
    void tick();
    void readState();

    // The recorder watches the run: it is declared after it, so it goes first.
    std::unique_ptr<Run> m_run;
    std::unique_ptr<RunRecorder> m_recorder;
    double m_seconds = 0;
};
