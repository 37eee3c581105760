#include "game/PhysicsClock.h"

#include <algorithm>

namespace {

// Frame intervals are sums of doubles; the tolerance keeps a step due at exactly this frame from
// slipping to the next one by a rounding error, as the scheduler's timers do.
constexpr double kTimeEpsilon = 1e-6;

double s_accumulator = 0;

} // namespace

PhysicsClock::FrameSteps PhysicsClock::takeFrameSteps(double& accumulator, double dt) {
    constexpr double step = kStepSeconds;
    FrameSteps frame;
    frame.frame = dt;
    frame.accumulatorBefore = accumulator;
    accumulator += dt;
    if (accumulator > kMaxStepsPerFrame * step + kTimeEpsilon) {
        accumulator = step;
        frame.droppedBacklog = true;
    }
    while (accumulator + kTimeEpsilon >= step) {
        accumulator -= step;
        ++frame.count;
    }
    return frame;
}

double PhysicsClock::FrameSteps::timeOfStep(int index) const {
    if (droppedBacklog) {
        return frame;
    }
    return std::clamp(index * kStepSeconds - accumulatorBefore, 0.0, frame);
}

double PhysicsClock::accumulator() {
    return s_accumulator;
}

void PhysicsClock::setAccumulator(double seconds) {
    s_accumulator = seconds;
}
