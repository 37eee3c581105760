/*
 * Applies the player's sound switch and volume settings to calls on the engine's audio object.
 * Starting and preloading check the switch first, while stopping and adjusting the loop go through
 * regardless. Music and one-shot effects follow the effects volume, the loop the engine volume.
 */
#include "state/AudioUtil.h"

#include "engine/audio/AudioEngine.h"
#include "engine/io/SettingsStore.h"
#include "state/DataUtil.h"
#include "state/PlayerSettings.h"
#include "state/SettingsKeys.h"

namespace {

constexpr float kVolume = 0.5f;

bool isSoundOff() {
    return rr::SettingsStore::getInstance()->getBoolForKey(kKeySoundSwitch, false);
}

// The effects' level with the player's effects volume.
float effectsVolume() {
    // A player's volume equal to kFullVolume gives 0.5, half of it gives 0.25.
    return kVolume * static_cast<float>(PlayerSettings::effectsVolume()) / PlayerSettings::kFullVolume;
}

// Tested anew at each call, so bIsInGame must still be true when resumeSound runs, or the music
// and loop paused before stay paused.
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
        audio->setBackgroundMusicVolume(effectsVolume());
        return;
    }
    // The volume belongs to this one playing effect, and its id exists only once playEffect has
    // returned.
    const int id = audio->playEffect(path);
    audio->setEffectVolume(id, effectsVolume());
}

void AudioUtil::preloadSound(const std::string& path) {
    if (!isSoundOff()) {
        rr::Audio::get()->preloadEffect(path);
    }
}

// Not tied to the switch, so sounds started before it was turned off can still be silenced.
void AudioUtil::stopAllSound() {
    rr::AudioEngine* audio = rr::Audio::get();
    audio->stopLoop();
    audio->stopAllEffects();
    audio->stopBackgroundMusic();
}

void AudioUtil::pauseSound() {
    if (isMusicPausable()) {
        rr::Audio::get()->pauseBackgroundMusic();
        rr::Audio::get()->pauseLoop();
    }
}

void AudioUtil::resumeSound() {
    if (isMusicPausable()) {
        rr::Audio::get()->resumeBackgroundMusic();
        rr::Audio::get()->resumeLoop();
    }
}

void AudioUtil::playLoop(const std::string& path) {
    if (!isSoundOff()) {
        rr::Audio::get()->playLoop(path);
    }
}

void AudioUtil::setLoopSound(float pitch, float volume) {
    rr::AudioEngine* audio = rr::Audio::get();
    audio->setLoopPitch(pitch);
    // With the engine volume at half of kFullVolume, a volume of 0.8 reaches the loop as 0.4.
    audio->setLoopVolume(volume * static_cast<float>(PlayerSettings::engineVolume()) /
                         PlayerSettings::kFullVolume);
}

void AudioUtil::stopLoop() {
    rr::Audio::get()->stopLoop();
}
