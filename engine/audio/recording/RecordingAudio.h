#pragma once

#include "engine/audio/AudioEngine.h"

#include <string>
#include <vector>

namespace rr {

// The headless backend: plays nothing, remembers the latest calls and the music channel's state, so
// tests can read what a player would have heard. A run of hours keeps at most kMaxCalls calls: when
// full, the older half is forgotten.
class RecordingAudio : public AudioEngine {
public:
    struct Call {
        std::string what; // "effect", "effectVolume", "stopEffects", "music", "musicVolume", "pause",
                          // "resume", "stop"
        std::string path;
        float value = 0;
        bool operator==(const Call&) const = default;
    };
    enum class MusicState { Stopped, Playing, Paused };
    static constexpr size_t kMaxCalls = 1024;

    int playEffect(const std::string& path) override;
    void setEffectVolume(int id, float volume) override;
    void stopAllEffects() override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void setBackgroundMusicVolume(float volume) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void stopBackgroundMusic() override;

    const std::vector<Call>& calls() const { return m_calls; }
    void clear() { m_calls.clear(); }
    MusicState musicState() const { return m_state; }
    const std::string& musicPath() const { return m_musicPath; }
    bool musicLooping() const { return m_loop; }
    int effectCount(const std::string& path) const;

private:
    void record(const char* what, const std::string& path, float value);

    std::vector<Call> m_calls;
    MusicState m_state = MusicState::Stopped;
    std::string m_musicPath;
    bool m_loop = false;
    int m_nextId = 1;
};

} // namespace rr
