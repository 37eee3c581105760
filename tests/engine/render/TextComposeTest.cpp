#include "AllocCount.h"
#include "engine/io/FileUtils.h"
#include "engine/render/FallbackFont.h"
#include "engine/render/gl/TextRasterizer.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace rr::test {
namespace {

struct Alpha {
    int width = 0;
    int height = 0;
    std::vector<int> alpha;
};

Alpha alphaOf(SDL_Surface* surface) {
    Alpha out;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    out.width = rgba->w;
    out.height = rgba->h;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row =
            static_cast<const unsigned char*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            out.alpha.push_back(row[x * 4 + 3]);
        }
    }
    SDL_FreeSurface(rgba);
    return out;
}

// Composes the text and, when it composes, renders it too: the two must be the same pixels (within two
// levels of alpha where the runs of two fonts meet). A counter must compose.
void expectComposedAsRendered(TextRasterizer& rasterizer, const std::string& text, const std::string& font,
                              int size, int outline, bool counter) {
    SCOPED_TRACE(text + " in [" + font + "] " + std::to_string(size) + " outline " + std::to_string(outline));
    TextRasterizer::Composed composed;
    if (!rasterizer.compose(text, font, size, outline, composed)) {
        EXPECT_FALSE(counter) << "a counter composes";
        return;
    }
    SDL_Surface* rendered = rasterizer.render(text, font, size, outline);
    ASSERT_NE(rendered, nullptr);
    Alpha expected = alphaOf(rendered);
    SDL_FreeSurface(rendered);
    ASSERT_EQ(composed.width, expected.width);
    ASSERT_EQ(composed.height, expected.height);
    int worst = 0;
    for (size_t i = 0; i < expected.alpha.size(); ++i) {
        worst = std::max(worst, std::abs(expected.alpha[i] - int(composed.alpha[i])));
    }
    EXPECT_LE(worst, 2);
}

class TextComposeTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->setResourceRoot(RIDGERUN_CONTENT_DIR);
        FileUtils::getInstance()->setSearchPaths({});
    }
    void TearDown() override { FileUtils::getInstance()->setResourceRoot(""); }
};

// Text composed from kept glyph images is the text the rasteriser renders whole, pixel for pixel (within
// two levels of alpha where the runs of two fonts meet): a label that changes (composed) looks as it did
// when first drawn (rendered). Counters always compose; text whose pairs the rasteriser kerns need not.
TEST_F(TextComposeTest, ComposedTextMatchesRenderedText) {
    struct Case {
        const char* font;
        int size;
        int outline;
    };
    const Case cases[] = {{"fonts/Comfortaa-Bold.ttf", 30, 0}, {"fonts/Comfortaa-Bold.ttf", 30, 3},
                          {"fonts/Comfortaa-Bold.ttf", 68, 7}, {"", 24, 0},
                          {"fonts/DejaVuSans.ttf", 17, 2},     {"fonts/wqy-microhei.ttc", 32, 0}};
    struct Text {
        const char* text;
        bool counter;
    };
    const Text texts[] = {{"0 m", true},
                          {"124 m", true},
                          {"9087 m", true},
                          {"35", true},
                          {" 7 ", true},
                          {"123\u7c73", true},
                          {"Best: 1087 m", false},
                          {"AV Wa To", false},
                          {"Reach 500 m", false},
                          {"\u8ddd\u79bb 88 m", false},
                          {"\u7ee7\u7eed Go", false}};
    TextRasterizer rasterizer;
    for (const Case& c : cases) {
        for (const Text& t : texts) {
            expectComposedAsRendered(rasterizer, t.text, c.font, c.size, c.outline, t.counter);
        }
    }
}

// The same with each language's fallback font, switched in one rasteriser as a process may: Japanese
// and Korean draw their characters (Han ones too) from their own faces, Russian and German from the face.
TEST_F(TextComposeTest, ComposedTextMatchesRenderedTextWithEachFallbackFont) {
    struct Case {
        const char* fallback;
        const char* text;
        bool counter;
    };
    const Case cases[] = {
        {"", "123\u7c73", true},
        {"fonts/NotoSansCJKjp-Bold.otf", "123\u7c73", true},
        {"fonts/NotoSansCJKjp-Bold.otf", "107m", true},
        {"fonts/NotoSansCJKjp-Bold.otf", "\u30d9\u30b9\u30c8\uff1a107m", false},
        {"fonts/NotoSansCJKjp-Bold.otf", "+170\u30b3\u30a4\u30f3", false},
        {"fonts/NotoSansCJKkr-Bold.otf", "123\u7c73", true},
        {"fonts/NotoSansCJKkr-Bold.otf", "\uac70\ub9ac: 65m", false},
        {"fonts/NotoSansCJKkr-Bold.otf", "+170\ucf54\uc778", false},
        {"", "\u0426\u0435\u043b\u044c: 500 \u043c", false},
        {"", "\u0414\u0438\u0441\u0442\u0430\u043d\u0446\u0438\u044f: 65 \u043c", false},
        {"", "+170 M\u00fcnzen", false},
        {"", "123\u7c73", true},
    };
    TextRasterizer rasterizer;
    for (const Case& c : cases) {
        FallbackFont::set(c.fallback);
        for (int outline : {0, 3}) {
            SCOPED_TRACE(std::string("fallback [") + c.fallback + "]");
            expectComposedAsRendered(rasterizer, c.text, "fonts/Comfortaa-Bold.ttf", 30, outline, c.counter);
        }
    }
    FallbackFont::set("");
}

// A counter counting up (in Latin and with a Chinese unit from the fallback font, outlined or not) is
// composed again without a single allocation by any library.
TEST_F(TextComposeTest, ComposingACounterAllocatesNothing) {
    struct Counter {
        const char* unit;
        int outline;
    };
    const Counter counters[] = {{" m", 0}, {" m", 3}, {"\u7c73", 0}, {"\u7c73", 3}};
    std::vector<std::string> texts[std::size(counters)];
    const std::string font = "fonts/Comfortaa-Bold.ttf";
    TextRasterizer rasterizer;
    TextRasterizer::Composed composed;
    for (size_t k = 0; k < std::size(counters); ++k) {
        for (int metre = 0; metre < 400; ++metre) {
            texts[k].push_back(std::to_string(metre * 7 + 90) + counters[k].unit);
        }
        // Seen once before counting: the glyphs, the pairs and the buffers' largest size.
        for (const std::string& text : texts[k]) {
            ASSERT_TRUE(rasterizer.compose(text, font, 30, counters[k].outline, composed)) << text;
        }
    }
    int composedCount = 0;
    const long before = alloc_count_read().all;
    alloc_count_enable(1);
    for (size_t k = 0; k < std::size(counters); ++k) {
        for (const std::string& text : texts[k]) {
            composedCount += rasterizer.compose(text, font, 30, counters[k].outline, composed);
        }
    }
    alloc_count_enable(0);

    EXPECT_EQ(alloc_count_read().all - before, 0);
    EXPECT_EQ(composedCount, 4 * 400);
}

} // namespace
} // namespace rr::test
