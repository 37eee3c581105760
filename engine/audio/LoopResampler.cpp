/*
 * Reads a looped block at a fractional position and blends neighbouring frames to change its
 * pitch. The setters only store atomic targets; render() picks them up once per buffer and glides
 * from the values the last buffer ended on. The position stays within the source length between
 * frames.
 */
#include "engine/audio/LoopResampler.h"

#include <algorithm>
#include <cmath>

namespace rr {

void LoopResampler::setSource(const int16_t* frames, size_t frameCount, int channels) {
    m_source = frames;
    m_frames = frameCount;
    m_channels = std::max(1, channels);
    m_position = 0;
    // Gain restarts at zero so the new source fades in, while pitch jumps to its target so it does
    // not slide in from the old one.
    m_gain = 0;
    m_pitch = m_targetPitch.load(std::memory_order_relaxed);
}

void LoopResampler::setPitch(float pitch) {
    // NaN compares false with both bounds and would slip through the clamp, so non-finite values
    // are replaced first.
    m_targetPitch.store(std::clamp(std::isfinite(pitch) ? pitch : 1.0f, kMinPitch, kMaxPitch),
                        std::memory_order_relaxed);
}

void LoopResampler::setVolume(float volume) {
    m_targetVolume.store(std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f),
                         std::memory_order_relaxed);
}

void LoopResampler::render(int16_t* out, size_t frameCount) {
    const size_t channels = static_cast<size_t>(m_channels);
    if (!hasSource() || frameCount == 0) {
        std::fill(out, out + frameCount * channels, int16_t{0});
        return;
    }
    const float pitchTo = m_targetPitch.load(std::memory_order_relaxed);
    const float gainTo = m_targetVolume.load(std::memory_order_relaxed);
    const double pitchStep = (pitchTo - m_pitch) / static_cast<double>(frameCount);
    // Going from gain 0 to 1 over 4 frames gives steps of 0.25, heard as 0, 0.25, 0.5 and 0.75;
    // the next buffer begins at 1.
    const double gainStep = (gainTo - m_gain) / static_cast<double>(frameCount);
    const double length = static_cast<double>(m_frames);
    double pitch = m_pitch;
    double gain = m_gain;
    for (size_t f = 0; f < frameCount; ++f) {
        const auto i0 = static_cast<size_t>(m_position);
        const size_t i1 = i0 + 1 < m_frames ? i0 + 1 : 0; // the head follows the tail: the loop's seam
        const double frac = m_position - static_cast<double>(i0);
        for (size_t c = 0; c < channels; ++c) {
            const double a = m_source[i0 * channels + c];
            const double b = m_source[i1 * channels + c];
            const double v = (a + (b - a) * frac) * gain;
            out[f * channels + c] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
        }
        pitch += pitchStep;
        gain += gainStep;
        m_position += pitch;
        // One step can pass a very short loop more than once: with length 3, position 2.5 plus
        // pitch 4 is 6.5, which wraps to 0.5.
        while (m_position >= length) {
            m_position -= length;
        }
    }
    // Storing the exact targets keeps rounding in the steps from building up across buffers.
    m_pitch = pitchTo;
    m_gain = gainTo;
}

} // namespace rr
