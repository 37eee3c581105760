#pragma once

// A gamepad made with SDL's virtual joysticks: a standard controller (every button and axis) whose
// buttons and axes a test sets, and whose rumble requests it keeps. SDL's state changes reach the game
// at its next poll, as a real pad's do.
#include "engine/platform/WidgetPath.h"
#include "engine/scene/Node.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <vector>

namespace rr::test {

// The D-pad button a player presses to move the focus from `from` towards `to`: down while nothing has
// the focus yet, else along the longer of the two distances.
inline SDL_GameControllerButton dpadTowards(const Node* from, const Node* to) {
    if (!from) {
        return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    }
    const Vec2 a = worldCentreOf(from), b = worldCentreOf(to);
    const float dx = b.x - a.x, dy = b.y - a.y;
    if (std::fabs(dx) > std::fabs(dy)) {
        return dx > 0 ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    }
    return dy > 0 ? SDL_CONTROLLER_BUTTON_DPAD_UP : SDL_CONTROLLER_BUTTON_DPAD_DOWN;
}

class VirtualPad {
public:
    struct Rumble {
        Uint16 low, high;
    };

    VirtualPad() { m_sdlStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }
    ~VirtualPad() {
        detach();
        if (m_sdlStarted) {
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        }
    }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // Plugs the pad in; false (with SDL's reason in error()) when SDL cannot make one.
    bool attach() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "ridgerun test pad";
        desc.userdata = this;
        desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
            static_cast<VirtualPad*>(self)->m_rumbles.push_back({low, high});
            return 0;
        };
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) {
            return false;
        }
        m_joystick = SDL_JoystickOpen(index);
        if (m_joystick) {
            setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
            setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
        }
        return m_joystick != nullptr;
    }
    // Pulls it out.
    void detach() {
        if (!m_joystick) {
            return;
        }
        const SDL_JoystickID id = SDL_JoystickInstanceID(m_joystick);
        SDL_JoystickClose(m_joystick);
        m_joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
            }
        }
    }
    bool attached() const { return m_joystick != nullptr; }
    void setButton(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(m_joystick, button, down ? 1 : 0);
    }
    // -1..1 for the sticks, 0..1 for the triggers (whose raw axis SDL reads from its whole range).
    void setAxis(SDL_GameControllerAxis axis, float value) {
        const bool trigger =
            axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        const float raw = trigger ? value * 65535.0f - 32768.0f : value * 32767.0f;
        SDL_JoystickSetVirtualAxis(m_joystick, axis, static_cast<Sint16>(raw));
    }
    // Rumbles asked for, the ones that stop a rumble (both motors 0) among them.
    const std::vector<Rumble>& rumbles() const { return m_rumbles; }
    int strongRumbles() const {
        int count = 0;
        for (const Rumble& r : m_rumbles) {
            count += r.low > 0 || r.high > 0;
        }
        return count;
    }
    static const char* error() { return SDL_GetError(); }

private:
    bool m_sdlStarted = false;
    SDL_Joystick* m_joystick = nullptr;
    std::vector<Rumble> m_rumbles;
};

} // namespace rr::test
