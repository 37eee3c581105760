/*
 * Feeds a sound to libebur128 in 10 ms steps, then silence, and keeps the highest momentary
 * reading.
 */
#include "tools/common/Loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace toolsound {

double maxMomentaryLoudness(const float* interleaved, size_t frames, int channels, int rate) {
    const double none = -std::numeric_limits<double>::infinity();
    ebur128_state* meter =
        ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate), EBUR128_MODE_M);
    if (!meter) {
        return none;
    }
    // At 48000 Hz a hop is 480 frames and the tail 19200. The rate must be at least 100, since a
    // hop of 0 would never advance the loop.
    const size_t hop = static_cast<size_t>(rate / 100);
    const size_t tail = static_cast<size_t>(rate * 4 / 10);
    const std::vector<float> silence(hop * static_cast<size_t>(channels), 0.0f);
    double loudest = none;
    for (size_t at = 0; at < frames + tail; at += hop) {
        // The last real chunk may be short: at 48000 Hz, 1000 frames go in as 480, 480 and 40,
        // then whole hops of silence.
        const size_t real = at < frames ? std::min(hop, frames - at) : 0;
        const float* chunk = real ? interleaved + at * static_cast<size_t>(channels) : silence.data();
        ebur128_add_frames_float(meter, chunk, real ? real : hop);
        double now = none;
        if (ebur128_loudness_momentary(meter, &now) == EBUR128_SUCCESS && std::isfinite(now)) {
            loudest = std::max(loudest, now);
        }
    }
    ebur128_destroy(&meter);
    return loudest;
}

} // namespace toolsound
