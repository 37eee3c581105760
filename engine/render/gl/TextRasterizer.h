#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace rr {

// Renders UTF-8 text with SDL_ttf: white glyphs on transparent pixels (labels tint them). The font is
// the one asked for, or the default one; a character that font lacks (Chinese in a Latin font) is
// rendered with the CJK fallback font, glyph by glyph, on the same baseline. Open fonts are kept by
// file, size and outline.
class TextRasterizer {
public:
    static constexpr const char* kDefaultFont = "fonts/DejaVuSans.ttf";
    static constexpr const char* kFallbackFont = "fonts/wqy-microhei.ttc";

    TextRasterizer();
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    // A new surface the caller frees; null when no font can be opened. Lines break at '\n' and are
    // centred. With an outline of n pixels the glyphs are drawn as their outline only, n pixels wider on
    // every side, and the surface is 2n pixels wider and higher than without.
    SDL_Surface* render(const std::string& text, const std::string& fontName, int size, int outline = 0);
    // The height of a line in the font that `render` would use (empty text gets a texture this high).
    int lineHeight(const std::string& fontName, int size);
    // The characters of the text (line breaks and spaces aside) that neither the font `render` would use
    // nor the fallback font has: they would show as empty boxes.
    std::vector<uint32_t> missingGlyphs(const std::string& text, const std::string& fontName);

private:
    struct Run {
        TTF_Font* font;
        std::string_view text;
    };

    TTF_Font* openFont(const std::string& name, int size, int outline);
    TTF_Font* primaryFont(const std::string& fontName, int size, int outline);
    // Splits one line into runs of the primary font and of the fallback font (spaces join the run
    // they are in); appends to `runs`.
    void splitRuns(std::string_view line, TTF_Font* primary, TTF_Font* fallback, std::vector<Run>& runs);
    SDL_Surface* renderMixed(std::string_view text, TTF_Font* primary, TTF_Font* fallback);

    bool m_ready = false;
    // Looked up by a view of the name, so that finding an open font allocates nothing.
    std::map<std::tuple<std::string, int, int>, TTF_Font*, std::less<>> m_fonts;
};

} // namespace rr
