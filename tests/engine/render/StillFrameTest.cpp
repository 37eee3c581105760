// The GL backend draws and swaps only frames that changed; the surface keeps the last one.
#include "OffscreenFixture.h"

#include "engine/base/FrameDirty.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

namespace rr::test {
namespace {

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
    addSprite(solidPng("red.png", kRed, 300, 200), {480, 150});
    // A pulsing icon inside a clipping panel that cuts it, over a picture, under a half-clear sprite.
    RefPtr<ui::Layout> panel = ui::Layout::create();
    panel->setClippingEnabled(true);
    panel->setPosition(400, 100);
    panel->setContentSize({150, 100});
    m_scene->addChild(panel.get());
    RefPtr<Sprite> icon = addSprite(solidPng("blue.png", kBlue, 96, 96), {40, 50}, panel.get());
    RefPtr<Sprite> glass = addSprite(solidPng("green.png", kGreen, 60, 60), {450, 150});
    glass->setOpacity(128);
    frames(1);
    uint64_t swaps = m_backend->presentedFrameCount();
    for (float scale : {1.2f, 1.1f, 1.05f}) {
        icon->setScale(scale);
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
}

} // namespace
} // namespace rr::test
