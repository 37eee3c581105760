#pragma once

#include <cstddef>

namespace toolsound {

// The loudest 400 ms of a sound by EBU R128's momentary loudness (LUFS), measured every 10 ms with 400 ms
// of silence after it, so a sound shorter than the window is measured whole. Integrated loudness would
// gate such short sounds away. -inf for silence or where the meter cannot start.
double maxMomentaryLoudness(const float* interleaved, size_t frames, int channels, int rate);

} // namespace toolsound
