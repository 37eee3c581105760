#include "engine/platform/sdl/SdlGamepads.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/PlatformBackend.h"

#include <array>
#include <filesystem>

namespace rr {
namespace {

constexpr const char* kTag = "gamepad";
// A trigger or the stick counts as pressed past half way and as let go under two fifths, so that a
// finger resting near the line does not flicker the pedal.
constexpr int kPressedPast = 16384;
constexpr int kReleasedUnder = 13107;
constexpr int kAxisInputBase = 100;

KeyCode toKeyCode(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return KeyCode::PadA;
    case SDL_CONTROLLER_BUTTON_B:
        return KeyCode::PadB;
    case SDL_CONTROLLER_BUTTON_X:
        return KeyCode::PadX;
    case SDL_CONTROLLER_BUTTON_Y:
        return KeyCode::PadY;
    case SDL_CONTROLLER_BUTTON_BACK:
        return KeyCode::PadBack;
    case SDL_CONTROLLER_BUTTON_START:
        return KeyCode::PadStart;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return KeyCode::PadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return KeyCode::PadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return KeyCode::PadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return KeyCode::PadRight;
    default:
        return KeyCode::None;
    }
}

// Whether an axis held one way stays held: past the press line to start, above the release line to go on.
bool axisHeld(int value, bool wasHeld) {
    return value > (wasHeld ? kReleasedUnder : kPressedPast);
}

} // namespace

SdlGamepads::~SdlGamepads() {
    for (const auto& [id, pad] : m_pads) {
        SDL_GameControllerClose(pad);
    }
    if (m_started) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

bool SdlGamepads::start() {
    if (m_started || m_failed) {
        return m_started;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::warning(kTag, "no gamepads: %s", SDL_GetError());
        m_failed = true;
        return false;
    }
    m_started = true;
    addMappingsFile();
    return true;
}

void SdlGamepads::addMappingsFile() {
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    if (m_mappingsFileName.empty() || writable.empty()) {
        return;
    }
    const std::string path = writable + m_mappingsFileName;
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) {
        return;
    }
    // SDL skips the lines it cannot read (and those for other platforms); a file it cannot read at all
    // leaves SDL's own database as it was.
    const int added = SDL_GameControllerAddMappingsFromFile(path.c_str());
    if (added < 0) {
        Log::warning(kTag, "cannot read the mappings in %s: %s", path.c_str(), SDL_GetError());
    } else {
        Log::info(kTag, "%d mappings from %s", added, path.c_str());
    }
}

void SdlGamepads::poll(InputSink& sink) {
    if (!start()) {
        return;
    }
    SDL_PumpEvents();
    std::array<SDL_Event, 32> events;
    int count = 0;
    while ((count = SDL_PeepEvents(events.data(), int(events.size()), SDL_GETEVENT, SDL_CONTROLLERAXISMOTION,
                                   SDL_CONTROLLERDEVICEREMAPPED)) > 0) {
        for (int i = 0; i < count; ++i) {
            handle(events[size_t(i)], sink);
        }
    }
    // The raw joystick events behind them are of no use, and without a window nobody else takes them.
    SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_JOYBATTERYUPDATED);
}

void SdlGamepads::handle(const SDL_Event& event, InputSink& sink) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        added(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        removed(event.cdevice.which, sink);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (KeyCode code = toKeyCode(event.cbutton.button); code != KeyCode::None) {
            setHeld(event.cbutton.which, event.cbutton.button, code, event.type == SDL_CONTROLLERBUTTONDOWN,
                    sink);
        }
        break;
    case SDL_CONTROLLERAXISMOTION:
        axisMoved(event.caxis, sink);
        break;
    default:
        break;
    }
}

void SdlGamepads::added(int deviceIndex) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || m_pads.count(id)) {
        return;
    }
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        Log::warning(kTag, "cannot open gamepad %d: %s", deviceIndex, SDL_GetError());
        return;
    }
    m_pads[id] = pad;
    const char* name = SDL_GameControllerName(pad);
    Log::info(kTag, "connected: %s", name ? name : "(no name)");
}

void SdlGamepads::removed(SDL_JoystickID id, InputSink& sink) {
    auto found = m_pads.find(id);
    if (found == m_pads.end()) {
        return;
    }
    // A pad pulled out with a pedal down lets it go.
    if (auto held = m_held.find(id); held != m_held.end()) {
        const std::map<Input, KeyCode> inputs = held->second;
        for (const auto& [input, code] : inputs) {
            setHeld(id, input, code, false, sink);
        }
        m_held.erase(id);
    }
    SDL_GameControllerClose(found->second);
    m_pads.erase(found);
    Log::info(kTag, "disconnected");
}

void SdlGamepads::setHeld(SDL_JoystickID id, Input input, KeyCode code, bool held, InputSink& sink) {
    std::map<Input, KeyCode>& inputs = m_held[id];
    const bool wasHeld = inputs.count(input) > 0;
    if (held == wasHeld) {
        return;
    }
    int& holds = m_holds[code];
    if (held) {
        inputs[input] = code;
        if (holds++ == 0) {
            sink.keyPressed(code);
        }
    } else {
        inputs.erase(input);
        if (--holds == 0) {
            sink.keyReleased(code);
        }
    }
}

void SdlGamepads::axisMoved(const SDL_ControllerAxisEvent& event, InputSink& sink) {
    // Each axis is two inputs, one a way: the stick's ends are the D-pad's directions.
    auto way = [&](int sign, KeyCode code) {
        const Input input = kAxisInputBase + event.axis * 2 + (sign > 0 ? 1 : 0);
        const auto& inputs = m_held[event.which];
        setHeld(event.which, input, code, axisHeld(sign * int(event.value), inputs.count(input) > 0), sink);
    };
    switch (event.axis) {
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        way(1, KeyCode::PadLeftTrigger);
        break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        way(1, KeyCode::PadRightTrigger);
        break;
    case SDL_CONTROLLER_AXIS_LEFTX:
    case SDL_CONTROLLER_AXIS_LEFTY: {
        // The end left behind first: a stick swung across lets one direction go before the other comes.
        const bool x = event.axis == SDL_CONTROLLER_AXIS_LEFTX;
        const int leaving = event.value < 0 ? 1 : -1;
        const KeyCode negative = x ? KeyCode::PadLeft : KeyCode::PadUp;
        const KeyCode positive = x ? KeyCode::PadRight : KeyCode::PadDown;
        way(leaving, leaving > 0 ? positive : negative);
        way(-leaving, leaving > 0 ? negative : positive);
        break;
    }
    default:
        break;
    }
}

void SdlGamepads::rumble(float strength, int milliseconds) {
    const auto level = static_cast<Uint16>(strength * 0xFFFF);
    for (const auto& [id, pad] : m_pads) {
        // A pad without motors says so; that is no fault.
        SDL_GameControllerRumble(pad, level, level, Uint32(milliseconds));
    }
}

} // namespace rr
