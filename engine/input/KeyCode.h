#pragma once

namespace rr {

// Keys the game reacts to. The Android back key and Escape are one key.
enum class KeyCode {
    None = 0,
    Back = 6,
    Escape = Back,
    Backspace = 7,
    Return = 35,
    Space = 40,
    LeftArrow = 60,
    RightArrow = 61,
    UpArrow = 62,
    DownArrow = 63,
    A = 124,
    D = 127,
    F = 129,
    P = 139,
    F9 = 55,
    F11 = 57,
    Other = 1000,
};

} // namespace rr
