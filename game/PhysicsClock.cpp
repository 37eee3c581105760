#include "game/PhysicsClock.h"

namespace {

// Frame intervals are sums of doubles; the tolerance keeps a step due at exactly this frame from
// slipping to the next one by a rounding error, as the scheduler's timers do.
constexpr double kTimeEpsilon = 1e-6;

double s_accumulator = 0;

} // namespace

int PhysicsClock::takeSteps(double dt) {
    constexpr double step = kStepSeconds;
    s_accumulator += dt;
    if (s_accumulator > kMaxStepsPerFrame * step + kTimeEpsilon) {
        s_accumulator = step;
    }
    int steps = 0;
    while (s_accumulator + kTimeEpsilon >= step) {
        s_accumulator -= step;
        ++steps;
    }
    return steps;
}

double PhysicsClock::accumulator() {
    return s_accumulator;
}

void PhysicsClock::setAccumulatorForTesting(double seconds) {
    s_accumulator = seconds;
}
