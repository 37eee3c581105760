#pragma once

#include "engine/audio/AudioEngine.h"

#include <functional>
#include <memory>
#include <string>

namespace rr {

// Sound that starts after the first frame is on the screen: opening a sound device (and loading the
// mixer's libraries) is no reason to show the game later. Until then the music channel's and the loop's
// state are kept
// and handed to the real engine when it opens; effects asked for before that are not played (nothing
// the player did can have asked for them yet). Where the engine cannot be opened the game stays silent.
class DeferredAudio : public AudioEngine {
public:
    using Opener = std::function<std::unique_ptr<AudioEngine>()>;
    // What the backend holds to open the sound later. Opening through a handle whose audio is gone (the
    // game installed another) does nothing.
    class Handle {
    public:
        void open() const;
        bool isOpen() const;

    private:
        friend class DeferredAudio;
        struct State;
        std::weak_ptr<State> m_state;
    };

    explicit DeferredAudio(Opener opener);
    ~DeferredAudio() override;

    Handle handle() const;
    // The real engine once open; null before, or where it could not be opened.
    AudioEngine* engine() const;

    void preloadEffect(const std::string& path) override;
    int playEffect(const std::string& path) override;
    void setEffectVolume(int id, float volume) override;
    void stopAllEffects() override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void setBackgroundMusicVolume(float volume) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void stopBackgroundMusic() override;
    void playLoop(const std::string& path) override;
    void setLoopPitch(float pitch) override;
    void setLoopVolume(float volume) override;
    void pauseLoop() override;
    void resumeLoop() override;
    void stopLoop() override;

private:
    std::shared_ptr<Handle::State> m_state;
};

} // namespace rr
