/*
 * Plays, stops, pauses and resumes sound through the engine's audio object, checking the player's
 * switch first except when stopping.
 */
#include "state/AudioUtil.h"

#include "engine/audio/AudioEngine.h"
#include "engine/io/SettingsStore.h"
#include "state/DataUtil.h"
#include "state/SettingsKeys.h"

namespace {

constexpr float kVolume = 0.5f;

// The key is true for silence, so a store without it means sound is on.
bool isSoundOff() {
    return rr::SettingsStore::getInstance()->getBoolForKey(kKeySoundSwitch, false);
}

bool isMusicPausable() {
    return !isSoundOff() && DataUtil::bIsInGame;
}

} // namespace

void AudioUtil::playSound(const std::string& path, bool loop) {
    if (isSoundOff()) {
        return;
    }
    rr::AudioEngine* audio = rr::Audio::get();
    if (loop) {
        audio->playBackgroundMusic(path, true);
        audio->setBackgroundMusicVolume(kVolume);
        return;
    }
    // The volume is set per effect through the id that playEffect returns, so the effect has to be
    // started first.
    const int id = audio->playEffect(path);
    audio->setEffectVolume(id, kVolume);
}

void AudioUtil::stopAllSound() {
    rr::AudioEngine* audio = rr::Audio::get();
    audio->stopAllEffects();
    audio->stopBackgroundMusic();
}

void AudioUtil::pauseSound() {
    if (isMusicPausable()) {
        rr::Audio::get()->pauseBackgroundMusic();
    }
}

void AudioUtil::resumeSound() {
    // The condition is read afresh: if the switch or the run flag has changed since the pause,
    // this does nothing.
    if (isMusicPausable()) {
        rr::Audio::get()->resumeBackgroundMusic();
    }
}
