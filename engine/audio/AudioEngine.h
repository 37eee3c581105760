#pragma once

#include <memory>
#include <string>

namespace rr {

// Sound output: effects (any number at once, each played through once) and one looping music channel.
// Paths are resolved through the file search by the backend.
class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    // Returns an id for the effect's volume; 0 when it could not be played.
    virtual int playEffect(const std::string& path) = 0;
    virtual void setEffectVolume(int id, float volume) = 0;
    virtual void stopAllEffects() = 0;

    // Replaces whatever the music channel plays.
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    // Stops the music; its data stays loaded.
    virtual void stopBackgroundMusic() = 0;
};

// The process's audio backend; a recording one until the platform installs another.
class Audio {
public:
    static AudioEngine* get();
    static void set(std::unique_ptr<AudioEngine> engine);
};

} // namespace rr
