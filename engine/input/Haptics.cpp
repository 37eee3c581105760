/*
 * Keeps one process-wide motor in a function-local static and forwards rumbles to it, clamping
 * strength, so 1.5 arrives as 1.0.
 */
#include "engine/input/Haptics.h"

#include <algorithm>

namespace rr {
namespace {

Haptics::Motor& motor() {
    static Haptics::Motor installed;
    return installed;
}

} // namespace

void Haptics::setMotor(Motor installed) {
    motor() = std::move(installed);
}

void Haptics::rumble(float strength, int milliseconds) {
    if (motor() && milliseconds > 0) {
        motor()(std::clamp(strength, 0.0f, 1.0f), milliseconds);
    }
}

} // namespace rr
