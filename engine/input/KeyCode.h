#pragma once

namespace rr {

// Keys the game reacts to. The Android back key and Escape are one key. A gamepad's buttons are keys
// too (its stick counts as the D-pad, a trigger as a button once pulled past half way): the game maps
// them like any key.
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
    PadA = 200,
    PadB = 201,
    PadX = 202,
    PadY = 203,
    PadBack = 204,
    PadStart = 205,
    PadUp = 206,
    PadDown = 207,
    PadLeft = 208,
    PadRight = 209,
    PadLeftTrigger = 210,
    PadRightTrigger = 211,
    Other = 1000,
};

} // namespace rr
