#pragma once

#include <memory>
#include <string>

namespace rr {

// Sound output: effects (any number at once, each played through once) and one looping music channel.
// Paths are resolved through the file search by the backend.
class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    // Makes an effect ready to play without delay (decoded, its name known); nothing is heard.
    virtual void preloadEffect(const std::string& path) = 0;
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

    // One looping voice beside the effects and the music, resampled as it plays so its pitch and volume
    // can follow something live (a car's engine). Starting the file it already plays (or holds paused)
    // changes nothing, so there is never a second copy; another file replaces it, from its head.
    virtual void playLoop(const std::string& path) = 0;
    // Pitch 1 plays the file as recorded, 2 an octave higher; volume 0 to 1. Both may be set at any time,
    // once a frame, without allocating; they glide to the new value within the next mixed buffer.
    virtual void setLoopPitch(float pitch) = 0;
    virtual void setLoopVolume(float volume) = 0;
    virtual void pauseLoop() = 0;
    virtual void resumeLoop() = 0;
    virtual void stopLoop() = 0;
};

// The process's audio backend; a recording one until the platform installs another.
class Audio {
public:
    static AudioEngine* get();
    static void set(std::unique_ptr<AudioEngine> engine);
};

} // namespace rr
