#include "engine/render/VisibleTexels.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace rr::test {
namespace {

using Rect = VisibleTexels::Rect;
constexpr int kCell = VisibleTexels::kCell;

// A picture of `width` x `height` texels whose alpha is `shows(x, y) ? 255 : 0`.
std::shared_ptr<const VisibleTexels> picture(int width, int height,
                                             const std::function<bool(int, int)>& shows) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] = shows(x, y) ? 255 : 0;
        }
    }
    return VisibleTexels::fromRgba(pixels.data(), width, height, width * 4);
}

struct PartsCase {
    const char* name;
    int width, height;
    std::function<bool(int, int)> shows;
    Rect area;
    int capacity;
    std::vector<Rect> expected; // empty with `whole` for "draw it as it is"
    bool whole;
};

class VisibleTexelsTest : public ::testing::TestWithParam<PartsCase> {};

TEST_P(VisibleTexelsTest, GivesThePartsThatShow) {
    const PartsCase& c = GetParam();
    auto map = picture(c.width, c.height, c.shows);
    ASSERT_NE(map, nullptr);
    std::vector<Rect> parts(static_cast<size_t>(c.capacity));
    const int count = map->visibleParts(c.area, parts.data(), c.capacity);
    if (c.whole) {
        EXPECT_EQ(count, -1);
        return;
    }
    ASSERT_EQ(count, static_cast<int>(c.expected.size()));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(parts[i], c.expected[i]) << "part " << i << ": " << parts[i].x0 << "," << parts[i].y0 << " "
                                           << parts[i].x1 << "," << parts[i].y1;
    }
}

// An arch over 4 x 4 cells: a bar across the top cells, a leg down each side, each half a cell thick (so
// that filtering's reach stays inside their cells).
bool arch(int x, int y) {
    return y < kCell / 2 || x < kCell / 2 || x >= 4 * kCell - kCell / 2;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, VisibleTexelsTest,
    ::testing::Values(
        PartsCase{"Solid", 64, 64, [](int, int) { return true; }, {0, 0, 64, 64}, 8, {}, true},
        PartsCase{"Clear", 64, 64, [](int, int) { return false; }, {0, 0, 64, 64}, 8, {}, false},
        // The legs' rows repeat, so they merge downwards: the bar and two legs.
        PartsCase{"Arch",
                  64,
                  64,
                  arch,
                  {0, 0, 64, 64},
                  8,
                  {{0, 0, 64, 16}, {0, 16, 16, 64}, {48, 16, 64, 64}},
                  false},
        // Parts are cut to the area asked for, not to whole cells.
        PartsCase{"ArchCut",
                  64,
                  64,
                  arch,
                  {4, 6, 60, 58},
                  8,
                  {{4, 6, 60, 16}, {4, 16, 16, 58}, {48, 16, 60, 58}},
                  false},
        // A texel at a cell's last column shows in the next cell too: linear filtering reaches it.
        PartsCase{"ReachOfFiltering",
                  64,
                  16,
                  [](int x, int) { return x == 15; },
                  {0, 0, 64, 16},
                  8,
                  {{0, 0, 32, 16}},
                  false},
        PartsCase{"TooManyParts", 64, 64, arch, {0, 0, 64, 64}, 2, {}, true},
        PartsCase{"OutsideThePicture", 64, 64, arch, {0, 0, 65, 64}, 8, {}, true},
        PartsCase{"EmptyArea", 64, 64, arch, {10, 10, 10, 20}, 8, {}, true}),
    [](const ::testing::TestParamInfo<PartsCase>& info) { return std::string(info.param.name); });

TEST(VisibleTexelsBuild, RefusesRowsShorterThanThePicture) {
    std::vector<uint8_t> pixels(16 * 16 * 4, 255);
    EXPECT_EQ(VisibleTexels::fromRgba(pixels.data(), 16, 16, 16 * 3), nullptr);
    EXPECT_EQ(VisibleTexels::fromRgba(nullptr, 16, 16, 64), nullptr);
    EXPECT_NE(VisibleTexels::fromRgba(pixels.data(), 16, 16, 64), nullptr);
}

} // namespace
} // namespace rr::test
