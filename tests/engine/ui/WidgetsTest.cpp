/*
 * Checks the widgets by what they report and by the quads, colours and clips that reach the
 * recording renderer. Most tests follow one pattern: create a widget from a frame of a small
 * sheet, add it to the scene, run a frame and read the recorded output. Changes to a widget show
 * in that output only after another frame, while sizes, positions and text render counts can be
 * read at once where a renderer is set.
 */
#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <limits>
#include <ostream>

using namespace rr;
using namespace rr::ui;

class WidgetsTest : public ui_test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The frames occupy separate areas of the 256 x 128 atlas, so texture coordinates tell
        // which image was drawn.
        writeSheet("res/ui.plist", "ui.png", 256, 128,
                   {{"normal.png", 0, 0, 100, 50},
                    {"pressed.png", 100, 0, 100, 50},
                    {"disabled.png", 0, 50, 100, 50},
                    {"bar.png", 0, 100, 200, 20}});
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("res/ui.plist"));
    }
    // The single quad drawn last frame.
    const Quad& onlyQuad() {
        EXPECT_EQ(m_renderer.quads.size(), 1u);
        static Quad none;
        return m_renderer.quads.empty() ? none : m_renderer.quads.back().quad;
    }
};

struct PercentCase {
    float set;
    float expected;
};

// Names the case by its input in GoogleTest's output.
void PrintTo(const PercentCase& value, std::ostream* out) {
    *out << value.set;
}

class LoadingBarPercentTest : public WidgetsTest, public ::testing::WithParamInterface<PercentCase> {};

TEST_P(LoadingBarPercentTest, ClampsToZeroToHundred) {
    RefPtr<LoadingBar> bar = LoadingBar::create("bar.png", TextureResType::PLIST);
    bar->setPercent(GetParam().set);
    EXPECT_FLOAT_EQ(bar->getPercent(), GetParam().expected);
}

// Values past either end stop at that end. NaN compares false with both bounds, so it needs a case
// of its own; it must read as 0.
INSTANTIATE_TEST_SUITE_P(Cases, LoadingBarPercentTest,
                         ::testing::Values(PercentCase{-5, 0}, PercentCase{0, 0}, PercentCase{42.5f, 42.5f},
                                           PercentCase{100, 100}, PercentCase{140, 100},
                                           PercentCase{std::numeric_limits<float>::quiet_NaN(), 0}));

// A quarter of the 200-wide image is 50, and the texture is cut rather than squeezed: u ends at 50
// of the atlas's 256 columns. Filling from the right moves the same width to x 150..200, and at
// zero percent no quad is submitted at all.
TEST_F(WidgetsTest, ALoadingBarDrawsTheLeftPartOfItsImage) {
    RefPtr<LoadingBar> bar = LoadingBar::create("bar.png", TextureResType::PLIST, 25);
    bar->setPosition(100, 100); // covers x 0..200
    m_scene->addChild(bar.get());
    frames(1);
    const Quad& quad = onlyQuad();
    EXPECT_FLOAT_EQ(quad.corners[0].x, 0);
    EXPECT_FLOAT_EQ(quad.corners[1].x, 50);
    EXPECT_FLOAT_EQ(quad.corners[0].u, 0);
    EXPECT_FLOAT_EQ(quad.corners[1].u, 50.0f / 256);

    bar->setDirection(LoadingBar::Direction::RIGHT);
    frames(1);
    EXPECT_FLOAT_EQ(onlyQuad().corners[0].x, 150);
    EXPECT_FLOAT_EQ(onlyQuad().corners[1].x, 200);

    bar->setPercent(0);
    frames(1);
    EXPECT_TRUE(m_renderer.quads.empty());
}

TEST_F(WidgetsTest, TextIsRenderedAgainOnlyWhenTextFontOrSizeChange) {
    RefPtr<Text> text = Text::create("Coins", "", 30);
    m_scene->addChild(text.get());
    // Rendered already on creation, before any frame, because the director has a renderer.
    EXPECT_EQ(m_renderer.textRenders, 1);
    Size size = text->getContentSize();
    EXPECT_GT(size.width, 0);
    EXPECT_GT(size.height, 0);

    frames(3);
    // Setting the same string again must not cost a render, and colour is applied as a tint on the
    // quad, so neither call raises the count.
    text->setString("Coins");
    text->setTextColor(Color3B{255, 0, 0});
    frames(1);
    EXPECT_EQ(m_renderer.textRenders, 1);
    EXPECT_EQ(onlyQuad().color, (Color4B{255, 0, 0, 255}));

    text->setString("Coins and more");
    // Each real change renders at once, so the new size can be read without waiting for a frame;
    // the two frames at the end add nothing.
    EXPECT_EQ(m_renderer.textRenders, 2);
    EXPECT_GT(text->getContentSize().width, size.width);
    text->setFontSize(26);
    EXPECT_EQ(m_renderer.textRenders, 3);
    EXPECT_EQ(text->getFontSize(), 26);
    frames(2);
    EXPECT_EQ(m_renderer.textRenders, 3);
}

