/*
 * Sends one of two fixed rumbles to the engine, its strength and length set by the kind of impact,
 * when the stored setting permits it.
 */
#include "state/HapticsUtil.h"

#include "engine/input/Haptics.h"
#include "engine/io/SettingsStore.h"
#include "state/SettingsKeys.h"

namespace {

constexpr float kCrashStrength = 0.8f;
constexpr int kCrashMilliseconds = 400;
constexpr float kLandingStrength = 0.45f;
constexpr int kLandingMilliseconds = 150;

// A new rumble has to ask here too, or it would ignore the setting.
bool allowed() {
    return rr::SettingsStore::getInstance()->getBoolForKey(kKeyHaptics, true);
}

} // namespace

void HapticsUtil::rumbleForCrash() {
    if (allowed()) {
        rr::Haptics::rumble(kCrashStrength, kCrashMilliseconds);
    }
}

void HapticsUtil::rumbleForHardLanding() {
    if (allowed()) {
        rr::Haptics::rumble(kLandingStrength, kLandingMilliseconds);
    }
}
