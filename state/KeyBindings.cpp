/*
 * Ties four actions to engine key codes and to the keyboard keys that trigger them. keysOf decides
 * which keys count, and the shown text, the conflict check and the engine's key table all draw on
 * it. What is bound lives in the settings store; the engine's table is a copy that apply rebuilds
 * from it.
 */
#include "state/KeyBindings.h"

#include "engine/base/Log.h"
#include "engine/input/KeyTable.h"
#include "engine/io/SettingsStore.h"
#include "state/SettingsKeys.h"

#include <algorithm>

namespace {

constexpr const char* kTag = "keys";
const char* const kKeptKeys[] = {"F9", "F11", "AC Back"};

struct ActionInfo {
    rr::KeyCode code;
    const char* settingsKey;
    const char* labelKey;
    std::vector<std::string> defaults;
};

// The action's number is the row index, so the rows must stay in the order of the KeyAction
// enumerators.
const ActionInfo& infoOf(KeyAction action) {
    static const ActionInfo kInfo[] = {
        {rr::KeyCode::RightArrow, kKeyBindGas, "key_gas", {"Right", "D"}},
        {rr::KeyCode::LeftArrow, kKeyBindBrake, "key_brake", {"Left", "A"}},
        {rr::KeyCode::P, kKeyBindPause, "key_pause", {"P"}},
        {rr::KeyCode::Back, kKeyBindBack, "key_back", {"Escape"}},
    };
    return kInfo[static_cast<int>(action)];
}

// Compares text exactly, case included: "F9" is kept, "f9" is not.
bool isKept(const std::string& name) {
    return std::find(std::begin(kKeptKeys), std::end(kKeptKeys), name) != std::end(kKeptKeys);
}

void applyOne(KeyAction action) {
    // This is a copy, so the key added below reaches the engine's table but not the text of
    // shownKeysOf.
    std::vector<std::string> keys = KeyBindings::keysOf(action);
    if (action == KeyAction::Back) {
        keys.push_back("AC Back"); // a phone's back key is back whatever the keyboard's is
    }
    rr::KeyTable::shared().setKeys(infoOf(action).code, keys);
}

} // namespace

rr::KeyCode KeyBindings::codeOf(KeyAction action) {
    return infoOf(action).code;
}

const char* KeyBindings::settingsKeyOf(KeyAction action) {
    return infoOf(action).settingsKey;
}

const char* KeyBindings::labelKeyOf(KeyAction action) {
    return infoOf(action).labelKey;
}

std::vector<std::string> KeyBindings::keysOf(KeyAction action) {
    const std::string stored = rr::SettingsStore::getInstance()->getStringForKey(settingsKeyOf(action));
    // A stored key the game keeps for itself (written by hand) is ignored: the defaults stay.
    if (stored.empty() || isKept(stored)) {
        return infoOf(action).defaults;
    }
    return {stored};
}

std::string KeyBindings::shownKeysOf(KeyAction action) {
    std::string shown;
    for (const std::string& key : keysOf(action)) {
        shown += (shown.empty() ? "" : " / ") + key;
    }
    return shown;
}

KeyBindings::Outcome KeyBindings::bind(KeyAction action, const std::string& name) {
    Outcome outcome;
    // An empty name is refused too: once stored, keysOf would read it as no binding and return the
    // defaults.
    if (name.empty() || isKept(name)) {
        outcome.kind = Outcome::Kind::KeptForTheGame;
        return outcome;
    }
    for (KeyAction other : kActions) {
        // Defaults count as taken: "D" is refused for Brake while Gas has its defaults, but is
        // free once Gas is bound to "W". The action's own keys are passed over, so binding a key
        // it already has succeeds.
        const std::vector<std::string> keys = keysOf(other);
        if (other != action && std::find(keys.begin(), keys.end(), name) != keys.end()) {
            outcome.kind = Outcome::Kind::TakenByAnother;
            outcome.other = other;
            return outcome;
        }
    }
    // Stored before apply, because apply reads the keys back from the store through keysOf.
    rr::SettingsStore::getInstance()->setStringForKey(settingsKeyOf(action), name);
    apply();
    rr::Log::info(kTag, "%s is now %s", labelKeyOf(action), name.c_str());
    return outcome;
}

void KeyBindings::apply() {
    // From the defaults: a key another action gave up (Return, Space) means itself again.
    rr::KeyTable::shared().reset();
    for (KeyAction action : kActions) {
        applyOne(action);
    }
}
