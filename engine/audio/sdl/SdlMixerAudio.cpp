#include "engine/audio/sdl/SdlMixerAudio.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace rr {
namespace {

constexpr const char* kTag = "audio";
constexpr int kInitialChannels = 16;

bool openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

bool exists(const std::string& path) {
    return !path.empty() && std::filesystem::exists(path);
}

// Probing ALSA without a sound card fills stderr with the library's complaints; when there is plainly
// nothing to open (no card, no sound server, no driver asked for) the probe is skipped.
bool soundOutputLikely() {
    if (SDL_getenv("SDL_AUDIODRIVER") || SDL_getenv("PULSE_SERVER") || exists("/dev/snd")) {
        return true;
    }
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    std::string dir = runtime ? runtime : "";
    return !dir.empty() && (exists(dir + "/pulse/native") || exists(dir + "/pipewire-0"));
}

} // namespace

int SdlMixerAudio::toMixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

std::unique_ptr<SdlMixerAudio> SdlMixerAudio::open() {
    bool likely = soundOutputLikely();
    if (!likely || !openDevice()) {
        Log::info(kTag, "no sound device (%s); using SDL's dummy audio driver",
                  likely ? SDL_GetError() : "none found");
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!openDevice()) {
            Log::error(kTag, "cannot open audio, not even the dummy driver: %s", Mix_GetError());
            return nullptr;
        }
    }
    Mix_Init(MIX_INIT_MP3);
    std::unique_ptr<SdlMixerAudio> audio(new SdlMixerAudio);
    audio->m_channelEffect.assign(static_cast<size_t>(Mix_AllocateChannels(kInitialChannels)), 0);
    return audio;
}

SdlMixerAudio::~SdlMixerAudio() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, chunk] : m_chunks) {
        Mix_FreeChunk(chunk);
    }
    for (auto& [path, music] : m_music) {
        Mix_FreeMusic(music);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixerAudio::chunkFor(const std::string& path) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        Log::error(kTag, "sound file not found [%s]", path.c_str());
        return nullptr;
    }
    if (auto found = m_chunks.find(fullPath); found != m_chunks.end()) {
        return found->second;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(fullPath.c_str());
    if (!chunk) {
        Log::error(kTag, "cannot decode sound [%s]: %s", fullPath.c_str(), Mix_GetError());
        return nullptr;
    }
    m_chunks[fullPath] = chunk;
    return chunk;
}

Mix_Music* SdlMixerAudio::musicFor(const std::string& path) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        Log::error(kTag, "music file not found [%s]", path.c_str());
        return nullptr;
    }
    if (auto found = m_music.find(fullPath); found != m_music.end()) {
        return found->second;
    }
    Mix_Music* music = Mix_LoadMUS(fullPath.c_str());
    if (!music) {
        Log::error(kTag, "cannot decode music [%s]: %s", fullPath.c_str(), Mix_GetError());
        return nullptr;
    }
    m_music[fullPath] = music;
    return music;
}

int SdlMixerAudio::playEffect(const std::string& path) {
    Mix_Chunk* chunk = chunkFor(path);
    if (!chunk) {
        return 0;
    }
    int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0) {
        // Every channel busy: add as many again and retry once.
        m_channelEffect.resize(
            static_cast<size_t>(Mix_AllocateChannels(static_cast<int>(m_channelEffect.size()) * 2)));
        channel = Mix_PlayChannel(-1, chunk, 0);
    }
    if (channel < 0 || static_cast<size_t>(channel) >= m_channelEffect.size()) {
        Log::warning(kTag, "cannot play [%s]: %s", path.c_str(), Mix_GetError());
        return 0;
    }
    // A channel keeps the volume of the effect it played last.
    Mix_Volume(channel, MIX_MAX_VOLUME);
    int id = m_nextEffectId++;
    m_channelEffect[static_cast<size_t>(channel)] = id;
    return id;
}

void SdlMixerAudio::setEffectVolume(int id, float volume) {
    auto found = std::find(m_channelEffect.begin(), m_channelEffect.end(), id);
    if (id != 0 && found != m_channelEffect.end()) {
        int channel = static_cast<int>(found - m_channelEffect.begin());
        if (Mix_Playing(channel)) {
            Mix_Volume(channel, toMixerVolume(volume));
        }
    }
}

void SdlMixerAudio::stopAllEffects() {
    Mix_HaltChannel(-1);
}

void SdlMixerAudio::playBackgroundMusic(const std::string& path, bool loop) {
    Mix_HaltMusic();
    Mix_Music* music = musicFor(path);
    if (music && Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
        Log::warning(kTag, "cannot play music [%s]: %s", path.c_str(), Mix_GetError());
    }
}

void SdlMixerAudio::setBackgroundMusicVolume(float volume) {
    Mix_VolumeMusic(toMixerVolume(volume));
}

void SdlMixerAudio::pauseBackgroundMusic() {
    Mix_PauseMusic();
}

void SdlMixerAudio::resumeBackgroundMusic() {
    Mix_ResumeMusic();
}

void SdlMixerAudio::stopBackgroundMusic() {
    Mix_HaltMusic();
}

std::string SdlMixerAudio::driverName() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

bool SdlMixerAudio::isMusicPlaying() const {
    return Mix_PlayingMusic() != 0;
}

bool SdlMixerAudio::isMusicPaused() const {
    return Mix_PausedMusic() != 0;
}

int SdlMixerAudio::playingEffects() const {
    return Mix_Playing(-1);
}

} // namespace rr
