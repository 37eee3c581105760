#pragma once

#include <map>
#include <string>
#include <utility>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace rr {

// Renders UTF-8 text with SDL_ttf: white glyphs on transparent pixels (labels tint them). The font is
// the one asked for, or the default one; text with a character the font lacks (Chinese in a Latin
// font) is rendered with the CJK fallback font instead. Open fonts are kept by file and size.
class TextRasterizer {
public:
    static constexpr const char* kDefaultFont = "fonts/DejaVuSans.ttf";
    static constexpr const char* kFallbackFont = "fonts/wqy-microhei.ttc";

    TextRasterizer();
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    // A new surface the caller frees; null when no font can be opened. Lines break at '\n'.
    SDL_Surface* render(const std::string& text, const std::string& fontName, int size);
    // The height of a line in the font that `render` would use (empty text gets a texture this high).
    int lineHeight(const std::string& fontName, int size);

private:
    TTF_Font* openFont(const std::string& name, int size);
    TTF_Font* fontFor(const std::string& text, const std::string& fontName, int size);

    bool m_ready = false;
    std::map<std::pair<std::string, int>, TTF_Font*> m_fonts;
};

} // namespace rr
