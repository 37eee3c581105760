#pragma once

#include "game/record/RunRecording.h"

class b2Body;
class RunView;
namespace rr {
class Sprite;
}

// Records one run as it is played: the handlers' events between ticks, a digest of the
// world every RunRecording::kCheckpointInterval physics steps, the car's pose every kPoseInterval steps,
// each tick's frame interval and how the run ended. It only reads the simulation, so a run goes the same way
// recorded or not. Storage is reserved up front for a long run; a steady frame allocates nothing.
class RunRecorder {
public:
    explicit RunRecorder(const RunView& run);
    ~RunRecorder();

    // The setup of the run (map, car, levels, seeds, screen, content digests) and the first pose; called
    // once the car is built.
    void begin();
    // A handler's event, applying before the next tick.
    void event(RunEvent event);
    // Start of a tick (the scene's update): notices a pause or resume since the last tick and keeps the
    // tick's frame interval.
    void beginTick(bool paused);
    // After each physics step (`step` steps taken): a pose every RunRecording::kPoseInterval steps.
    void afterStep(uint32_t step);
    // End of a tick: a checkpoint when the steps taken so far reached the next one.
    void endTick(uint32_t steps);
    // The run is over (code 1 to 3) or left (0); later events and ticks are ignored.
    void finish(int endCode, uint32_t steps);
    // Keeps the end as it stands before a crash's frame is counted (see RunRecording's fields of it).
    void keepEndBeforeLastFrame();

    bool isFinished() const { return m_bFinished; }
    uint32_t ticks() const { return m_nTicks; }
    const RunRecording& recording() const { return m_recording; }
    // The recording so far, closed at the current tick as if the run ended now (for a bug report).
    RunRecording snapshot() const;

    // The digest of the world and the run's counters right now.
    uint64_t stateDigest() const;
    // The poses of the drawn parts right now.
    CarPose currentPose() const;
    // The sprites of the drawn parts, in pose order (null where a part is missing).
    void partSprites(rr::Sprite* (&out)[kPosePartCount]) const;
    // The physics step of the run's first pedal press; -1 before it.
    long startStep() const { return m_lStartStep; }

    // Both content digests of a map as a recording takes them: its terrain file; the body shapes with the
    // car sheet (the wheel radius and the pick-up box come from the pictures' sizes).
    static void contentDigests(int mapId, uint64_t& terrain, uint64_t& shapes);

    // The recorder of the running scene, or null.
    static RunRecorder* active() { return s_pActive; }

private:
    void closeInputs(RunRecording& recording, uint32_t ticks) const;

    const RunView& m_run;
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
