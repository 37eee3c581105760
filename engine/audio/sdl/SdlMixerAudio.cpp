/*
 * Plays effects, one music stream and one pitched loop through SDL_mixer. The functions are
 * reached through a shared table that open() fills before it touches a device, so every other
 * method relies on open() having succeeded. Effects pass from a file name through the chunk cache
 * to a free channel, and the id handed back finds that channel again for volume changes. The loop
 * takes another path: its reserved channel plays silence, and a callback on SDL's audio thread
 * overwrites that silence with samples from the loop voice. The destructor undoes this in order:
 * stop playback, free the sounds, close the device.
 */
#include "engine/audio/sdl/SdlMixerAudio.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>

#ifndef __EMSCRIPTEN__
#include "engine/base/SharedLibrary.h"
#endif

namespace rr {
namespace {

constexpr const char* kTag = "audio";
constexpr int kInitialChannels = 16;
// The loop voice's channel, kept out of the effects' choice of a free channel.
constexpr int kLoopChannel = 0;
// The silent chunk the loop channel plays forever: long enough that SDL_mixer rarely restarts it.
int16_t g_silence[8192] = {};

// SDL_mixer's effect callback on the loop channel: the channel's own data is silence; the voice replaces it.
void renderLoop(int, void* stream, int bytes, void* voice) {
    // The callback's user pointer is the engine's m_loopVoice. SDL counts in bytes and the voice
    // in frames: with 16-bit stereo, 4096 bytes are 2048 samples, or 1024 frames. playLoop sets
    // the source before registering the callback, so the channel count is known by the time this
    // divides by it.
    auto* resampler = static_cast<LoopResampler*>(voice);
    const size_t frames =
        static_cast<size_t>(bytes) / sizeof(int16_t) / static_cast<size_t>(resampler->channels());
    resampler->render(static_cast<int16_t*>(stream), frames);
}

// The mixer's functions, reached through one table: on the desktop SDL_mixer and the codec libraries
// behind it (MIDI, MOD, Opus, a sound server's client, ...) are opened when sound starts, not when the
// program does; the web build links them.
#define RR_MIXER_FUNCTIONS(X)                                                                                \
    X(OpenAudio)                                                                                             \
    X(Init)                                                                                                  \
    X(AllocateChannels)                                                                                      \
    X(HaltChannel)                                                                                           \
    X(HaltMusic)                                                                                             \
    X(FreeChunk)                                                                                             \
    X(FreeMusic)                                                                                             \
    X(CloseAudio)                                                                                            \
    X(Quit)                                                                                                  \
    X(LoadWAV)                                                                                               \
    X(LoadMUS)                                                                                               \
    X(PlayChannel)                                                                                           \
    X(Volume)                                                                                                \
    X(Playing)                                                                                               \
    X(PlayMusic)                                                                                             \
    X(VolumeMusic)                                                                                           \
    X(PauseMusic)                                                                                            \
    X(ResumeMusic)                                                                                           \
    X(PlayingMusic)                                                                                          \
    X(PausedMusic)                                                                                           \
    X(ReserveChannels)                                                                                       \
    X(RegisterEffect)                                                                                        \
    X(QuerySpec)                                                                                             \
    X(QuickLoad_RAW)                                                                                         \
    X(Pause)                                                                                                 \
    X(Resume)                                                                                                \
    X(Paused)

struct MixerApi {
// decltype takes each pointer's type from the SDL_mixer header, so adding a name to the list is
// enough to declare and bind it with the right signature.
#define RR_MIXER_MEMBER(name) decltype(&Mix_##name) name = nullptr;
    RR_MIXER_FUNCTIONS(RR_MIXER_MEMBER)
#undef RR_MIXER_MEMBER
};

// Its pointers are null until loadMixer succeeds, so nothing may be called through it before that.
MixerApi g_mix;
std::string g_mixerLibrary = "libSDL2_mixer-2.0.so.0";
// Guards the library name and the two flags below, which loadMixer and useLibraryForTesting both
// change.
std::mutex g_mixerMutex;
bool g_mixerTried = false;
bool g_mixerLoaded = false;

// Once per process (until a test names another library); false after the one log line saying why.
bool loadMixer() {
    std::lock_guard<std::mutex> lock(g_mixerMutex);
    if (g_mixerTried) {
        return g_mixerLoaded;
    }
    // Set before the attempt, so a failure is remembered too and later calls return false without
    // another log line.
    g_mixerTried = true;
    // Filled locally first: if a function fails to bind halfway through, g_mix keeps its previous
    // contents.
    MixerApi api;
#ifdef __EMSCRIPTEN__
#define RR_MIXER_LINKED(name) api.name = &Mix_##name;
    RR_MIXER_FUNCTIONS(RR_MIXER_LINKED)
#undef RR_MIXER_LINKED
#else
    SharedLibrary library;
    std::string error;
    bool bound = library.open(g_mixerLibrary, error);
// The entry LoadWAV is looked up as "Mix_LoadWAV". Once one step fails, the && skips the remaining
// lookups, so error still describes the first failure.
#define RR_MIXER_BIND(name) bound = bound && library.bind(api.name, "Mix_" #name, error);
    RR_MIXER_FUNCTIONS(RR_MIXER_BIND)
#undef RR_MIXER_BIND
    if (!bound) {
        Log::error(kTag, "cannot load %s (%s): no sound in this run", g_mixerLibrary.c_str(), error.c_str());
        return false;
    }
#endif
    g_mix = api;
    g_mixerLoaded = true;
    return true;
}

// Opens 44.1 kHz stereo with a buffer of 1024 frames, about 23 ms. On failure the subsystem is
// shut down again, because SDL picks its driver when the subsystem starts and open() retries with
// another one.
bool openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    if (g_mix.OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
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
    // Sound servers put their sockets in the user's runtime directory. Without that variable there
    // is nowhere to look, and the answer is no.
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    std::string dir = runtime ? runtime : "";
    return !dir.empty() && (exists(dir + "/pulse/native") || exists(dir + "/pipewire-0"));
}

} // namespace

// Clamps before scaling to the mixer's range of 0 to 128: 0.5 gives 64, 0.3 gives 38 (from 38.4),
// and 1.7 gives 128.
int SdlMixerAudio::toMixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void SdlMixerAudio::useLibraryForTesting(const std::string& name) {
    std::lock_guard<std::mutex> lock(g_mixerMutex);
    g_mixerLibrary = name;
    // Sound already open keeps the library it has: a loaded library is never unloaded.
    g_mixerTried = false;
    g_mixerLoaded = false;
}

// Returns an engine even on a machine without sound, by falling back to the dummy driver. The
// library must load first, since openDevice already calls through g_mix.
std::unique_ptr<SdlMixerAudio> SdlMixerAudio::open() {
    if (!loadMixer()) {
        return nullptr;
    }
    bool likely = soundOutputLikely();
    // When no output is likely, the short circuit skips the real device and goes straight to the
    // fallback.
    if (!likely || !openDevice()) {
        Log::info(kTag, "no sound device (%s); using SDL's dummy audio driver",
                  likely ? SDL_GetError() : "none found");
        // Override priority is needed so that the hint also wins over a driver named in the
        // environment.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!openDevice()) {
            // Mix_GetError is a macro for SDL_GetError, which is why it can be called without an
            // entry in the function table.
            Log::error(kTag, "cannot open audio, not even the dummy driver: %s", Mix_GetError());
            return nullptr;
        }
    }
    g_mix.Init(MIX_INIT_MP3);
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<SdlMixerAudio> audio(new SdlMixerAudio);
    // One slot per channel the mixer really allocated; 0 means no effect has been started there.
    audio->m_channelEffect.assign(static_cast<size_t>(g_mix.AllocateChannels(kInitialChannels)), 0);
    // Reserves the first channel, number 0, so that PlayChannel(-1) never picks it for an effect.
    g_mix.ReserveChannels(kLoopChannel + 1);
    int rate = 0, channels = 0;
    Uint16 format = 0;
    g_mix.QuerySpec(&rate, &format, &channels);
    // Mix_OpenAudio may change the rate and the channel count, never the sample format it was given.
    audio->m_outputChannels = channels > 0 ? channels : 2;
    // The loop voice writes int16_t samples straight into the mixer's stream, so it needs this
    // exact format. QuickLoad_RAW wraps the buffer without copying it, which is why g_silence has
    // static storage. In any other format m_silence stays null and playLoop does nothing.
    if (format == AUDIO_S16SYS) {
        audio->m_silence = g_mix.QuickLoad_RAW(reinterpret_cast<Uint8*>(g_silence), sizeof g_silence);
    } else {
        Log::warning(kTag, "the mixer's output is not 16-bit (format 0x%x): the loop voice stays silent",
                     format);
    }
    return audio;
}

