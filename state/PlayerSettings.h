#pragma once

// The player's own settings (the settings screen's): sound levels, text size, motion, the fuel gauge's
// look and haptics. Read once a frame in places, so they are kept in memory: load() reads them from the
// store (at launch), each setter writes the store and the kept copy. Keys in state/SettingsKeys.h.
class PlayerSettings {
public:
    // Volumes are percent of the game's own levels, 0 to 100 in steps of kVolumeStep.
    static constexpr int kVolumeStep = 10;
    static constexpr int kFullVolume = 100;
    enum class TextSize { Normal = 0, Large = 1 };
    // Large text: font sizes under kLargeTextCeiling grow by kLargeTextScale, to the ceiling at most.
    static constexpr float kLargeTextScale = 1.25f;
    static constexpr int kLargeTextCeiling = 26;

    // Reads every setting from the store and applies the text size to the layouts built from now on.
    static void load();
    // The defaults, nothing read or written (tests).
    static void resetForTesting();

    static int effectsVolume();
    static void setEffectsVolume(int percent);
    static int engineVolume();
    static void setEngineVolume(int percent);
    // A volume one step up or down (`steps` of ±1), within 0 to 100.
    static int steppedVolume(int percent, int steps);

    static TextSize textSize();
    static void setTextSize(TextSize size);
    // The factor small font sizes are drawn at: 1, or kLargeTextScale.
    static float textScale();

    // The one question every moving effect asks: true turns off the camera shake, the pulses and blinks,
    // and the confetti.
    static bool reducedMotion();
    static void setReducedMotion(bool reduced);

    // The fuel gauge and its warning told by shape and pattern as well as colour.
    static bool colourSafeFuel();
    static void setColourSafeFuel(bool safe);

    // The pad's rumble ("haptics", read from the store by HapticsUtil on every rumble).
    static bool haptics();
    static void setHaptics(bool on);
};
