#include "OffscreenFixture.h"

#include "engine/render/gl/TextRasterizer.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/ui/Text.h"

#include <SDL2/SDL.h>

#include <cmath>

namespace rr::test {
namespace {

// The alpha of each pixel of a text as the rasteriser renders it alone, top row first.
struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<int> alpha;
};

Coverage rasterise(const std::string& text, int fontSize) {
    Coverage coverage;
    TextRasterizer rasterizer;
    SDL_Surface* rendered = rasterizer.render(text, "", fontSize);
    if (!rendered) {
        return coverage;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    coverage.width = rgba->w;
    coverage.height = rgba->h;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row =
            static_cast<const unsigned char*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            coverage.alpha.push_back(row[x * 4 + 3]);
        }
    }
    SDL_FreeSurface(rgba);
    return coverage;
}

class TextAtlasTest : public OffscreenFixture {
protected:
    RefPtr<ui::Text> addLabel(const std::string& text, int fontSize, Vec2 bottomLeft) {
        return test::addLabel(m_scene.get(), text, fontSize, bottomLeft);
    }

    int headlessDrawCalls() {
        NullRenderer headless;
        director()->setRenderer(&headless);
        director()->mainLoop(1.0 / 60.0);
        director()->setRenderer(m_renderer);
        return headless.drawCallCount();
    }

    // The largest difference between the screen under the label and the text rendered on its own.
    static int worstDifference(const Image& image, const ui::Text& label, const Coverage& expected) {
        Vec2 size = {label.getContentSize().width, label.getContentSize().height};
        Vec2 topLeft = director()->designToScreen(label.getPosition() + Vec2(0, size.y));
        int worst = 0;
        for (int y = 0; y < expected.height; ++y) {
            for (int x = 0; x < expected.width; ++x) {
                int seen = image.at(int(topLeft.x) + x, int(std::lround(topLeft.y)) + y).r;
                worst = std::max(worst, std::abs(seen - expected.alpha[size_t(y) * expected.width + x]));
            }
        }
        return worst;
    }
};

// How many draw calls labels take, in the GL renderer and counted headless, with images among them.
struct LabelRunCase {
    const char* name;
    const char* order; // 'L' a label, 'S' a sprite, in drawing order
    int expectedCalls;
};

class LabelRunTest : public TextAtlasTest, public ::testing::WithParamInterface<LabelRunCase> {};

TEST_P(LabelRunTest, ConsecutiveLabelsShareADrawCall) {
    const LabelRunCase& c = GetParam();
    std::string image = solidPng("red.png", kRed, 20, 20);
    int index = 0;
    for (const char* step = c.order; *step; ++step, ++index) {
        Vec2 at(float(20 + 90 * index), float(20 + 37 * index));
        if (*step == 'L') {
            addLabel("Label " + std::to_string(index), 24, at);
        } else {
            addSprite(image, at);
        }
    }

    drawFrame();
    int glCalls = m_renderer->drawCallCount();

    EXPECT_EQ(glCalls, c.expectedCalls);
    EXPECT_EQ(headlessDrawCalls(), glCalls);
}

INSTANTIATE_TEST_SUITE_P(Orders, LabelRunTest,
                         ::testing::Values(LabelRunCase{"FiveLabels", "LLLLL", 1},
                                           LabelRunCase{"LabelsAfterAnImage", "SLLLL", 2},
                                           LabelRunCase{"ImageBetweenLabels", "LLSLL", 3},
                                           LabelRunCase{"ImagesAndLabelsAlternating", "LSLSLS", 6}),
                         [](const ::testing::TestParamInfo<LabelRunCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TextAtlasTest, EachLabelShowsItsOwnTextWhereItStands) {
    const struct {
        const char* text;
        int fontSize;
        Vec2 bottomLeft;
    } labels[] = {
        {"Distance 1234 m", 30, {40, 420}}, {"0", 30, {600, 420}},   {"Best: 987 m", 22, {40, 300}},
        {"Gygjpq |[]", 40, {400, 200}},     {"你好", 28, {700, 80}},
    };
    std::vector<RefPtr<ui::Text>> drawn;
    for (const auto& label : labels) {
        drawn.push_back(addLabel(label.text, label.fontSize, label.bottomLeft));
    }

    Image image = drawFrame();

    EXPECT_EQ(m_renderer->drawCallCount(), 1);
    int lit = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        Coverage expected = rasterise(labels[i].text, labels[i].fontSize);
        ASSERT_GT(expected.width, 0) << labels[i].text;
        EXPECT_EQ(int(drawn[i]->getContentSize().width), expected.width) << labels[i].text;
        EXPECT_LE(worstDifference(image, *drawn[i], expected), 3) << labels[i].text;
        Vec2 topLeft =
            director()->designToScreen(drawn[i]->getPosition() + Vec2(0, drawn[i]->getContentSize().height));
        lit += image.countNot(kBlack, int(topLeft.x), int(topLeft.y), int(topLeft.x) + expected.width,
                              int(topLeft.y) + expected.height);
    }
    EXPECT_EQ(image.countNot(kBlack, 0, 0, image.width, image.height), lit) << "no pixels outside the labels";
}