SdlMixerAudio::~SdlMixerAudio() {
    // Everything is halted before anything is freed. This also ends the loop callback, which would
    // otherwise go on using m_loopVoice after it is destroyed.
    g_mix.HaltChannel(-1);
    g_mix.HaltMusic();
    // m_chunks owns the chunks. m_chunksByName holds the same pointers, so freeing through it as
    // well would free them twice.
    for (auto& [path, chunk] : m_chunks) {
        g_mix.FreeChunk(chunk);
    }
    for (auto& [path, music] : m_music) {
        g_mix.FreeMusic(music);
    }
    if (m_silence) {
        g_mix.FreeChunk(m_silence);
    }
    g_mix.CloseAudio();
    g_mix.Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Looks in two caches: first by the requested name, then by resolved path, and decodes if both
// miss. A new lookup generation may resolve a name to another file, so the names are dropped while
// the decoded chunks stay. Failures are not cached: the next request searches and logs again.
Mix_Chunk* SdlMixerAudio::chunkFor(const std::string& path) {
    const unsigned generation = FileUtils::getInstance()->getLookupGeneration();
    if (generation != m_chunkNamesGeneration) {
        m_chunksByName.clear();
        m_chunkNamesGeneration = generation;
    }
    if (auto known = m_chunksByName.find(path); known != m_chunksByName.end()) {
        return known->second;
    }
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        Log::error(kTag, "sound file not found [%s]", path.c_str());
        return nullptr;
    }
    // Two names that resolve to one file share its chunk; the new name is noted for next time.
    if (auto found = m_chunks.find(fullPath); found != m_chunks.end()) {
        m_chunksByName[path] = found->second;
        return found->second;
    }
    Mix_Chunk* chunk = g_mix.LoadWAV(fullPath.c_str());
    if (!chunk) {
        Log::error(kTag, "cannot decode sound [%s]: %s", fullPath.c_str(), Mix_GetError());
        return nullptr;
    }
    m_chunks[fullPath] = chunk;
    m_chunksByName[path] = chunk;
    return chunk;
}

