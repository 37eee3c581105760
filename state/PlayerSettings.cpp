/*
 * Serves the settings from one copy in memory that lasts as long as the process. Its setters
 * change that copy first and then write the store, while haptics has no copy and goes to the store
 * both ways. Volumes are brought onto the step grid on the way in, from the store as well as from
 * callers, so the getters need no checks. A change of text size is also handed on to the layout
 * reader.
 */
#include "state/PlayerSettings.h"

#include "engine/io/SettingsStore.h"
#include "engine/ui/LayoutReader.h"
#include "state/SettingsKeys.h"

#include <algorithm>

namespace {

// These defaults match the fallbacks load() passes to the store; change both together, or a
// missing key and a reset will disagree.
struct Kept {
    int effectsVolume = PlayerSettings::kFullVolume;
    int engineVolume = PlayerSettings::kFullVolume;
    PlayerSettings::TextSize textSize = PlayerSettings::TextSize::Normal;
    bool reducedMotion = false;
    bool colourSafeFuel = false;
};

Kept& kept() {
    static Kept settings;
    return settings;
}

rr::SettingsStore* store() {
    return rr::SettingsStore::getInstance();
}

// A stored volume of any value as one of the steps.
int validVolume(int percent) {
    // Integer division rounds down to a step: 47 gives 40, 130 gives 100 and -5 gives 0.
    const int clamped = std::clamp(percent, 0, PlayerSettings::kFullVolume);
    return clamped / PlayerSettings::kVolumeStep * PlayerSettings::kVolumeStep;
}

void applyTextScale() {
    rr::ui::LayoutReader::setTextScale(PlayerSettings::textScale(), PlayerSettings::kLargeTextCeiling);
}

} // namespace

void PlayerSettings::load() {
    Kept& k = kept();
    k.effectsVolume = validVolume(store()->getIntegerForKey(kKeyEffectsVolume, kFullVolume));
    k.engineVolume = validVolume(store()->getIntegerForKey(kKeyEngineVolume, kFullVolume));
    // Any stored number but 1 reads as Normal, so the enum never holds an undeclared value.
    k.textSize = store()->getIntegerForKey(kKeyTextSize, 0) == 1 ? TextSize::Large : TextSize::Normal;
    k.reducedMotion = store()->getBoolForKey(kKeyReducedMotion, false);
    k.colourSafeFuel = store()->getBoolForKey(kKeyColourSafeFuel, false);
    applyTextScale();
}

void PlayerSettings::resetForTesting() {
    kept() = Kept{};
    applyTextScale();
}

int PlayerSettings::effectsVolume() {
    return kept().effectsVolume;
}

void PlayerSettings::setEffectsVolume(int percent) {
    kept().effectsVolume = validVolume(percent);
    store()->setIntegerForKey(kKeyEffectsVolume, kept().effectsVolume);
}

int PlayerSettings::engineVolume() {
    return kept().engineVolume;
}

void PlayerSettings::setEngineVolume(int percent) {
    kept().engineVolume = validVolume(percent);
    store()->setIntegerForKey(kKeyEngineVolume, kept().engineVolume);
}

int PlayerSettings::steppedVolume(int percent, int steps) {
    // Rounding before the step keeps odd input on the grid: 47 and one step up is 40 + 10 = 50.
    // The outer call holds the ends, so 100 and one step up stays 100.
    return validVolume(validVolume(percent) + steps * kVolumeStep);
}

PlayerSettings::TextSize PlayerSettings::textSize() {
    return kept().textSize;
}

void PlayerSettings::setTextSize(TextSize size) {
    kept().textSize = size;
    // The enum's numbers are what is stored; renumbering them would change the meaning of saved
    // settings.
    store()->setIntegerForKey(kKeyTextSize, static_cast<int>(size));
    // Comes after the assignment above, since the scale is worked out from the kept size.
    applyTextScale();
}

float PlayerSettings::textScale() {
    return kept().textSize == TextSize::Large ? kLargeTextScale : 1.0f;
}

bool PlayerSettings::reducedMotion() {
    return kept().reducedMotion;
}

void PlayerSettings::setReducedMotion(bool reduced) {
    kept().reducedMotion = reduced;
    store()->setBoolForKey(kKeyReducedMotion, reduced);
}

bool PlayerSettings::colourSafeFuel() {
    return kept().colourSafeFuel;
}

void PlayerSettings::setColourSafeFuel(bool safe) {
    kept().colourSafeFuel = safe;
    store()->setBoolForKey(kKeyColourSafeFuel, safe);
}

bool PlayerSettings::haptics() {
    return store()->getBoolForKey(kKeyHaptics, true);
}

void PlayerSettings::setHaptics(bool on) {
    store()->setBoolForKey(kKeyHaptics, on);
}
