// The GL backend draws and shows only frames that changed; the surface keeps the last one. A frame that
// changes a small box redraws that box, wherever the picture is kept, and shows the same as a whole one.
#include "OffscreenFixture.h"
#include "support/WindowPixels.h"

#include "AllocCount.h"

#include "engine/base/FrameDirty.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

namespace rr::test {
namespace {

using ScreenKeeping = GlRenderer::ScreenKeeping;

class GlStillFrameTest : public OffscreenFixture {
protected:
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            director()->mainLoop(1.0 / 60.0);
            m_backend->presentFrame();
        }
    }
    Image screenshot() {
        Image image;
        std::string path = m_dir->file("shot.png");
        EXPECT_TRUE(m_renderer->saveScreenshot(path));
        EXPECT_TRUE(readPng(path, image));
        return image;
    }
    // A pulsing icon inside a clipping panel that cuts it, over a picture, under a half-clear sprite.
    RefPtr<Sprite> addPulsingScene() {
        addSprite(solidPng("red.png", kRed, 300, 200), {480, 150});
        RefPtr<ui::Layout> panel = ui::Layout::create();
        panel->setClippingEnabled(true);
        panel->setPosition(400, 100);
        panel->setContentSize({150, 100});
        m_scene->addChild(panel.get());
        RefPtr<Sprite> icon = addSprite(solidPng("blue.png", kBlue, 96, 96), {40, 50}, panel.get());
        RefPtr<Sprite> glass = addSprite(solidPng("green.png", kGreen, 60, 60), {450, 150});
        glass->setOpacity(128);
        return icon;
    }
    // Pulses the icon over a few frames from a frame drawn whole: each is shown, the last redrew only its
    // box, and it looks exactly like the same frame drawn whole (returned).
    Image expectPulseLooksWhole(Sprite& icon) {
        icon.setScale(1.0f);
        frames(1);
        uint64_t swaps = m_backend->presentedFrameCount();
        for (float scale : {1.2f, 1.1f, 1.05f}) {
            icon.setScale(scale);
            frames(1);
        }
        EXPECT_TRUE(m_renderer->lastFrameWasPartial());
        EXPECT_EQ(m_backend->presentedFrameCount(), swaps + 3);
        Image partial = screenshot();

        m_renderer->invalidate();
        FrameDirty::mark();
        frames(1);
        EXPECT_FALSE(m_renderer->lastFrameWasPartial());
        Image whole = screenshot();
        EXPECT_EQ(differing(partial, whole), 0);
        EXPECT_GT(whole.countNot(kBlack, 0, 0, 960, 540), 0);
        return whole;
    }
    static int differing(const Image& a, const Image& b) {
        int count = 0;
        for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
            count += a.pixels[i] == b.pixels[i] ? 0 : 1;
        }
        return count;
    }
};

TEST_F(GlStillFrameTest, AStillScreenIsNeitherDrawnNorSwappedAndItsScreenshotIsTheLastFrame) {
    addSprite(solidPng("red.png", kRed), {200, 300});
    RefPtr<ui::Text> label = ui::Text::create("00:10", "", 30);
    label->setPosition(500, 300);
    m_scene->addChild(label.get());
    frames(1);
    Image drawn = screenshot();
    uint64_t swaps = m_backend->presentedFrameCount();
    uint64_t draws = m_renderer->drawnFrameCount();

    frames(30);
    EXPECT_EQ(m_backend->presentedFrameCount(), swaps);
    EXPECT_EQ(m_renderer->drawnFrameCount(), draws);
    EXPECT_EQ(differing(screenshot(), drawn), 0);

    label->setString("00:09");
    frames(30);
    EXPECT_EQ(m_backend->presentedFrameCount(), swaps + 1);
    EXPECT_EQ(m_renderer->drawnFrameCount(), draws + 1);
    Image changed = screenshot();
    EXPECT_GT(differing(changed, drawn), 0);
    EXPECT_EQ(changed.countNot(kBlack, 0, 0, 400, 540), drawn.countNot(kBlack, 0, 0, 400, 540));
}

TEST_F(GlStillFrameTest, ASmallChangeRedrawsOnlyItsBoxAndLooksAsIfAllWereRedrawn) {
    RefPtr<Sprite> icon = addPulsingScene();
    // The retained framebuffer, and the surface's own buffer where the offscreen surface keeps it.
    std::vector<ScreenKeeping> ways = {ScreenKeeping::None};
    if (m_renderer->screenKeeping() != ScreenKeeping::None) {
        ways.push_back(m_renderer->screenKeeping());
    }
    for (ScreenKeeping way : ways) {
        SCOPED_TRACE(testing::Message() << "screen keeping " << static_cast<int>(way));
        m_renderer->setScreenKeeping(way);
        expectPulseLooksWhole(*icon);
    }
}

