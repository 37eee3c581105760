#include "game/PhysicsClock.h"

namespace {

double s_accumulator = 0;

} // namespace

int PhysicsClock::takeSteps(float dt) {
    const double step = kStep;
    s_accumulator += dt;
    if (s_accumulator > kMaxStepsPerFrame * step) {
        s_accumulator = step;
    }
    int steps = 0;
    while (s_accumulator >= step) {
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
