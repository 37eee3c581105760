#pragma once

#include "engine/render/FallbackFont.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace rr {

// Renders UTF-8 text with SDL_ttf: white glyphs on transparent pixels (labels tint them). The font is
// the one asked for, or the default one; a character that font lacks (Chinese in a Latin font) is
// rendered with the fallback font (FallbackFont, chosen with the language), glyph by glyph, on the same
// baseline. Open fonts are kept by
// file, size and outline.
class TextRasterizer {
public:
    static constexpr const char* kDefaultFont = "fonts/DejaVuSans.ttf";

    TextRasterizer();
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    // A new surface the caller frees; null when no font can be opened. Lines break at '\n' and are
    // centred. With an outline of n pixels the glyphs are drawn as their outline only, n pixels wider on
    // every side, and the surface is 2n pixels wider and higher than without.
    SDL_Surface* render(const std::string& text, const std::string& fontName, int size, int outline = 0);
    // A one-line text composed from glyph images kept per font, size, outline and character, laid out as
    // `render` lays it out: the same size, the same pixels (alpha only; the colour is white). Once the
    // glyphs of a text have been seen this allocates nothing, so a label counting up costs no allocation.
    // The pixels stay valid until the next call. False for what it does not compose (several lines, no
    // font); `render` still draws those.
    struct Composed {
        const unsigned char* alpha = nullptr; // width x height, row by row
        int width = 0, height = 0;
    };
    bool compose(std::string_view text, const std::string& fontName, int size, int outline, Composed& out);
    // The height of a line in the font that `render` would use (empty text gets a texture this high).
    int lineHeight(const std::string& fontName, int size);
    // The characters of the text (line breaks and spaces aside) that neither the font `render` would use
    // nor the current fallback font has: they would show as empty boxes.
    std::vector<uint32_t> missingGlyphs(const std::string& text, const std::string& fontName);

private:
    struct Run {
        TTF_Font* font;
        std::string_view text;
    };

    // By a view of the name, so that the default and fallback fonts' names make no temporary string.
    TTF_Font* openFont(std::string_view name, int size, int outline);
    TTF_Font* primaryFont(const std::string& fontName, int size, int outline);
    // Splits one line into runs of the primary font and of the fallback font (spaces join the run
    // they are in); appends to `runs`.
    void splitRuns(std::string_view line, TTF_Font* primary, TTF_Font* fallback, std::vector<Run>& runs);
    SDL_Surface* renderMixed(std::string_view text, TTF_Font* primary, TTF_Font* fallback);

    // One character's image as `render` draws it alone, and where its pen origin lies in that image.
    struct Glyph {
        bool drawn = false;
        size_t offset = 0; // into m_glyphPixels
        int width = 0, height = 0;
        int xstart = 0, ystart = 0;
        int left = 0, glyphWidth = 0, top = 0, rows = 0, advance = 0;
    };
    // The line layout of one run in one font, as `render` computes its bounds.
    struct RunLayout {
        TTF_Font* primary; // the text's font, which the pairs' offsets are kept under
        TTF_Font* font;
        std::string_view text;
        int width, height, xstart, ystart;
        int x, y; // where the run's image lies in the composed text
    };
    const Glyph* glyph(TTF_Font* font, uint32_t code);
    bool layoutRun(RunLayout& run);
    void drawRun(const RunLayout& run, int width, int height);
    // Composes without checking that the rasteriser would set it the same.
    bool composeLaidOut(TTF_Font* font, std::string_view text, int size, int outline, Composed& out);
    // Whether a character, or a pair of them, composes as the rasteriser renders it; worked out once.
    int pairOffset(TTF_Font* primary, uint32_t first, uint32_t second) const;
    // A character alone (second 0) or a pair, as the checks are kept.
    static std::tuple<TTF_Font*, uint32_t, uint32_t> pairKey(TTF_Font* font, std::string_view piece);
    // The text rendered, locked for reading; null when it cannot be (or is not in the usual format).
    SDL_Surface* renderLocked(std::string_view text, const std::string& fontName, int size, int outline);
    // Whether the text composes to the rendered pixels with the pair offsets as they are now.
    bool composesAs(const SDL_Surface* rendered, TTF_Font* font, std::string_view text, int size,
                    int outline);
    bool composesLikeRender(TTF_Font* font, std::string_view piece, const std::string& fontName, int size,
                            int outline);

    bool m_ready = false;
    std::map<std::pair<TTF_Font*, uint32_t>, Glyph> m_glyphs;
    std::vector<unsigned char> m_glyphPixels;
    std::vector<unsigned char> m_composed; // kept between texts
    std::vector<unsigned char> m_runPixels;
    // Per font, character and next character (0 for a character alone): how far the rasteriser moves the
    // pair together (its kerning, in pixels), or kNotComposed.
    static constexpr int kNotComposed = 1 << 20;
    std::map<std::tuple<TTF_Font*, uint32_t, uint32_t>, int> m_checkedPairs;
    std::set<TTF_Font*> m_checkedFonts;
    unsigned m_fallbackChecked = FallbackFont::generation(); // the fallback font the checks were made with
    std::vector<Run> m_runs;
    std::vector<RunLayout> m_layouts;
    // Looked up by a view of the name, so that finding an open font allocates nothing. The order compares
    // views: under clang a tuple of strings does not compare with a tuple of views.
    struct FontKeyOrder {
        using is_transparent = void;
        using View = std::tuple<std::string_view, int, int>;
        static View view(const View& key) { return key; }
        static View view(const std::tuple<std::string, int, int>& key) {
            return {std::get<0>(key), std::get<1>(key), std::get<2>(key)};
        }
        template <class A, class B> bool operator()(const A& a, const B& b) const {
            return view(a) < view(b);
        }
    };
    std::map<std::tuple<std::string, int, int>, TTF_Font*, FontKeyOrder> m_fonts;
};

} // namespace rr
