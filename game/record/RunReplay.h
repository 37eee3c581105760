#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"
#include "game/record/RunCheck.h"
#include "game/record/RunRecording.h"

#include <string>
#include <vector>

class RunView;

// Plays a recorded run again and proves the re-simulation exact: sets the run up as it was (records,
// random source, physics clock), hands each recorded event to the run's pedals (or the pause) before the tick
// it came before, and compares every digest the new run records with the recorded one.
class RunReplay {
public:
    using Status = RunCheck::Status;

    explicit RunReplay(RunRecording recording);

    // Writes the run's map and car records into the (scratch) settings store, restores the random source
    // and the physics clock, and starts the run. Call once the application has launched.
    void start();
    // Before every frame: checks what the last frame recorded, then feeds the events due before the next
    // tick. Returns the status; `message()` says what matched or where it diverged.
    Status beforeFrame();
    // The interval the coming frame runs for, after beforeFrame: while the run goes on, the one its tick
    // was recorded with (version 1: the fixed frame interval), so its steps, timers and animations fall
    // as they did; otherwise `clockInterval`, the runner's own.
    double frameInterval(double clockInterval);

    Status status() const { return m_check.status(); }
    const std::string& message() const { return m_check.message(); }
    const RunRecording& recording() const { return m_recording; }
    // The scene start() made, until its first frame runs (then the director owns it); null otherwise.
    rr::Scene* startedScene() const { return m_scene.get(); }
    // Ticks the replayed run had taken at the last check.
    uint32_t ticksSeen() const { return m_check.ticksSeen(); }

private:
    struct TimedEvent {
        uint32_t tick;
        RunEvent event;
    };

    void check();
    void diverge(uint32_t step, const std::string& what);
    void apply(RunEvent event);

    RunRecording m_recording;
    RunCheck m_check; // of m_recording
    std::vector<TimedEvent> m_events;
    size_t m_nextEvent = 0;
    rr::RefPtr<rr::Scene> m_scene;
    // The scene is held only until it runs; from then on the director owns it, and the replay asks about it
    // only before frames, while it is surely alive. The run is the driving scene's layer, which is m_pLayer.
    RunView* m_pRun = nullptr;
    rr::Node* m_pLayer = nullptr;
    // Where frameInterval is in the recording's clock: the run of intervals and its first tick.
    size_t m_nIntervalRun = 0;
    uint32_t m_nIntervalRunStart = 0;
};
