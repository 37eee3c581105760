#pragma once

#include "engine/audio/AudioEngine.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace rr {

// The headless backend: plays nothing, remembers the latest calls and the music channel's state, so
// tests can read what a player would have heard. A run of hours keeps at most kMaxCalls calls: when
// full, the older half is forgotten. Recording a call allocates nothing once its path has been seen:
// the log's room is taken up front and each path is kept once, the calls pointing at it.
class RecordingAudio : public AudioEngine {
public:
    struct Call {
        std::string_view what; // "effect", "effectVolume", "stopEffects", "music", "musicVolume", "pause",
                               // "resume", "stop", "loop", "loopPause", "loopResume", "loopStop"
        std::string_view path; // valid while this engine lives
        float value = 0;
        bool operator==(const Call&) const = default;
    };
    enum class MusicState { Stopped, Playing, Paused };
    static constexpr size_t kMaxCalls = 1024;

    RecordingAudio() { m_calls.reserve(kMaxCalls); }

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

    const std::vector<Call>& calls() const { return m_calls; }
    void clear() { m_calls.clear(); }
    MusicState musicState() const { return m_state; }
    const std::string& musicPath() const { return m_musicPath; }
    bool musicLooping() const { return m_loop; }
    int effectCount(const std::string& path) const;
    // The loop voice as a player would hear it now. Pitch and volume are set every frame, so they are kept
    // as values rather than calls (the call log would hold nothing else); loopUpdates counts the settings.
    MusicState loopState() const { return m_loopState; }
    const std::string& loopPath() const { return m_loopPath; }
    float loopPitch() const { return m_loopPitch; }
    float loopVolume() const { return m_loopVolume; }
    long loopUpdates() const { return m_loopUpdates; }

private:
    void record(const char* what, const std::string& path, float value);

    std::vector<Call> m_calls;
    std::unordered_set<std::string> m_paths;
    MusicState m_state = MusicState::Stopped;
    std::string m_musicPath;
    bool m_loop = false;
    int m_nextId = 1;
    MusicState m_loopState = MusicState::Stopped;
    std::string m_loopPath;
    float m_loopPitch = 1;
    float m_loopVolume = 1;
    long m_loopUpdates = 0;
};

} // namespace rr
