#pragma once

#include "engine/input/KeyCode.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace rr {

// Which physical key means which KeyCode. Keys go by their names as the platform's keyboard layer names
// them ("Right", "A", "Escape", "Left Shift"), so a binding can be stored as text and shown to a player.
// The platform asks it for every key event; the game rebinds codes at any time. Main thread only.
class KeyTable {
public:
    // The process's table, holding the defaults until the game changes it.
    static KeyTable& shared();

    KeyTable();

    // What the key means; KeyCode::None for a key without a meaning.
    KeyCode codeOf(const std::string& name) const;
    // The keys that mean `code`, in the order they were given.
    std::vector<std::string> keysOf(KeyCode code) const;
    // From now on exactly these keys mean `code`: the keys that meant it before mean nothing, and a
    // key of `names` that meant another code means `code` instead.
    void setKeys(KeyCode code, const std::vector<std::string>& names);
    // Back to the defaults: Escape and AC Back for Back, Backspace, Return (and Keypad Enter), Space,
    // the arrows, A, D, F, P and F9 for themselves.
    void reset();

    // The next key pressed goes to `taker` instead of meaning anything (a settings screen waiting for the
    // key to bind); one key only. A new capture replaces a waiting one.
    void captureNext(std::function<void(const std::string& name)> taker);
    void cancelCapture() { m_capture = nullptr; }
    bool isCapturing() const { return static_cast<bool>(m_capture); }
    // A key went down: the capture takes it (answering None), else its meaning.
    KeyCode keyDown(const std::string& name);
    // A key came up: None for the key a capture took (its release belongs to the capture), else its meaning.
    KeyCode keyUp(const std::string& name);

private:
    std::vector<std::pair<std::string, KeyCode>> m_keys;
    std::function<void(const std::string&)> m_capture;
    std::string m_captured; // the key a capture took, until it comes up
};

} // namespace rr
