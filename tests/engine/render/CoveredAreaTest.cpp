// The fill a frame asks of the GPU, as the render queue counts it: every quad's and strip's area inside
// the visible area, in screens (headless renderer, which counts through the same queue as GL).
#include "engine/render/null/NullRenderer.h"
#include "support/TestQuads.h"

#include <gtest/gtest.h>

#include <vector>

using namespace rr;

namespace {

constexpr Rect kView(0, 0, 960, 540);

using test::quadOf;
using test::rectQuad;

// One frame of the given quads, plus strips drawn by a custom command; its fill in screens.
double fillOf(const std::vector<Quad>& quads, const std::vector<Vec2>& strip = {},
              const AffineTransform& stripTransform = AffineTransform::identity(), bool counting = true) {
    NullRenderer renderer;
    renderer.setCountsFill(counting);
    RefPtr<Texture> texture = Texture::create("a.png", 64, 64);
    renderer.setView(kView);
    renderer.beginFrame();
    for (const Quad& quad : quads) {
        renderer.submitQuad(texture.get(), quad, 0, BlendMode::Alpha);
    }
    CustomCommand command;
    command.transform = stripTransform;
    command.callback = [&](const AffineTransform& transform) {
        TexturedPositionShader* shader = renderer.texturedPositionShader();
        shader->use(transform);
        std::vector<Vec2> texCoords(strip.size());
        shader->drawTriangleStrip(strip.data(), texCoords.data(), static_cast<int>(strip.size()));
    };
    if (!strip.empty()) {
        renderer.addCommand(&command);
    }
    renderer.endFrame();
    return renderer.coveredScreens();
}

TEST(CoveredAreaTest, QuadsCountWhatTheyCoverOnScreen) {
    const struct {
        const char* what;
        std::vector<Quad> quads;
        double screens;
    } cases[] = {
        {"nothing", {}, 0},
        {"a full-screen background", {rectQuad(0, 0, 960, 540)}, 1},
        {"a background larger than the screen", {rectQuad(-100, -50, 1200, 700)}, 1},
        {"two full-screen layers", {rectQuad(0, 0, 960, 540), rectQuad(0, 0, 960, 540)}, 2},
        {"a quad wholly off screen", {rectQuad(1000, 0, 200, 200)}, 0},
        {"a quad half over the right edge", {rectQuad(720, 0, 480, 540)}, 0.25},
        {"a quad over a corner", {rectQuad(-240, -135, 480, 270)}, 0.0625},
        // A square turned 45 degrees with its corners on the screen's edge midpoints: half the screen.
        {"a turned quad", {quadOf({480, 0}, {960, 270}, {0, 270}, {480, 540})}, 0.5},
        // The same square mirrored (corners the other way round) covers the same.
        {"a mirrored quad", {quadOf({960, 270}, {480, 0}, {480, 540}, {0, 270})}, 0.5},
        // A diamond reaching past every edge: the screen less four corner triangles of 105 x 75.6.
        {"a turned quad cut by every edge",
         {quadOf({480, -270}, {1230, 270}, {-270, 270}, {480, 810})},
         1 - 4 * (0.5 * 105 * 75.6) / (960.0 * 540)},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(fillOf(c.quads), c.screens, 1e-6) << c.what;
    }
}

TEST(CoveredAreaTest, StripsCountTheirTrianglesWhereTheTransformPutsThem) {
    // A strip of two triangles over the unit square, scaled and moved by the command's transform.
    const std::vector<Vec2> unit = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    const struct {
        const char* what;
        AffineTransform transform;
        double screens;
    } cases[] = {
        {"the lower half of the screen", {960, 0, 0, 270, 0, 0}, 0.5},
        {"a band reaching below the screen", {960, 0, 0, 540, 0, -270}, 0.5},
        {"off screen to the left", {960, 0, 0, 540, -2000, 0}, 0},
        {"a tenth of the width", {96, 0, 0, 540, 480, 0}, 0.1},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(fillOf({}, unit, c.transform), c.screens, 1e-6) << c.what;
    }
    EXPECT_NEAR(fillOf({rectQuad(0, 0, 960, 540)}, unit, {960, 0, 0, 270, 0, 0}), 1.5, 1e-6)
        << "quads and strips add up";
    EXPECT_EQ(fillOf({rectQuad(0, 0, 960, 540)}, unit, {960, 0, 0, 270, 0, 0}, false), 0)
        << "nothing is counted until counting is turned on";
}

} // namespace
