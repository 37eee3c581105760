/*
 * Writes each audio call to a log through record() and follows the music channel as a small state
 * machine. Pause acts only on playing music and resume only on paused music, so a resume after a
 * stop is logged but leaves the channel stopped.
 */
#include "engine/audio/recording/RecordingAudio.h"

#include <algorithm>

namespace rr {

void RecordingAudio::record(const char* what, const std::string& path, float value) {
    // At 1024 entries the oldest 512 go, and the new call becomes number 513. Erasing keeps the
    // vector's capacity, so the push below does not reallocate.
    if (m_calls.size() >= kMaxCalls) {
        m_calls.erase(m_calls.begin(), m_calls.begin() + static_cast<std::ptrdiff_t>(kMaxCalls / 2));
    }
    std::string_view kept;
    if (!path.empty()) {
        auto found = m_paths.find(path);
        // The view points into the string held by the set. An unordered_set does not move its
        // elements when it rehashes, so views in older calls stay valid.
        kept = found != m_paths.end() ? *found : *m_paths.insert(path).first;
    }
    m_calls.push_back({what, kept, value});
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
    record("music", path, loop ? 1.0f : 0.0f);
    m_state = MusicState::Playing;
    m_musicPath = path;
    m_loop = loop;
}

void RecordingAudio::setBackgroundMusicVolume(float volume) {
    record("musicVolume", {}, volume);
}

void RecordingAudio::pauseBackgroundMusic() {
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

int RecordingAudio::effectCount(const std::string& path) const {
    // Counts only what is still in the log; calls dropped by record() or by clear() are missing
    // from the result.
    return static_cast<int>(std::count_if(
        m_calls.begin(), m_calls.end(), [&](const Call& c) { return c.what == "effect" && c.path == path; }));
}

} // namespace rr
