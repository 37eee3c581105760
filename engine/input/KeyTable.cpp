/*
 * Translates key names into key codes through an ordered list of pairs that starts with defaults
 * and can be rebound. Key events enter through keyDown and keyUp, which look the name up unless a
 * capture is involved. A capture consumes one press and remembers that key, so that its release is
 * kept from the game as well.
 */
#include "engine/input/KeyTable.h"

#include <algorithm>
#include <utility>

namespace rr {

KeyTable& KeyTable::shared() {
    static KeyTable table;
    return table;
}

KeyTable::KeyTable() {
    reset();
}

// Replaces the bindings only: a waiting capture and a captured key still held down stay as they
// are.
void KeyTable::reset() {
    m_keys = {{"Escape", KeyCode::Back},
              {"AC Back", KeyCode::Back},
              {"Backspace", KeyCode::Backspace},
              {"Return", KeyCode::Return},
              {"Keypad Enter", KeyCode::Return},
              {"Space", KeyCode::Space},
              {"Left", KeyCode::LeftArrow},
              {"Right", KeyCode::RightArrow},
              {"Up", KeyCode::UpArrow},
              {"Down", KeyCode::DownArrow},
              {"A", KeyCode::A},
              {"D", KeyCode::D},
              {"F", KeyCode::F},
              {"P", KeyCode::P},
              {"F9", KeyCode::F9}};
}

// Names are compared exactly, so "a" does not find "A".
KeyCode KeyTable::codeOf(const std::string& name) const {
    for (const auto& [key, code] : m_keys) {
        if (key == name) {
            return code;
        }
    }
    return KeyCode::None;
}

std::vector<std::string> KeyTable::keysOf(KeyCode code) const {
    std::vector<std::string> names;
    for (const auto& [key, meaning] : m_keys) {
        if (meaning == code) {
            names.push_back(key);
        }
    }
    return names;
}

void KeyTable::setKeys(KeyCode code, const std::vector<std::string>& names) {
    // Drops an entry for either reason: it had this code, or its key is about to get it. From the
    // defaults, setKeys(P, {"F", "F9"}) removes the entries of P, F and F9, then adds F and F9 for
    // P, leaving KeyCode::F without a key.
    auto taken = [&](const std::pair<std::string, KeyCode>& entry) {
        return entry.second == code || std::find(names.begin(), names.end(), entry.first) != names.end();
    };
    m_keys.erase(std::remove_if(m_keys.begin(), m_keys.end(), taken), m_keys.end());
    for (const std::string& name : names) {
        if (!name.empty()) {
            m_keys.emplace_back(name, code);
        }
    }
}

void KeyTable::captureNext(std::function<void(const std::string& name)> taker) {
    m_capture = std::move(taker);
}

KeyCode KeyTable::keyDown(const std::string& name) {
    if (m_capture && !name.empty()) {
        // Cleared first: the taker may start the next capture.
        auto taker = std::move(m_capture);
        m_capture = nullptr;
        m_captured = name;
        taker(name);
        return KeyCode::None;
    }
    return codeOf(name);
}

KeyCode KeyTable::keyUp(const std::string& name) {
    // Forgetting the key here limits the capture to one press and release; its next press has its
    // meaning again.
    if (!m_captured.empty() && name == m_captured) {
        m_captured.clear();
        return KeyCode::None;
    }
    return codeOf(name);
}

} // namespace rr
