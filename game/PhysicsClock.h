#pragma once

// The driving game's fixed physics step. One accumulator serves the whole process and is never reset,
// so a remainder of less than one step carries over into the next run.
//
// The accumulator counts game time in double precision against an exact 1/60 s, the same grid the game
// clock's schedules and touches live on. Counting single-precision frame intervals against the
// single-precision step instead lets the two clocks part at rates that are not a power-of-two multiple
// of 60 Hz (90 and 144 Hz drift by a step within the first second), so a pedal press or a ramp tick
// would land on another step than at 60 Hz. At a steady 60 Hz both ways take exactly one step a frame.
class PhysicsClock {
public:
    // One frame's steps and where each falls in the frame.
    struct FrameSteps {
        int count = 0;
        double frame = 0;             // the frame's dt
        double accumulatorBefore = 0; // the remainder the frame began with
        bool droppedBacklog = false;
        // Seconds into the frame at which step `index` (1 to count) falls: when the accumulated game
        // time reaches it. A frame that dropped its backlog takes its one step at its end.
        double timeOfStep(int index) const;
    };

    // The world is stepped by 1/60 s in single precision, as the physics library takes it.
    static constexpr float kStep = 1.0f / 60.0f;
    // One step of game time, as the accumulator counts it.
    static constexpr double kStepSeconds = 1.0 / 60.0;
    static constexpr int kMaxStepsPerFrame = 5;

    // Adds a frame's dt (seconds) to `accumulator` and says how many steps to run now and where in the
    // frame they fall, taking them off it. A frame that would need more than five steps runs one and drops
    // the backlog. A run keeps its own accumulator and hands it back to the process's after each frame.
    static FrameSteps takeFrameSteps(double& accumulator, double dt);
    // The process's remainder, which carries over from one run to the next.
    static double accumulator();
    static void setAccumulator(double seconds);
};
