#pragma once

#include "engine/input/KeyCode.h"
#include "engine/platform/GamepadSource.h"

#include <SDL2/SDL.h>

#include <map>
#include <set>
#include <string>

namespace rr {

// Gamepads through SDL's game controller layer: buttons, the left stick and the triggers become pad
// keys; pads plugged in or pulled out while the game runs are opened or let go (their held keys
// released). Mappings beyond SDL's own database come from SDL_GAMECONTROLLERCONFIG (read by SDL) and
// from the file named to the constructor in the data directory (one mapping a line, as SDL writes them),
// when it exists.
// SDL's controller layer starts at the first poll, once the window's video has started.
class SdlGamepads : public GamepadSource {
public:
    explicit SdlGamepads(std::string mappingsFileName) : m_mappingsFileName(std::move(mappingsFileName)) {}
    ~SdlGamepads() override;

    void poll(InputSink& sink) override;
    void rumble(float strength, int milliseconds) override;
    size_t openCount() const { return m_pads.size(); }

private:
    // One held input of a pad: a button, or an axis pushed one way.
    using Input = int;

    bool start();
    void addMappingsFile();
    void handle(const SDL_Event& event, InputSink& sink);
    void added(int deviceIndex);
    void removed(SDL_JoystickID id, InputSink& sink);
    void setHeld(SDL_JoystickID id, Input input, KeyCode code, bool held, InputSink& sink);
    void axisMoved(const SDL_ControllerAxisEvent& event, InputSink& sink);

    std::string m_mappingsFileName;
    bool m_started = false;
    bool m_failed = false;
    std::map<SDL_JoystickID, SDL_GameController*> m_pads;
    // What each pad holds, and how many holds each key has across pads (pressed at the first, released
    // at the last).
    std::map<SDL_JoystickID, std::map<Input, KeyCode>> m_held;
    std::map<KeyCode, int> m_holds;
};

} // namespace rr
