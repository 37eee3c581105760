#pragma once

#include "engine/audio/AudioEngine.h"
#include "engine/audio/LoopResampler.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace rr {

// Sound through SDL_mixer: every effect on a free mixer channel (more channels are added when all are
// busy), one music stream that loops or plays once, and the loop voice on a channel of its own, where a
// mixer effect replaces the channel's silence with the loop resampled at its pitch. Decoded sounds are kept
// by path. Where no sound device opens, SDL's dummy driver takes its place, so the same code runs silently.
class SdlMixerAudio : public AudioEngine {
public:
    // Null (with a log line) when the mixer library is missing or even the dummy driver cannot be opened.
    static std::unique_ptr<SdlMixerAudio> open();
    // Desktop: the mixer library that open() loads from now on (a missing one in tests).
    static void useLibraryForTesting(const std::string& name);
    ~SdlMixerAudio() override;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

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

    // The SDL audio driver in use ("dummy" after the fallback).
    std::string driverName() const;
    bool isMusicPlaying() const;
    bool isMusicPaused() const;
    // Channels playing right now.
    int playingEffects() const;
    bool isLoopPlaying() const;
    // The loop's read position in frames of its file, for tests.
    double loopPosition() const { return m_loopVoice.position(); }

    static int toMixerVolume(float volume);

private:
    SdlMixerAudio() = default;
    Mix_Chunk* chunkFor(const std::string& path);
    Mix_Music* musicFor(const std::string& path);

    std::unordered_map<std::string, Mix_Chunk*> m_chunks; // by resolved path: each file decoded once
    // By the name the game asks for, so playing a known effect builds no path; valid for one generation
    // of the file lookup.
    std::unordered_map<std::string, Mix_Chunk*> m_chunksByName;
    unsigned m_chunkNamesGeneration = 0;
    std::unordered_map<std::string, Mix_Music*> m_music;
    std::vector<int> m_channelEffect; // effect id last started on each channel
    int m_nextEffectId = 1;
    // The loop voice: its channel plays this silent chunk forever and the effect writes the loop over it.
    Mix_Chunk* m_silence = nullptr;
    Mix_Chunk* m_loopChunk = nullptr;
    int m_outputChannels = 2;
    LoopResampler m_loopVoice;
};

} // namespace rr
