/*
 * Decodes a sound file through SDL_mixer into interleaved 16-bit samples and derives figures from
 * them: silence at both ends, end peak, loudness, loop seam and share of high frequencies.
 * decodeWithMixer opens the process-wide mixer on first use and fills a Decoded, whose ok flag
 * tells whether the samples are fit for measure. measure needs no mixer, only the samples, rate
 * and channel count.
 */
#include "tools/soundcheck/SoundFigures.h"

#include "tools/common/Loudness.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace toolsound {
namespace {

// 32768 * 10^(-50/20) is about 103.6, rounded up; a peak equal to it still counts as silence.
constexpr int kQuiet = 104; // -50 dBFS of a 16-bit sample

bool openMixer(std::string& error) {
    static int opened = -1;
    if (opened < 0) {
        // The 0 keeps a driver already set in the environment. This must come before the audio
        // subsystem starts, which reads the variable.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        opened =
            SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
        Mix_Init(MIX_INIT_MP3);
        if (!opened) {
            error = Mix_GetError();
        }
    }
    return opened == 1;
}

int peakOf(const Decoded& s, size_t frame) {
    int peak = 0;
    for (int c = 0; c < s.channels; ++c) {
        peak = std::max(peak,
                        std::abs(static_cast<int>(s.samples[frame * static_cast<size_t>(s.channels) + c])));
    }
    return peak;
}

double largestStep(const Decoded& s) {
    double largest = 0;
    const size_t ch = static_cast<size_t>(s.channels);
    // Samples are interleaved, so i - ch is the same channel one frame earlier: in stereo, sample
    // 5 is compared with sample 3.
    for (size_t i = ch; i < s.samples.size(); ++i) {
        largest = std::max(largest, std::fabs(static_cast<double>(s.samples[i]) - s.samples[i - ch]));
    }
    return largest;
}

// Energy above 500 Hz over all energy, the first channel through a Butterworth high-pass.
double highShare(const Decoded& s) {
    // The tangent prewarps the cutoff for the bilinear transform, so the corner falls on 500 Hz at
    // the sound's own rate.
    const double w = std::tan(M_PI * 500.0 / s.rate);
    const double k = 1 / (1 + std::sqrt(2.0) * w + w * w);
    const double b0 = k, b1 = -2 * k, b2 = k;
    const double a1 = 2 * (w * w - 1) * k, a2 = (1 - std::sqrt(2.0) * w + w * w) * k;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, high = 0, all = 0;
    for (size_t i = 0; i < s.frames(); ++i) {
        const double x = s.samples[i * static_cast<size_t>(s.channels)];
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        high += y * y;
        all += x * x;
    }
    return all > 0 ? high / all : 0;
}

} // namespace

Decoded decodeWithMixer(const std::string& path) {
    Decoded out;
    if (!openMixer(out.error)) {
        return out;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // Mix_LoadWAV converts to the opened output format, so rate and channels come from the mixer,
    // not from the file.
    Mix_QuerySpec(&rate, &format, &channels);
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        out.error = Mix_GetError();
        return out;
    }
    out.rate = rate;
    out.channels = channels;
    const auto* first = reinterpret_cast<const int16_t*>(chunk->abuf);
    // alen counts bytes, hence the division; the copy has to be made before the chunk is freed.
    out.samples.assign(first, first + chunk->alen / sizeof(int16_t));
    Mix_FreeChunk(chunk);
    out.ok = format == AUDIO_S16SYS;
    if (!out.ok) {
        out.error = "not 16-bit output";
    }
    return out;
}

SoundFigures measure(const Decoded& s) {
    SoundFigures f;
    f.frames = s.frames();
    if (f.frames == 0) {
        return f;
    }
    const double msPerFrame = 1000.0 / s.rate;
    f.seconds = static_cast<double>(f.frames) / s.rate;
    size_t lead = 0;
    while (lead < f.frames && peakOf(s, lead) <= kQuiet) {
        ++lead;
    }
    size_t trail = 0;
    // Stopping at the lead keeps the two from overlapping: an all-silent sound is all lead, with a
    // trail of 0.
    while (trail < f.frames - lead && peakOf(s, f.frames - 1 - trail) <= kQuiet) {
        ++trail;
    }
    f.leadMs = static_cast<double>(lead) * msPerFrame;
    f.trailMs = static_cast<double>(trail) * msPerFrame;
    int endPeak = 0;
    for (size_t i = f.frames - std::min(f.frames, static_cast<size_t>(s.rate / 1000)); i < f.frames; ++i) {
        endPeak = std::max(endPeak, peakOf(s, i));
    }
    // The floor of 1 keeps log10 from getting zero; full silence reads about -90.3 dBFS.
    f.endPeakDb = 20 * std::log10(std::max(endPeak, 1) / 32768.0);
    std::vector<float> floats(s.samples.size());
    std::transform(s.samples.begin(), s.samples.end(), floats.begin(),
                   [](int16_t v) { return v / 32768.0f; });
    f.loudness = maxMomentaryLoudness(floats.data(), f.frames, s.channels, s.rate);
    double seam = 0;
    const size_t last = (f.frames - 1) * static_cast<size_t>(s.channels);
    for (int c = 0; c < s.channels; ++c) {
        seam = std::max(
            seam, std::fabs(static_cast<double>(s.samples[static_cast<size_t>(c)]) - s.samples[last + c]));
    }
    const double largest = largestStep(s);
    // A seam of 300 against a largest step of 200 gives 1.5; a constant signal has no step and
    // gives 0.
    f.seamStep = largest > 0 ? seam / largest : 0;
    f.highShare = highShare(s);
    return f;
}

} // namespace toolsound
