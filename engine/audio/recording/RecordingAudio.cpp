/*
 * Plays nothing: it logs audio calls through record() and tracks the playing, paused or stopped
 * state of the music and the loop. The log is bounded, so queries such as effectCount() see only
 * the calls still kept.
 */
#include "engine/audio/recording/RecordingAudio.h"

#include <algorithm>

namespace rr {

void RecordingAudio::record(const char* what, const std::string& path, float value) {
    // A full log loses its older half in one go, so the shifting cost is not paid on each call.
    // With a limit of 100, the next call drops 50 and leaves 51.
    if (m_calls.size() >= kMaxCalls) {
        m_calls.erase(m_calls.begin(), m_calls.begin() + static_cast<std::ptrdiff_t>(kMaxCalls / 2));
    }
    std::string_view kept;
    if (!path.empty()) {
        auto found = m_paths.find(path);
        // The view refers to the copy in m_paths, not to the caller's string, which may be gone by
        // the time the log is read. Looking it up first means a known path needs no new entry.
        kept = found != m_paths.end() ? *found : *m_paths.insert(path).first;
    }
    m_calls.push_back({what, kept, value});
}

// Not logged: nothing is heard. The path is kept, so its first play allocates nothing.
void RecordingAudio::preloadEffect(const std::string& path) {
    m_paths.insert(path);
}

int RecordingAudio::playEffect(const std::string& path) {
    record("effect", path, 0);
    return m_nextId++;
}

void RecordingAudio::setEffectVolume(int, float volume) {
    record("effectVolume", {}, volume);
}

void RecordingAudio::stopAllEffects() {
    record("stopEffects", {}, 0);
}

void RecordingAudio::playBackgroundMusic(const std::string& path, bool loop) {
    // The value field carries the loop flag here: 1 for looping, 0 for a single play.
    record("music", path, loop ? 1.0f : 0.0f);
    m_state = MusicState::Playing;
    m_musicPath = path;
    m_loop = loop;
}

void RecordingAudio::setBackgroundMusicVolume(float volume) {
    record("musicVolume", {}, volume);
}

void RecordingAudio::pauseBackgroundMusic() {
    // Logged whatever the state, unlike pauseLoop(); the state itself changes only if music is
    // playing.
    record("pause", {}, 0);
    if (m_state == MusicState::Playing) {
        m_state = MusicState::Paused;
    }
}

void RecordingAudio::resumeBackgroundMusic() {
    record("resume", {}, 0);
    if (m_state == MusicState::Paused) {
        m_state = MusicState::Playing;
    }
}

void RecordingAudio::stopBackgroundMusic() {
    record("stop", {}, 0);
    m_state = MusicState::Stopped;
}

void RecordingAudio::playLoop(const std::string& path) {
    // The same file, playing or paused, is left as it is and adds no log entry; a paused loop
    // needs resumeLoop() to go on.
    if (m_loopState != MusicState::Stopped && m_loopPath == path) {
        return;
    }
    record("loop", path, 0);
    m_loopState = MusicState::Playing;
    m_loopPath = path;
}

void RecordingAudio::setLoopPitch(float pitch) {
    m_loopPitch = pitch;
    // Pitch and volume may change every frame, so they are counted instead of logged and do not
    // push other calls out.
    ++m_loopUpdates;
}

void RecordingAudio::setLoopVolume(float volume) {
    m_loopVolume = volume;
    ++m_loopUpdates;
}

// The loop's pause, resume and stop are logged only when they change something: every stop of all sound
// stops the loop too, and the log of a menu's sound switch stays what it was.
void RecordingAudio::pauseLoop() {
    if (m_loopState == MusicState::Playing) {
        record("loopPause", {}, 0);
        m_loopState = MusicState::Paused;
    }
}

void RecordingAudio::resumeLoop() {
    if (m_loopState == MusicState::Paused) {
        record("loopResume", {}, 0);
        m_loopState = MusicState::Playing;
    }
}

void RecordingAudio::stopLoop() {
    if (m_loopState != MusicState::Stopped) {
        record("loopStop", {}, 0);
        m_loopState = MusicState::Stopped;
    }
}

int RecordingAudio::effectCount(const std::string& path) const {
    return static_cast<int>(std::count_if(
        m_calls.begin(), m_calls.end(), [&](const Call& c) { return c.what == "effect" && c.path == path; }));
}

} // namespace rr
