/*
 * Forwards sound calls to a real engine once one exists, and until then writes down what they
 * would have left behind. The state sits in one shared block: DeferredAudio owns it and each
 * Handle only watches it through a weak pointer. Handle::open() runs the opener and replays the
 * music and loop state into the new engine; from then on the calls go straight through and the
 * stored fields are no longer updated. The block has no lock, so opening must not overlap with
 * other calls on the same audio.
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
    // The loop voice likewise.
    Music loopState = Music::Stopped;
    std::string loopPath;
    float loopPitch = 1.0f;
    float loopVolume = 1.0f;

    // Runs the opener at most once. The flag is set before the opener is called, so a nested or
    // later call returns at once, even when the first attempt gave no engine.
    void open() {
        if (opened) {
            return;
        }
        opened = true;
        // The exchange empties the stored opener, so whatever it captured is released after this
        // call instead of living as long as the state.
        engine = std::exchange(opener, nullptr)();
        if (!engine) {
            return;
        }
        // The volume goes in before the music starts, so the first sound is already at the level
        // asked for. If none was set, the engine keeps its own default.
        if (hasMusicVolume) {
            engine->setBackgroundMusicVolume(musicVolume);
        }
        if (music != Music::Stopped) {
            engine->playBackgroundMusic(musicPath, loop);
            // Paused music is started and then paused, so that a later resume has something on the
            // channel to continue.
            if (music == Music::Paused) {
                engine->pauseBackgroundMusic();
            }
        }
        // Pitch and volume are handed over even when no loop is waiting, because once the engine
        // is open a later playLoop passes on only the path.
        engine->setLoopPitch(loopPitch);
        engine->setLoopVolume(loopVolume);
        if (loopState != Music::Stopped) {
            engine->playLoop(loopPath);
            if (loopState == Music::Paused) {
                engine->pauseLoop();
            }
        }
    }
};

void DeferredAudio::Handle::open() const {
    // Locking keeps the state alive while the opener runs, even if the DeferredAudio is destroyed
    // meanwhile.
    if (auto state = m_state.lock()) {
        state->open();
    }
}

bool DeferredAudio::Handle::isOpen() const {
    auto state = m_state.lock();
    // True once opening has been tried, also when the opener returned null; engine() tells the two
    // cases apart.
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

void DeferredAudio::preloadEffect(const std::string& path) {
    if (m_state->engine) {
        m_state->engine->preloadEffect(path);
    }
}

int DeferredAudio::playEffect(const std::string& path) {
    // Before opening the effect is dropped, not queued, and the caller gets 0, the id for an
    // effect that could not be played.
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
    // A new request replaces the earlier one and clears a pause, so only the last music asked for
    // is started on opening.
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
        // Only playing music can become paused; after a stop, a pause followed by a resume leaves
        // the channel stopped.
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

void DeferredAudio::playLoop(const std::string& path) {
    if (m_state->engine) {
        m_state->engine->playLoop(path);
    } else if (m_state->loopState == Handle::State::Music::Stopped || m_state->loopPath != path) {
        // Reached only for a stopped loop or a different path. Asking again for a loop held paused
        // leaves it paused, as the interface requires.
        m_state->loopState = Handle::State::Music::Playing;
        m_state->loopPath = path;
    }
}

void DeferredAudio::setLoopPitch(float pitch) {
    if (m_state->engine) {
        m_state->engine->setLoopPitch(pitch);
    } else {
        m_state->loopPitch = pitch;
    }
}

void DeferredAudio::setLoopVolume(float volume) {
    if (m_state->engine) {
        m_state->engine->setLoopVolume(volume);
    } else {
        m_state->loopVolume = volume;
    }
}

void DeferredAudio::pauseLoop() {
    if (m_state->engine) {
        m_state->engine->pauseLoop();
    } else if (m_state->loopState == Handle::State::Music::Playing) {
        m_state->loopState = Handle::State::Music::Paused;
    }
}

void DeferredAudio::resumeLoop() {
    if (m_state->engine) {
        m_state->engine->resumeLoop();
    } else if (m_state->loopState == Handle::State::Music::Paused) {
        m_state->loopState = Handle::State::Music::Playing;
    }
}

void DeferredAudio::stopLoop() {
    if (m_state->engine) {
        m_state->engine->stopLoop();
    } else {
        m_state->loopState = Handle::State::Music::Stopped;
    }
}

} // namespace rr