// Without a renderer there is nothing to measure the text with, so the size stays zero. The first
// frame after one is set has to make up for that, with no further call on the label.
TEST_F(WidgetsTest, TextMadeBeforeARendererExistsIsSizedWhenOneArrives) {
    director()->setRenderer(nullptr);
    RefPtr<Text> text = Text::create("12345", "", 20);
    EXPECT_EQ(text->getContentSize(), Size());
    director()->setRenderer(&m_renderer);
    m_scene->addChild(text.get());
    frames(1);
    EXPECT_GT(text->getContentSize().width, 0);
    EXPECT_EQ(m_renderer.quads.size(), 1u);
}

TEST_F(WidgetsTest, AButtonShowsItsPressedAndDisabledLooks) {
    RefPtr<Button> button = Button::create("normal.png", "", "", TextureResType::PLIST);
    button->setPosition(200, 200);
    m_scene->addChild(button.get());
    EXPECT_EQ(button->getContentSize(), Size(100, 50));
    frames(1);
    EXPECT_EQ(onlyQuad().color, (Color4B{255, 255, 255, 255}));

    // Held without a pressed image: darker.
    events()->dispatchTouchBegan(1, {200, 200});
    frames(1);
    // A copy, since later frames empty the quad list and this shade is compared again further
    // down.
    Color4B held = onlyQuad().color;
    EXPECT_LT(held.r, 255);
    events()->dispatchTouchEnded(1, {200, 200});

    // With one: the pressed frame, untinted.
    button->loadTexturePressed("pressed.png", TextureResType::PLIST);
    events()->dispatchTouchBegan(1, {200, 200});
    frames(1);
    // The pressed frame begins at column 100 of the atlas, which tells it from the normal one at
    // column 0.
    EXPECT_FLOAT_EQ(onlyQuad().corners[0].u, 100.0f / 256);
    EXPECT_EQ(onlyQuad().color.r, 255);
    events()->dispatchTouchEnded(1, {200, 200});

    // Not bright: grey without a disabled image, the disabled frame with one.
    button->setBright(false);
    frames(1);
    // The grey must be darker than the held tint, so the two states stay distinguishable without
    // images of their own.
    EXPECT_LT(onlyQuad().color.r, held.r);
    button->loadTextureDisabled("disabled.png", TextureResType::PLIST);
    frames(1);
    // The disabled frame starts 50 rows down the 128-high atlas. Full red shows that the grey tint
    // is dropped once a proper image exists.
    EXPECT_FLOAT_EQ(onlyQuad().corners[2].v, 50.0f / 128);
    EXPECT_EQ(onlyQuad().color.r, 255);
}

TEST_F(WidgetsTest, AButtonTitleSitsCentredAndKeepsItsSettings) {
    RefPtr<Button> button = Button::create("normal.png", "", "", TextureResType::PLIST);
    // Asking for the title before one was set gives an empty string.
    EXPECT_EQ(button->getTitleText(), "");
    button->setTitleText("OK");
    button->setTitleFontSize(32);
    button->setTitleColor(Color3B{1, 2, 3});
    ASSERT_NE(button->getTitleRenderer(), nullptr);
    // Half of the 100 x 50 button. The wider image below makes it 200 x 20, and the title has to
    // move to (100, 10) without being set again.
    EXPECT_EQ(button->getTitleRenderer()->getPosition(), Vec2(50, 25));
    EXPECT_EQ(button->getTitleText(), "OK");
    EXPECT_EQ(button->getTitleFontSize(), 32);
    EXPECT_EQ(button->getTitleColor(), (Color3B{1, 2, 3}));
    // Switching the image keeps the title.
    button->loadTextureNormal("bar.png", TextureResType::PLIST);
    EXPECT_EQ(button->getContentSize(), Size(200, 20));
    EXPECT_EQ(button->getTitleRenderer()->getPosition(), Vec2(100, 10));
    EXPECT_EQ(button->getTitleText(), "OK");
}

