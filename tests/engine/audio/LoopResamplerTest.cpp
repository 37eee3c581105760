// The loop voice's resampler: rate by pitch, a smooth seam, glides instead of jumps.
#include "engine/audio/LoopResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// One period of a sine, mono, `frames` long: a loop whose seam is as smooth as its inside.
std::vector<int16_t> sineLoop(size_t frames) {
    std::vector<int16_t> s(frames);
    for (size_t i = 0; i < frames; ++i) {
        s[i] =
            static_cast<int16_t>(std::lround(20000 * std::sin(2 * M_PI * static_cast<double>(i) / frames)));
    }
    return s;
}

int largestStep(const std::vector<int16_t>& s) {
    int largest = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        largest = std::max(largest, std::abs(s[i] - s[i - 1]));
    }
    return largest;
}

TEST(LoopResamplerTest, PitchSetsTheRateAndTheSeamIsSmooth) {
    const std::vector<int16_t> loop = sineLoop(441);
    for (const float pitch : {0.5f, 1.0f, 1.5f, 2.8284f}) {
        rr::LoopResampler voice;
        voice.setPitch(pitch);
        voice.setVolume(1);
        voice.setSource(loop.data(), loop.size(), 1);
        std::vector<int16_t> out(4096);
        voice.render(out.data(), 512); // the fade-in buffer
        voice.render(out.data(), out.size());
        EXPECT_NEAR(voice.position(), std::fmod(pitch * (512.0 + 4096.0), 441.0), 1e-6) << pitch;
        // Many times round the loop, no step bigger than the sine's own at that rate.
        const double sineStep = 20000 * 2 * M_PI * pitch / 441;
        EXPECT_LE(largestStep(out), sineStep * 1.01 + 1) << pitch;
    }
}

TEST(LoopResamplerTest, VolumeAndPitchGlideAcrossABuffer) {
    const std::vector<int16_t> loop(1000, 10000);
    rr::LoopResampler voice;
    voice.setVolume(1);
    voice.setSource(loop.data(), loop.size(), 1);
    std::vector<int16_t> out(256);
    voice.render(out.data(), out.size());
    EXPECT_LT(out.front(), 100) << "starts silent";
    EXPECT_GT(out.back(), 9800) << "up by the buffer's end";
    EXPECT_LE(largestStep(out), 10000 / 256 + 2) << "a ramp, not a jump";
    voice.setVolume(0);
    voice.render(out.data(), out.size());
    EXPECT_LE(largestStep(out), 10000 / 256 + 2);
    EXPECT_LT(std::abs(out.back()), 100);
    voice.render(out.data(), out.size());
    EXPECT_EQ(largestStep(out), 0);
    EXPECT_EQ(out.front(), 0);
}

TEST(LoopResamplerTest, WithoutASourceItWritesSilence) {
    rr::LoopResampler voice;
    std::vector<int16_t> out(64, 123);
    voice.render(out.data(), 32); // two channels by default
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 64);
    voice.setPitch(NAN);
    voice.setVolume(INFINITY);
}

} // namespace