// Music is cached by resolved path alone, so each call goes through the file lookup even when the
// track is already loaded.
Mix_Music* SdlMixerAudio::musicFor(const std::string& path) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        Log::error(kTag, "music file not found [%s]", path.c_str());
        return nullptr;
    }
    if (auto found = m_music.find(fullPath); found != m_music.end()) {
        return found->second;
    }
    Mix_Music* music = g_mix.LoadMUS(fullPath.c_str());
    if (!music) {
        Log::error(kTag, "cannot decode music [%s]: %s", fullPath.c_str(), Mix_GetError());
        return nullptr;
    }
    m_music[fullPath] = music;
    return music;
}

// Only the cache entry matters here: a later playEffect finds the chunk decoded. chunkFor logs any
// failure.
void SdlMixerAudio::preloadEffect(const std::string& path) {
    chunkFor(path);
}

int SdlMixerAudio::playEffect(const std::string& path) {
    Mix_Chunk* chunk = chunkFor(path);
    if (!chunk) {
        return 0;
    }
    // With 16 channels and one reserved, fifteen effects can sound at once. The sixteenth gets -1
    // here, the channels double to 32, and the second attempt finds a free one.
    int channel = g_mix.PlayChannel(-1, chunk, 0);
    if (channel < 0) {
        // Every channel busy: add as many again and retry once.
        m_channelEffect.resize(
            static_cast<size_t>(g_mix.AllocateChannels(static_cast<int>(m_channelEffect.size()) * 2)));
        channel = g_mix.PlayChannel(-1, chunk, 0);
    }
    // Growing may not have helped, and the channel number is used as an index below, so both are
    // checked.
    if (channel < 0 || static_cast<size_t>(channel) >= m_channelEffect.size()) {
        Log::warning(kTag, "cannot play [%s]: %s", path.c_str(), Mix_GetError());
        return 0;
    }
    // A channel keeps the volume of the effect it played last.
    g_mix.Volume(channel, MIX_MAX_VOLUME);
    // Ids start at 1, which leaves 0 free to mean that nothing was played.
    int id = m_nextEffectId++;
    m_channelEffect[static_cast<size_t>(channel)] = id;
    return id;
}

void SdlMixerAudio::setEffectVolume(int id, float volume) {
    // An id stays in its slot after its effect ends, until another effect takes the channel; hence
    // the Playing check. Id 0 is refused because it would match a channel that has not been used
    // yet.
    auto found = std::find(m_channelEffect.begin(), m_channelEffect.end(), id);
    if (id != 0 && found != m_channelEffect.end()) {
        int channel = static_cast<int>(found - m_channelEffect.begin());
        if (g_mix.Playing(channel)) {
            g_mix.Volume(channel, toMixerVolume(volume));
        }
    }
}