TEST_F(WidgetsTest, AnImageViewFollowsItsImageUnlessToldToKeepItsSize) {
    RefPtr<ImageView> view = ImageView::create("normal.png", TextureResType::PLIST);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->getContentSize(), Size(100, 50));
    // From here the view's size is its own, so the bar image is fitted into 30 x 30. Turning
    // adaptation back on takes the current image's size at once, without another load.
    view->ignoreContentAdaptWithSize(false);
    view->setContentSize(Size(30, 30));
    view->loadTexture("bar.png", TextureResType::PLIST);
    EXPECT_EQ(view->getContentSize(), Size(30, 30));
    view->ignoreContentAdaptWithSize(true);
    EXPECT_EQ(view->getContentSize(), Size(200, 20));

    test::LogCapture log;
    // A missing frame yields no view at all, not an empty one, and the log has to name it.
    EXPECT_FALSE(ImageView::create("absent.png", TextureResType::PLIST));
    EXPECT_TRUE(log.contains("absent.png"));
}

TEST_F(WidgetsTest, APanelFillsItsBackgroundWithATintedSolidColour) {
    RefPtr<Layout> panel = Layout::create();
    panel->setContentSize(Size(300, 100));
    panel->setPosition(10, 20);
    panel->setBackGroundColor(Color4B{0, 0, 0, 128});
    panel->setOpacity(128);
    m_scene->addChild(panel.get());
    frames(1);
    const Quad& quad = onlyQuad();
    // The fill's alpha and the panel's opacity multiply: 128 * 128 / 255 is about 64.
    EXPECT_EQ(quad.color, (Color4B{0, 0, 0, 64}));
    EXPECT_FLOAT_EQ(quad.corners[0].x, 10);
    // Corner 3 is the top right: 10 + 300 across and 20 + 100 up.
    EXPECT_FLOAT_EQ(quad.corners[3].x, 310);
    EXPECT_FLOAT_EQ(quad.corners[3].y, 120);
    // The fill is a single-pixel texture stretched over the panel and coloured through the quad.
    EXPECT_EQ(m_renderer.quads.back().texture->getPixelsWide(), 1);
}

// The inner panel's rectangle comes out in world units: its origin is 100 + 20 and 50 + 30, and
// its side is 100 doubled by the scale. Pushes and pops nest like the panels, and the panel
// without clipping adds neither.
TEST_F(WidgetsTest, ClippingPanelsPushTheirWorldRectangleAroundTheirChildren) {
    RefPtr<Layout> outer = Layout::create();
    outer->setContentSize(Size(400, 300));
    outer->setPosition(100, 50);
    outer->setClippingEnabled(true);
    RefPtr<Layout> inner = Layout::create();
    inner->setContentSize(Size(100, 100));
    inner->setPosition(20, 30);
    inner->setScale(2);
    inner->setClippingEnabled(true);
    RefPtr<Layout> plain = Layout::create();
    outer->addChild(inner.get());
    outer->addChild(plain.get());
    m_scene->addChild(outer.get());
    frames(1);
    EXPECT_EQ(m_renderer.clips,
              (std::vector<std::string>{"push 100,50 400x300", "push 120,80 200x200", "pop", "pop"}));
    EXPECT_EQ(outer->getClippingRect(), Rect(100, 50, 400, 300));

    // With the outer clip off, the inner one still pushes the same world rectangle, since only the
    // clip is gone and not the parent's offset.
    outer->setClippingEnabled(false);
    frames(1);
    EXPECT_EQ(m_renderer.clips, (std::vector<std::string>{"push 120,80 200x200", "pop"}));
}

TEST_F(WidgetsTest, AScrollViewDragsItsContainerWithinBounds) {
    RefPtr<ScrollView> view = ScrollView::create();
    view->setContentSize(Size(400, 300));
    view->setInnerContainerSize(Size(1000, 200));
    // The requested height of 200 is raised to the view's 300, so the container is not smaller
    // than its window.
    EXPECT_EQ(view->getInnerContainerSize(), Size(1000, 300));
    view->setDirection(ScrollView::Direction::HORIZONTAL);
    view->setPosition(100, 100);
    m_scene->addChild(view.get());

    events()->dispatchTouchBegan(1, {300, 200});
    // The finger goes 100 left and 50 up, but a horizontal view follows x only.
    events()->dispatchTouchMoved(1, {200, 250});
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(-100, 0));
    // The lower bound is 400 - 1000 = -600. The finger is now 800 left of its start, so the
    // container stops there; dragging far to the right stops it at 0.
    events()->dispatchTouchMoved(1, {-500, 250});
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(-600, 0));
    events()->dispatchTouchMoved(1, {900, 250});
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
    events()->dispatchTouchEnded(1, {900, 250});

    // Switched off, the view leaves scrolling to its owner.
    view->setTouchEnabled(false);
    events()->dispatchTouchBegan(1, {300, 200});
    events()->dispatchTouchMoved(1, {200, 200});
    events()->dispatchTouchEnded(1, {200, 200});
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
    // The owner's position is taken as given, even beyond the -600 that limits a drag.
    view->setInnerContainerPosition(Vec2(-1500, 0));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(-1500, 0));
}
