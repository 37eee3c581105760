#pragma once

#include "engine/base/Geometry.h"
#include "game/record/RunRecording.h"
#include "game/run/Run.h"

class b2Body;

// Records one run as it is played: the handlers' events between ticks, a digest of the
// world every RunRecording::kCheckpointInterval physics steps, the car's pose every kPoseInterval steps,
// each tick's frame interval and how the run ended. It watches the run as its observer and only reads it,
// so a run goes the same way recorded or not. Storage is reserved up front for a long run; a steady frame
// allocates nothing.
class RunRecorder : private Run::Observer {
public:
    // The screen a run was played on, as a recording keeps it.
    struct Screen {
        double frameInterval = 1.0 / 60; // the clock's fixed frame length (seconds)
        int frameWidth = 0;
        int frameHeight = 0;
        rr::Size visible;
    };

    // Watches `run` from now on; the run must outlive the recorder.
    explicit RunRecorder(Run& run);
    ~RunRecorder();

    // The setup of the run (map, car, levels, seeds, screen, content digests) and the first pose; called
    // once the run is built.
    void begin(const Screen& screen);
    // A handler's event, applying before the next tick.
    void event(RunEvent event);
    // Start of a tick: notices a pause or resume since the last tick and keeps the tick's frame interval
    // and whether the visible area still is the recorded one.
    void beginTick(bool paused, double interval, const rr::Size& visible);
    // The run was left (code 0) before it ended; later events and ticks are ignored.
    void finish(int endCode, uint32_t steps);

    bool isFinished() const { return m_bFinished; }
    uint32_t ticks() const { return m_nTicks; }
    const RunRecording& recording() const { return m_recording; }
    // The recording so far, closed at the current tick as if the run ended now (for a bug report).
    RunRecording snapshot() const;

    // The digest of the world and the run's counters right now.
    uint64_t stateDigest() const;
    // The poses of the drawn parts right now.
    CarPose currentPose() const;
    // The physics step of the run's first pedal press; -1 before it.
    long startStep() const { return m_lStartStep; }

    // Both content digests of a map as a recording takes them: its terrain file; the body shapes with the
    // car sheet (the wheel radius and the pick-up box come from the pictures' sizes).
    static void contentDigests(int mapId, uint64_t& terrain, uint64_t& shapes);

    // The recorder of the running scene, or null.
    static RunRecorder* active() { return s_pActive; }

private:
    void afterPhysicsStep(const Run& run) override;
    void afterStages(const Run& run) override;
    void beforeEnd(const Run& run) override;
    void onEnd(const Run& run, int code) override;
    void closeInputs(RunRecording& recording, uint32_t ticks) const;

    Run& m_run;
    RunRecording m_recording;
    b2Body* m_parts[kPosePartCount] = {};
    long m_lStartStep = -1;
    uint32_t m_nTicks = 0;
    uint32_t m_nRunStart = 0;
    uint32_t m_nNextCheckpoint = RunRecording::kCheckpointInterval;
    bool m_bPaused = false;
    bool m_bFinished = false;
    static RunRecorder* s_pActive;
};