// The first frame that changes only a box clears that box under a scissor: the GL driver draws such a clear
// as a quad, with shaders it builds the first time for each pixel format (on llvmpipe an LLVM compile of
// some 5,600 allocations, 30,000 with its shader cache cold, which came mid-drive on the first screen
// after a run). They are built on the second frame drawn whole and on the first drawn into the kept
// picture; and a box frame samples each picture as a whole frame does, so it needs no shader variant of
// its own. The first box frame costs about what the next one does, with the driver's cache off (as on a
// fresh machine: run in a process of its own, where the driver starts after this is set).
class GlStillFrameColdTest : public GlStillFrameTest {
protected:
    void SetUp() override {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        GlStillFrameTest::SetUp();
    }
    void TearDown() override {
        GlStillFrameTest::TearDown();
        unsetenv("MESA_SHADER_CACHE_DISABLE");
    }
};

TEST_F(GlStillFrameColdTest, TheFirstBoxFrameBuildsNoDriverShaders) {
    RefPtr<Sprite> icon = addPulsingScene();
    auto allocationsOfAPulse = [&](float scale) {
        const long before = alloc_count_read().all;
        alloc_count_enable(1);
        icon->setScale(scale);
        frames(1);
        alloc_count_enable(0);
        EXPECT_TRUE(m_renderer->lastFrameWasPartial());
        return alloc_count_read().all - before;
    };
    frames(1);
    // The second frame drawn, whole; after it the retained picture holds the last frame.
    for (float scale : {1.3f, 1.25f}) {
        icon->setScale(scale);
        frames(1);
    }
    const long first = allocationsOfAPulse(1.2f);
    const long next = allocationsOfAPulse(1.15f);
    EXPECT_LT(first, next + 1000);
}

class GlWindowStillFrameTest : public GlStillFrameTest {
protected:
    bool windowed() const override { return true; }
    // The window as the display server shows it.
    Image window() {
        Image image;
        EXPECT_TRUE(readWindowPixels(SDL_GL_GetCurrentWindow(), image.width, image.height, image.pixels));
        return image;
    }
    // Pulses the icon drawn each way the window offers, each frame shown as that way shows it: the window
    // shows that frame whole, and at the end the frame drawn whole.
    void expectWindowShowsEveryFrameWhole(ScreenKeeping found) {
        RefPtr<Sprite> icon = addPulsingScene();
        // What the surface offers, then the retained framebuffer on the same window, then the surface again
        // (after whole swaps, the first box is drawn whole).
        for (ScreenKeeping way : {found, ScreenKeeping::None, found}) {
            SCOPED_TRACE(testing::Message() << "screen keeping " << static_cast<int>(way));
            m_renderer->setScreenKeeping(way);
            Image frame = expectPulseLooksWhole(*icon);
            for (float scale : {1.2f, 1.1f, 1.05f}) {
                icon->setScale(scale);
                frames(1);
                GlRenderer::PixelBox box;
                if (way == ScreenKeeping::WhenCopyingBoxes) {
                    ASSERT_TRUE(m_renderer->presentBox(box));
                    EXPECT_LE(box.width * box.height * 4, 960 * 540);
                } else {
                    EXPECT_FALSE(m_renderer->presentBox(box));
                }
                Image shown = window();
                ASSERT_EQ(shown.width, frame.width);
                ASSERT_EQ(shown.height, frame.height);
                EXPECT_EQ(differing(shown, screenshot()), 0) << "at scale " << scale;
            }
            EXPECT_EQ(differing(window(), frame), 0);
        }
    }
};

TEST_F(GlWindowStillFrameTest, ASmallChangeIsShownAsItsBoxAndTheWindowShowsTheWholeFrame) {
    const ScreenKeeping found = m_renderer->screenKeeping();
    if (found == ScreenKeeping::None) {
        GTEST_SKIP() << "this display's GL surface neither copies boxes nor keeps its back buffer";
    }
    expectWindowShowsEveryFrameWhole(found);
}

// The same window on EGL, which SDL takes on X11 only when told to (and on Wayland).
class GlEglWindowStillFrameTest : public GlWindowStillFrameTest {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        GlWindowStillFrameTest::SetUp();
    }
    void TearDown() override {
        GlWindowStillFrameTest::TearDown();
        SDL_ResetHint(SDL_HINT_VIDEO_X11_FORCE_EGL);
    }
};

TEST_F(GlEglWindowStillFrameTest, ASmallChangeIsDrawnIntoTheKeptBackBufferAndTheWindowShowsTheWholeFrame) {
    if (m_renderer->screenKeeping() != ScreenKeeping::AcrossSwaps) {
        GTEST_SKIP() << "no EGL surface that keeps its back buffer here (or this process chose GLX already)";
    }
    expectWindowShowsEveryFrameWhole(ScreenKeeping::AcrossSwaps);
}

} // namespace
} // namespace rr::test
