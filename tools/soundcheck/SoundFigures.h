#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace toolsound {

// A sound as the game hears it: decoded by SDL_mixer (libmpg123 for MP3) in the game's output format,
// 44.1 kHz, 16-bit, stereo.
struct Decoded {
    bool ok = false;
    std::string error;
    int rate = 44100;
    int channels = 2;
    std::vector<int16_t> samples; // interleaved
    size_t frames() const { return samples.size() / static_cast<size_t>(channels); }
};

struct SoundFigures {
    size_t frames = 0;
    double seconds = 0;
    double leadMs = 0;    // silence (under -50 dBFS) before the sound starts
    double trailMs = 0;   // and after it ends
    double endPeakDb = 0; // the loudest sample of the last 1 ms, dBFS: a click when high
    double loudness = 0;  // EBU R128 momentary maximum, LUFS
    // As a loop: the step from the last frame to the first against the largest step inside the sound
    // (a ratio: above 1 the seam is the sharpest edge there is).
    double seamStep = 0;
    // The share of the energy above 500 Hz (a 2nd-order high-pass), what a phone's speaker still plays.
    double highShare = 0;
};

// Opens SDL_mixer on the dummy driver once per process, as the game opens it.
Decoded decodeWithMixer(const std::string& path);
SoundFigures measure(const Decoded& sound);

} // namespace toolsound
