#pragma once

namespace rr {

class InputSink;

// Gamepads beside the platform's own events: their buttons arrive as keys (KeyCode's pad codes), pads
// come and go while the game runs, and their motors rumble.
class GamepadSource {
public:
    virtual ~GamepadSource() = default;
    // Delivers the pads' button changes since the last poll; called before the platform's events.
    virtual void poll(InputSink& sink) = 0;
    virtual void rumble(float strength, int milliseconds) = 0;
};

} // namespace rr
