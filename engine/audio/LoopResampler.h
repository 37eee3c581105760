#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace rr {

// Plays a looped block of interleaved 16-bit frames at a changing rate into a mixer's buffer. Linear
// interpolation runs across the loop point, so the seam is as smooth as the sound itself; pitch and gain
// glide across each rendered buffer, so a change never clicks. Pitch and volume are set from the game's
// thread and read on the mixer's; rendering allocates nothing.
class LoopResampler {
public:
    static constexpr float kMinPitch = 0.25f;
    static constexpr float kMaxPitch = 4.0f;

    // The loop to play, from its head. Only while render is not running (the mixer holds its lock or
    // the voice is halted); the frames must outlive the use.
    void setSource(const int16_t* frames, size_t frameCount, int channels);
    bool hasSource() const { return m_source && m_frames > 0; }
    int channels() const { return m_channels; }
    void setPitch(float pitch);
    void setVolume(float volume);
    // Writes frameCount frames of `channels` samples each over `out`: silence without a source.
    void render(int16_t* out, size_t frameCount);
    // The read position in source frames, for tests.
    double position() const { return m_position; }

private:
    const int16_t* m_source = nullptr;
    size_t m_frames = 0;
    int m_channels = 2;
    double m_position = 0;
    float m_pitch = 1;
    float m_gain = 0; // starts silent, so the first buffer fades in
    std::atomic<float> m_targetPitch{1};
    std::atomic<float> m_targetVolume{1};
};

} // namespace rr
