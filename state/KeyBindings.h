#pragma once

#include "engine/input/KeyCode.h"

#include <string>
#include <vector>

// The keyboard keys of the game's four actions, kept in the settings store (one key an action, by the
// key's name) and handed to the engine's key table. An action never rebound keeps its default keys:
// gas Right and D, brake Left and A, pause P, back Escape. Backspace and Return stay menu back keys, AC
// Back (a phone's) always means back, and F9 (bug report) and F11 (fullscreen) are kept for themselves.
enum class KeyAction { Gas, Brake, Pause, Back };

class KeyBindings {
public:
    static constexpr KeyAction kActions[] = {KeyAction::Gas, KeyAction::Brake, KeyAction::Pause,
                                             KeyAction::Back};

    // What a rebinding came to.
    struct Outcome {
        enum class Kind { Bound, TakenByAnother, KeptForTheGame } kind = Kind::Bound;
        KeyAction other = KeyAction::Gas; // with TakenByAnother: the action that has the key
    };

    // The code the action's keys deliver (the runner binds it to the action's widget or meaning).
    static rr::KeyCode codeOf(KeyAction action);
    // The settings key the action's binding is stored under.
    static const char* settingsKeyOf(KeyAction action);
    // The language key of the action's name.
    static const char* labelKeyOf(KeyAction action);
    // The action's keys now: the stored one, else the defaults.
    static std::vector<std::string> keysOf(KeyAction action);
    // The action's keys as a player reads them ("Right / D").
    static std::string shownKeysOf(KeyAction action);

    // Makes `name` the action's only key, stores it and applies it, unless another action has that key
    // or it is kept for the game; then nothing changes.
    static Outcome bind(KeyAction action, const std::string& name);
    // Hands every action's keys to the engine's key table (at launch, after the store opened).
    static void apply();
};
