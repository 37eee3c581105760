#include "OffscreenFixture.h"
#include "support/IgnoringInputSink.h"

namespace rr::test {
namespace {

// Keeps the last size the platform reported; everything else is dropped.
class ResizeSink : public IgnoringInputSink {
public:
    void screenResized(int w, int h) override { width = w, height = h; }

    int width = 0;
    int height = 0;
};

class SdlWindowTest : public OffscreenFixture {
protected:
    bool windowed() const override { return true; }
};

TEST_F(SdlWindowTest, WindowIsResizableAndDrawsTheScene) {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "ridgerun");
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_TRUE(m_backend->isRealTime());
    addSprite(solidPng("red.png", kRed), {480, 270});

    Image image = drawFrame();

    ASSERT_EQ(image.width, 960);
    EXPECT_TRUE(near(image.at(480, 270), kRed)) << describe(image.at(480, 270));
    EXPECT_TRUE(near(image.at(400, 270), kBlack)) << describe(image.at(400, 270));
}

TEST_F(SdlWindowTest, ResizedWindowDrawsAtItsNewSize) {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 800, 600);
    ResizeSink sink;
    // The display server answers in its own time; the event is what counts, not how long it took.
    for (int i = 0; i < 400 && sink.width != 800; ++i) {
        m_backend->pollEvents(sink);
        SDL_Delay(5);
    }
    ASSERT_EQ(sink.width, 800);
    ASSERT_EQ(sink.height, 600);
    director()->setFrameSize(800, 600);
    // 800 x 600 under the no-border policy: scale 600 / 540, 720 x 540 visible from x = 120.
    ASSERT_NEAR(director()->getVisibleOrigin().x, 120, 1e-3);
    addSprite(solidPng("red.png", kRed, 20, 20), {130, 10});

    Image image = drawFrame();

    ASSERT_EQ(image.width, 800);
    ASSERT_EQ(image.height, 600);
    EXPECT_TRUE(near(image.at(2, 597), kRed)) << describe(image.at(2, 597));
    EXPECT_TRUE(near(image.at(40, 597), kBlack)) << describe(image.at(40, 597));
}

} // namespace
} // namespace rr::test