TEST_F(TextAtlasTest, FullPageRollsOverAndLiveLabelsStayIntact) {
    RefPtr<ui::Text> first = addLabel("First label, 0123456789", 32, {20, 480});
    ASSERT_EQ(m_renderer->textPageCount(), 1);
    // Wide texts at a large size fill a page in a few dozen.
    std::vector<RefPtr<Texture>> fillers;
    for (int i = 0; i < 500 && m_renderer->textPageCount() < 2; ++i) {
        fillers.push_back(m_renderer->renderText("Filler " + std::to_string(i) + " WWW", "", 64));
        ASSERT_NE(fillers.back(), nullptr);
    }
    ASSERT_EQ(m_renderer->textPageCount(), 2) << "a full page opens a new one";
    RefPtr<ui::Text> second = addLabel("Second page", 32, {20, 300});

    Image image = drawFrame();

    EXPECT_LE(worstDifference(image, *first, rasterise("First label, 0123456789", 32)), 3);
    EXPECT_LE(worstDifference(image, *second, rasterise("Second page", 32)), 3);
    EXPECT_EQ(m_renderer->drawCallCount(), 2) << "one draw call per page";

    // With the labels gone and the text cache moved on to newer texts, nothing holds the first page.
    first->removeFromParent();
    first.reset();
    fillers.clear();
    for (int i = 0; i < 100; ++i) {
        m_renderer->renderText(std::string("n").append(std::to_string(i)), "", 12);
    }
    EXPECT_EQ(m_renderer->textPageCount(), 1);
    image = drawFrame();
    EXPECT_LE(worstDifference(image, *second, rasterise("Second page", 32)), 3);
}

TEST_F(TextAtlasTest, SameTextComesFromTheCacheAndNewTextsNeverOverwriteIt) {
    RefPtr<Texture> once = m_renderer->renderText("Cached", "", 30);
    EXPECT_EQ(m_renderer->renderText("Cached", "", 30), once);
    RefPtr<ui::Text> label = addLabel("Cached", 30, {100, 100});
    for (int i = 0; i < 300; ++i) {
        m_renderer->renderText("other " + std::to_string(i), "", 30);
    }

    Image image = drawFrame();

    EXPECT_LE(worstDifference(image, *label, rasterise("Cached", 30)), 3);
}

// A distance counter changes its text every metre for hours: the cells of texts that went are taken
// again, so the page count stays put and the counter and a fixed label still draw right.
TEST_F(TextAtlasTest, CounterChangingForHoursStaysOnOnePage) {
    RefPtr<ui::Text> fixed = addLabel("Best 1234m", 28, {20, 400});
    RefPtr<ui::Text> counter = addLabel("0m", 28, {20, 200});
    for (int metre = 1; metre <= 5000; ++metre) {
        counter->setString(std::to_string(metre * 37) + "m/" + std::to_string(metre * 500) + "m");
        ASSERT_EQ(m_renderer->textPageCount(), 1) << "after " << metre << " texts";
    }

    // The next metre is drawn over the counter's own cell.
    Texture* slot = counter->getTexture();
    counter->setString("185001m/2500000m");
    EXPECT_EQ(counter->getTexture(), slot);

    Image image = drawFrame();

    EXPECT_EQ(m_renderer->drawCallCount(), 1);
    EXPECT_LE(worstDifference(image, *fixed, rasterise("Best 1234m", 28)), 3);
    EXPECT_LE(worstDifference(image, *counter, rasterise("185001m/2500000m", 28)), 3);
}

// A counter that falls back to a shorter text is drawn over only where the old and the new text lie: the
// longer text's pixels beyond the new one must be gone, also where a scaled label's filter reads the
// texels around its text.
TEST_F(TextAtlasTest, AShorterTextLeavesNothingOfTheLongerOne) {
    RefPtr<ui::Text> shrunk = addLabel("88888888m", 30, {20, 300});
    RefPtr<ui::Text> fresh = addLabel("1m", 30, {20, 100});
    for (ui::Text* label : {shrunk.get(), fresh.get()}) {
        label->setScale(1.7f);
    }
    drawFrame();
    shrunk->setString("1m");
    ASSERT_EQ(shrunk->getContentSize().width, fresh->getContentSize().width);

    Image image = drawFrame();

    // Both labels' boxes with a margin of a few pixels, compared pixel for pixel.
    const Vec2 shrunkTop = director()->designToScreen({20, 300 + 1.7f * shrunk->getContentSize().height});
    const Vec2 freshTop = director()->designToScreen({20, 100 + 1.7f * fresh->getContentSize().height});
    const int width = int(1.7f * fresh->getContentSize().width) + 8;
    const int height = int(1.7f * fresh->getContentSize().height) + 8;
    int differing = 0;
    for (int y = -4; y < height; ++y) {
        for (int x = -4; x < width; ++x) {
            differing += image.at(int(shrunkTop.x) + x, int(shrunkTop.y) + y) ==
                                 image.at(int(freshTop.x) + x, int(freshTop.y) + y)
                             ? 0
                             : 1;
        }
    }
    EXPECT_EQ(differing, 0);
}

// Two labels showing the same text share its texture; when one changes, the other keeps its pixels.
TEST_F(TextAtlasTest, ChangingOneOfTwoLabelsWithTheSameTextLeavesTheOther) {
    RefPtr<ui::Text> left = addLabel("12m", 30, {20, 300});
    RefPtr<ui::Text> right = addLabel("12m", 30, {400, 300});
    ASSERT_EQ(left->getTexture(), right->getTexture());
    right->setString("13m");
    right->setString("14m");

    Image image = drawFrame();

    EXPECT_LE(worstDifference(image, *left, rasterise("12m", 30)), 3);
    EXPECT_LE(worstDifference(image, *right, rasterise("14m", 30)), 3);
}

} // namespace
} // namespace rr::test
