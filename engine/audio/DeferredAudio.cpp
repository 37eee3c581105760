/*
 * Stands in for an audio engine that is opened later. Its state is shared between the
 * DeferredAudio, which owns it, and the handles, which only watch it through a weak pointer. Until
 * open() has produced an engine, music calls are written into that state and effect calls are
 * dropped; open() then replays the music state once, and from there on each call goes straight to
 * the engine.
 */
#include "engine/audio/DeferredAudio.h"

#include <utility>

namespace rr {

struct DeferredAudio::Handle::State {
    enum class Music { Stopped, Playing, Paused };

    Opener opener;
    bool opened = false;
    std::unique_ptr<AudioEngine> engine;
    // The music channel as the game left it before the engine opened.
    Music music = Music::Stopped;
    std::string musicPath;
    bool loop = false;
    bool hasMusicVolume = false;
    float musicVolume = 1.0f;

    void open() {
        if (opened) {
            return;
        }
        // Set before the opener runs, so a failed opening is not tried again. isOpen() therefore
        // means that opening was attempted, not that there is an engine.
        opened = true;
        // Taking the opener out of the state also releases whatever it captured as soon as the
        // call is over.
        engine = std::exchange(opener, nullptr)();
        if (!engine) {
            return;
        }
        // Passed on only if the game set a volume; otherwise the engine keeps its own default. It
        // comes before the music starts, so the first notes already have it.
        if (hasMusicVolume) {
            engine->setBackgroundMusicVolume(musicVolume);
        }
        if (music != Music::Stopped) {
            engine->playBackgroundMusic(musicPath, loop);
            // The interface has no way to start paused, so paused music is started and then
            // paused.
            if (music == Music::Paused) {
                engine->pauseBackgroundMusic();
            }
        }
    }
};

void DeferredAudio::Handle::open() const {
    // The locked pointer keeps the state alive until open() returns, even if the DeferredAudio is
    // destroyed meanwhile.
    if (auto state = m_state.lock()) {
        state->open();
    }
}

bool DeferredAudio::Handle::isOpen() const {
    auto state = m_state.lock();
    return state && state->opened;
}

DeferredAudio::DeferredAudio(Opener opener) : m_state(std::make_shared<Handle::State>()) {
    m_state->opener = std::move(opener);
}

DeferredAudio::~DeferredAudio() = default;

DeferredAudio::Handle DeferredAudio::handle() const {
    Handle handle;
    handle.m_state = m_state;
    return handle;
}

AudioEngine* DeferredAudio::engine() const {
    return m_state->engine.get();
}

int DeferredAudio::playEffect(const std::string& path) {
    // 0 is the interface's answer for an effect that could not be played.
    return m_state->engine ? m_state->engine->playEffect(path) : 0;
}

void DeferredAudio::setEffectVolume(int id, float volume) {
    if (m_state->engine) {
        m_state->engine->setEffectVolume(id, volume);
    }
}

void DeferredAudio::stopAllEffects() {
    if (m_state->engine) {
        m_state->engine->stopAllEffects();
    }
}

void DeferredAudio::playBackgroundMusic(const std::string& path, bool loop) {
    if (m_state->engine) {
        m_state->engine->playBackgroundMusic(path, loop);
        return;
    }
    m_state->music = Handle::State::Music::Playing;
    m_state->musicPath = path;
    m_state->loop = loop;
}

void DeferredAudio::setBackgroundMusicVolume(float volume) {
    if (m_state->engine) {
        m_state->engine->setBackgroundMusicVolume(volume);
        return;
    }
    m_state->hasMusicVolume = true;
    m_state->musicVolume = volume;
}

void DeferredAudio::pauseBackgroundMusic() {
    if (m_state->engine) {
        m_state->engine->pauseBackgroundMusic();
    } else if (m_state->music == Handle::State::Music::Playing) {
        m_state->music = Handle::State::Music::Paused;
    }
}

void DeferredAudio::resumeBackgroundMusic() {
    if (m_state->engine) {
        m_state->engine->resumeBackgroundMusic();
    } else if (m_state->music == Handle::State::Music::Paused) {
        m_state->music = Handle::State::Music::Playing;
    }
}

void DeferredAudio::stopBackgroundMusic() {
    if (m_state->engine) {
        m_state->engine->stopBackgroundMusic();
    } else {
        m_state->music = Handle::State::Music::Stopped;
    }
}

} // namespace rr
