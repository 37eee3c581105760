#pragma once

#include <functional>

namespace rr {

// Rumble on whatever gamepads the platform has open. The platform installs the motor; without one (no
// pads, headless without SDL) a rumble asked for does nothing.
class Haptics {
public:
    // strength 0..1, for `milliseconds`.
    using Motor = std::function<void(float strength, int milliseconds)>;

    static void setMotor(Motor motor);
    static void rumble(float strength, int milliseconds);
};

} // namespace rr