void SdlMixerAudio::stopAllEffects() {
    // Halts channel by channel because HaltChannel(-1) would silence the loop voice as well.
    for (int channel = kLoopChannel + 1; channel < static_cast<int>(m_channelEffect.size()); ++channel) {
        g_mix.HaltChannel(channel);
    }
}

void SdlMixerAudio::playBackgroundMusic(const std::string& path, bool loop) {
    // The old track stops before the new one is looked up, so a missing or undecodable file leaves
    // silence.
    g_mix.HaltMusic();
    Mix_Music* music = musicFor(path);
    // -1 repeats forever and 1 plays the track once.
    if (music && g_mix.PlayMusic(music, loop ? -1 : 1) != 0) {
        Log::warning(kTag, "cannot play music [%s]: %s", path.c_str(), Mix_GetError());
    }
}

void SdlMixerAudio::setBackgroundMusicVolume(float volume) {
    g_mix.VolumeMusic(toMixerVolume(volume));
}

void SdlMixerAudio::pauseBackgroundMusic() {
    g_mix.PauseMusic();
}

void SdlMixerAudio::resumeBackgroundMusic() {
    g_mix.ResumeMusic();
}

void SdlMixerAudio::stopBackgroundMusic() {
    g_mix.HaltMusic();
}

void SdlMixerAudio::playLoop(const std::string& path) {
    Mix_Chunk* chunk = chunkFor(path);
    // Having m_silence also proves that the output is 16-bit, which the cast of the chunk's
    // samples below depends on.
    if (!chunk || !m_silence) {
        return;
    }
    // Asking again for the loop already on the channel leaves it alone, so it does not jump back
    // to its start.
    if (chunk == m_loopChunk && g_mix.Playing(kLoopChannel)) {
        return;
    }
    // Halting takes the mixer's lock, so the effect is not running when the source changes; it also drops
    // the channel's effects, so the voice is registered afresh.
    g_mix.HaltChannel(kLoopChannel);
    m_loopChunk = chunk;
    // The mixer decodes chunks into its output format, so bytes convert to frames by the output
    // layout: 176400 bytes in stereo are 44100 frames.
    m_loopVoice.setSource(reinterpret_cast<const int16_t*>(chunk->abuf),
                          chunk->alen / sizeof(int16_t) / static_cast<size_t>(m_outputChannels),
                          m_outputChannels);
    // The channel stays at full volume because setLoopVolume acts on the voice instead.
    g_mix.Volume(kLoopChannel, MIX_MAX_VOLUME);
    // PlayChannel reports failure as -1 but RegisterEffect as 0. If either fails, the channel is
    // halted and the chunk forgotten, so the next call starts over.
    if (g_mix.PlayChannel(kLoopChannel, m_silence, -1) < 0 ||
        !g_mix.RegisterEffect(kLoopChannel, renderLoop, nullptr, &m_loopVoice)) {
        Log::warning(kTag, "cannot play the loop [%s]: %s", path.c_str(), Mix_GetError());
        g_mix.HaltChannel(kLoopChannel);
        m_loopChunk = nullptr;
    }
}

void SdlMixerAudio::setLoopPitch(float pitch) {
    m_loopVoice.setPitch(pitch);
}

void SdlMixerAudio::setLoopVolume(float volume) {
    m_loopVoice.setVolume(volume);
}

void SdlMixerAudio::pauseLoop() {
    g_mix.Pause(kLoopChannel);
}

void SdlMixerAudio::resumeLoop() {
    g_mix.Resume(kLoopChannel);
}

void SdlMixerAudio::stopLoop() {
    g_mix.HaltChannel(kLoopChannel);
    m_loopChunk = nullptr;
}

bool SdlMixerAudio::isLoopPlaying() const {
    // The mixer still counts a paused channel as playing, so the pause has to be asked about
    // separately.
    return m_loopChunk && g_mix.Playing(kLoopChannel) && !g_mix.Paused(kLoopChannel);
}

std::string SdlMixerAudio::driverName() const {
    // SDL returns null while no audio driver is initialised.
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

bool SdlMixerAudio::isMusicPlaying() const {
    // Paused music still counts as playing here; isMusicPaused tells the two apart.
    return g_mix.PlayingMusic() != 0;
}

bool SdlMixerAudio::isMusicPaused() const {
    return g_mix.PausedMusic() != 0;
}

int SdlMixerAudio::playingEffects() const {
    // -1 asks for the number of playing channels, and the loop's channel is counted among them.
    return g_mix.Playing(-1);
}

} // namespace rr
