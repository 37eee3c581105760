#include "engine/audio/recording/RecordingAudio.h"

#include <algorithm>

namespace rr {

int RecordingAudio::playEffect(const std::string& path) {
    m_calls.push_back({"effect", path, 0});
    return m_nextId++;
}

void RecordingAudio::setEffectVolume(int, float volume) {
    m_calls.push_back({"effectVolume", "", volume});
}

void RecordingAudio::stopAllEffects() {
    m_calls.push_back({"stopEffects", "", 0});
}

void RecordingAudio::playBackgroundMusic(const std::string& path, bool loop) {
    m_calls.push_back({"music", path, loop ? 1.0f : 0.0f});
    m_state = MusicState::Playing;
    m_musicPath = path;
    m_loop = loop;
}

void RecordingAudio::setBackgroundMusicVolume(float volume) {
    m_calls.push_back({"musicVolume", "", volume});
}

void RecordingAudio::pauseBackgroundMusic() {
    m_calls.push_back({"pause", "", 0});
    if (m_state == MusicState::Playing) {
        m_state = MusicState::Paused;
    }
}

void RecordingAudio::resumeBackgroundMusic() {
    m_calls.push_back({"resume", "", 0});
    if (m_state == MusicState::Paused) {
        m_state = MusicState::Playing;
    }
}

void RecordingAudio::stopBackgroundMusic() {
    m_calls.push_back({"stop", "", 0});
    m_state = MusicState::Stopped;
}

int RecordingAudio::effectCount(const std::string& path) const {
    return static_cast<int>(std::count_if(
        m_calls.begin(), m_calls.end(), [&](const Call& c) { return c.what == "effect" && c.path == path; }));
}

} // namespace rr
