#include "state/HapticsUtil.h"

#include "engine/input/Haptics.h"
#include "engine/io/SettingsStore.h"
#include "state/SettingsKeys.h"

namespace {

constexpr float kCrashStrength = 0.8f;
constexpr int kCrashMilliseconds = 400;

bool allowed() {
    return rr::SettingsStore::getInstance()->getBoolForKey(kKeyHaptics, true);
}

} // namespace

void HapticsUtil::rumbleForCrash() {
    if (allowed()) {
        rr::Haptics::rumble(kCrashStrength, kCrashMilliseconds);
    }
}
