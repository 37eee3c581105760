#pragma once

#include <string>

namespace contentgen {

// The loudness the sounds are made at (EBU R128 momentary maximum, LUFS): every effect alike, the low-fuel
// warning softer, the engine loop under them so a coin is heard over it.
constexpr double kEffectLoudness = -20.0;
constexpr double kWarningLoudness = -23.0;
constexpr double kEngineLoudness = -25.0;

// Synthesises the sound effects, the engine loop and the fanfares, each at its loudness, and encodes
// them as MP3 with the lame encoder.
bool writeSounds(const std::string& dir);

} // namespace contentgen
