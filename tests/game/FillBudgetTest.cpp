#include "engine/render/null/NullRenderer.h"
#include "game/RunStarter.h"
#include "support/GameFixture.h"
#include "support/TestQuads.h"

#include <algorithm>

using namespace rr;

// The fill a driving frame asks for is exact and repeats from run to run, like its draw calls: the
// background, the terrain, the car and the controls together stay within two screens' worth of pixels.
class FillBudgetTest : public test::GameFixture {};

TEST_F(FillBudgetTest, DrivingFrameFillsAtMostTwoScreens) {
    m_renderer.setCountsFill(true);
    startRun(1, 1);
    frames(1);
    ASSERT_TRUE(press("Panel_Menu/Button_Gas"));
    double least = 1e9, most = 0;
    for (int i = 0; i < 600; ++i) {
        frames(1);
        least = std::min(least, m_renderer.coveredScreens());
        most = std::max(most, m_renderer.coveredScreens());
    }
    release("Panel_Menu/Button_Gas");
    // At least the background and the ground: a frame that counts less has lost its layers.
    EXPECT_GE(least, 1.0);
    EXPECT_LE(most, 2.0);
}

namespace {

// The render queue's side of the ground hiding the background: what an opaque band paints over later in
// the frame is not drawn before it.
constexpr Rect kView(0, 0, 960, 540);

using test::quadOf;
using test::rectQuad;

TEST(OccluderTest, WhatAnOccluderHidesIsNotDrawnBeforeIt) {
    // The lower third of the screen is painted over by something opaque from the middle of the frame on.
    const Rect band(0, -10, 960, 190);
    const struct {
        const char* what;
        Quad quad;
        bool afterTheBand;
        double screens;
    } cases[] = {
        {"a background behind it is cut to what shows above", rectQuad(0, 0, 960, 540), false, 2.0 / 3},
        {"a sprite wholly behind it is dropped", rectQuad(100, 20, 50, 50), false, 0},
        {"a sprite reaching above it keeps its upper part", rectQuad(0, 90, 96, 180), false, 0.1 * 90 / 540},
        {"a sprite drawn over it is left whole", rectQuad(0, 0, 960, 540), true, 1},
        {"a turned quad is left whole", quadOf({480, 0}, {960, 270}, {0, 270}, {480, 540}), false, 0.5},
        {"a quad wider than the screen counts only its part on screen", rectQuad(-100, 0, 1200, 100), false,
         0},
    };
    for (const auto& c : cases) {
        NullRenderer renderer;
        renderer.setCountsFill(true);
        RefPtr<Texture> texture = Texture::create("a.png", 64, 64);
        renderer.setView(kView);
        renderer.beginFrame();
        if (!c.afterTheBand) {
            renderer.submitQuad(texture.get(), c.quad, 0, BlendMode::Alpha);
        }
        renderer.addOccluder(band, 0);
        if (c.afterTheBand) {
            renderer.submitQuad(texture.get(), c.quad, 0, BlendMode::Alpha);
        }
        renderer.endFrame();
        EXPECT_NEAR(renderer.coveredScreens(), c.screens, 1e-6) << c.what;
    }
}

} // namespace
