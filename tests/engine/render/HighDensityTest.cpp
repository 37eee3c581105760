// A window with more drawable pixels than points (a high-density display): the game draws at the pixels,
// lays out and takes input in points, and rasterises text at the pixels. SDL's answers are faked through
// the backend's size query; the offscreen surface has the pixels.
#include "OffscreenFixture.h"
#include "support/IgnoringInputSink.h"

#include <cmath>

namespace rr::test {
namespace {

// Does what the runner does with the platform's sizes and touches: lays out for the size, and turns
// touches into design points.
class LayingOutSink : public IgnoringInputSink {
public:
    void screenResized(int width, int height) override {
        Director::getInstance()->setFrameSize(float(width), float(height));
        resizes.push_back({float(width), float(height)});
    }
    void touchBegan(int, float px, float py) override {
        touches.push_back(Director::getInstance()->screenToDesign(px, py));
    }

    std::vector<Size> resizes;
    std::vector<Vec2> touches;
};

SDL_Event mouseDown(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event fingerDown(float x, float y) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 5;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

class HighDensityTest : public OffscreenFixture {
protected:
    // The surface's pixels; the window is said to be half as many points across.
    Size screenSize() const override { return {1920, 1080}; }
    void configureBackend(SdlPlatformBackend& backend) override {
        backend.setWindowSizeQuery([this](SDL_Window*) { return m_reported; });
    }
    void poll() { m_backend->pollEvents(m_sink); }
    // Label texels per design unit across.
    float texelsPerUnit(ui::Text& label) const {
        return float(m_renderer->textPixelsWide(label.getTexture())) / label.getContentSize().width;
    }

    SdlWindowSize m_reported{960, 540, 1920, 1080};
    LayingOutSink m_sink;
};

TEST_F(HighDensityTest, DrawsAtThePixelsLaysOutInPointsAndMapsInputFromPoints) {
    poll();
    ASSERT_EQ(m_sink.resizes.size(), 1u);
    EXPECT_EQ(director()->getFrameSize().width, 960);
    EXPECT_EQ(director()->getFrameSize().height, 540);
    for (SDL_Event event : {mouseDown(480, 270), fingerDown(0.25f, 0.75f)}) {
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    poll();
    ASSERT_EQ(m_sink.touches.size(), 2u);
    EXPECT_NEAR(m_sink.touches[0].x, 480, 1e-3);
    EXPECT_NEAR(m_sink.touches[0].y, 270, 1e-3);
    EXPECT_NEAR(m_sink.touches[1].x, 240, 1e-3);
    EXPECT_NEAR(m_sink.touches[1].y, 135, 1e-3);

    // 40 x 40 design units at the centre: 80 x 80 pixels.
    addSprite(solidPng("red.png", kRed), {480, 270});
    Image image = drawFrame();
    ASSERT_EQ(image.width, 1920);
    ASSERT_EQ(image.height, 1080);
    EXPECT_TRUE(near(image.at(960 - 38, 540), kRed)) << describe(image.at(960 - 38, 540));
    EXPECT_TRUE(near(image.at(960 + 38, 540 + 38), kRed)) << describe(image.at(960 + 38, 540 + 38));
    EXPECT_TRUE(near(image.at(960 - 42, 540), kBlack)) << describe(image.at(960 - 42, 540));
}

TEST_F(HighDensityTest, TextIsRasterisedAtTheDisplaysPixelsAndAgainWhenTheyChange) {
    poll();
    RefPtr<ui::Text> label = addLabel(m_scene.get(), "Select Map", 30, {100, 100});
    drawFrame();
    EXPECT_NEAR(texelsPerUnit(*label), 2, 0.1);
    const Size size = label->getContentSize();

    // The window moves to a display of as many pixels as points, and back.
    for (SdlWindowSize reported : {SdlWindowSize{960, 540, 960, 540}, SdlWindowSize{960, 540, 1920, 1080}}) {
        m_reported = reported;
        SDL_Event moved{};
        moved.type = SDL_WINDOWEVENT;
        moved.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        moved.window.event = SDL_WINDOWEVENT_DISPLAY_CHANGED;
        ASSERT_EQ(SDL_PushEvent(&moved), 1) << SDL_GetError();
        poll();
        drawFrame();
        EXPECT_NEAR(texelsPerUnit(*label), float(reported.pixelWidth) / 960, 0.1);
        // The same size in design units at either density, to a unit's rounding.
        EXPECT_NEAR(label->getContentSize().width, size.width, 1);
        EXPECT_NEAR(label->getContentSize().height, size.height, 1);
    }
    // Only the pixels changed: the layout was not redone.
    EXPECT_EQ(m_sink.resizes.size(), 1u);
}

} // namespace
} // namespace rr::test
