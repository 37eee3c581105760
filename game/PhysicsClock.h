#pragma once

// The driving game's fixed physics step. One accumulator serves the whole process and is never reset,
// so a remainder of less than one step carries over into the next run.
class PhysicsClock {
public:
    // 1/60 s in single precision, as the world is stepped with it.
    static constexpr float kStep = 1.0f / 60.0f;
    static constexpr int kMaxStepsPerFrame = 5;

    // Adds a frame's dt and returns how many steps to run now, taking them off the accumulator. A frame
    // that would need more than five steps runs one and drops the backlog.
    static int takeSteps(float dt);
    static double accumulator();
    static void setAccumulatorForTesting(double seconds);
};
