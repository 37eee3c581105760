#include "engine/render/gl/ScreenshotPng.h"
#include "OffscreenFixture.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace rr::test {
namespace {

// A frame as GL reads it back: bottom row first, with an alpha that the file must not keep.
std::vector<unsigned char> frame(int width, int height) {
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            // Smooth runs and sharp steps, so that the filter's wrap-around and the bands' seams show.
            p[0] = static_cast<unsigned char>(x * 7 + y);
            p[1] = static_cast<unsigned char>((x / 13) % 2 ? 250 : 3);
            p[2] = static_cast<unsigned char>(y * 5);
            p[3] = static_cast<unsigned char>(x);
        }
    }
    return rgba;
}

TEST(ScreenshotPngTest, TheFileHoldsTheFrameTopRowFirstAndOpaqueAtEverySize) {
    TempDirectory dir;
    // One pixel, a few rows, and frames big enough to be deflated in several bands.
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {3, 2}, {960, 540}, {2400, 1080}, {7, 1500}};
    for (auto [width, height] : sizes) {
        std::vector<unsigned char> rgba = frame(width, height);
        std::string path = dir.file("shot.png");
        std::string error;
        ASSERT_TRUE(writeScreenshotPng(path, rgba.data(), width, height, error)) << error;
        EXPECT_FALSE(std::filesystem::exists(path + ".part"));
        Image image;
        ASSERT_TRUE(readPng(path, image)) << width << " x " << height;
        ASSERT_EQ(image.width, width);
        ASSERT_EQ(image.height, height);
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
                Color4B got = image.at(x, y);
                wrong += got.r != p[0] || got.g != p[1] || got.b != p[2] || got.a != 255;
            }
        }
        EXPECT_EQ(wrong, 0) << width << " x " << height;
    }
}

TEST(ScreenshotPngTest, AnUnwritablePlaceIsReportedAndLeavesNothing) {
    TempDirectory dir;
    std::vector<unsigned char> rgba = frame(4, 4);
    std::string path = dir.file("missing/shot.png");
    std::string error;
    EXPECT_FALSE(writeScreenshotPng(path, rgba.data(), 4, 4, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(writeScreenshotPng(dir.file("empty.png"), rgba.data(), 0, 4, error));
    EXPECT_FALSE(std::filesystem::exists(dir.file("empty.png")));
}

} // namespace
} // namespace rr::test
