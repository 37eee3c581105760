#include "engine/render/gl/TextRasterizer.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <SDL2/SDL_ttf.h>

#include <string_view>

namespace rr {
namespace {

constexpr const char* kTag = "text";

// Debian's copies of the content fonts, for a content tree that lacks them.
std::string systemFont(const std::string& name) {
    if (name == TextRasterizer::kDefaultFont) {
        return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    }
    if (name == TextRasterizer::kFallbackFont) {
        return "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    }
    return "";
}

// Decodes one UTF-8 sequence at `i` and advances past it; malformed bytes count as one character each.
uint32_t nextCodepoint(std::string_view text, size_t& i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xfffd;
    }
    uint32_t code = length == 1 ? c : c & (0x7f >> length);
    for (size_t k = 1; k < length; ++k) {
        code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    }
    i += length;
    return code;
}

bool providesAll(TTF_Font* font, std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        uint32_t code = nextCodepoint(text, i);
        if (code >= 0x20 && !TTF_GlyphIsProvided32(font, code)) {
            return false;
        }
    }
    return true;
}

} // namespace

TextRasterizer::TextRasterizer() {
    m_ready = TTF_Init() == 0;
    if (!m_ready) {
        Log::error(kTag, "cannot start the font renderer: %s", TTF_GetError());
    }
}

TextRasterizer::~TextRasterizer() {
    for (auto& [key, font] : m_fonts) {
        if (font) {
            TTF_CloseFont(font);
        }
    }
    if (m_ready) {
        TTF_Quit();
    }
}

TTF_Font* TextRasterizer::openFont(const std::string& name, int size) {
    auto key = std::make_pair(name, size);
    if (auto found = m_fonts.find(key); found != m_fonts.end()) {
        return found->second;
    }
    std::string path = FileUtils::getInstance()->fullPathForFilename(name);
    if (path.empty() && !systemFont(name).empty()) {
        path = systemFont(name);
        Log::warning(kTag, "font %s is not in the content; using %s", name.c_str(), path.c_str());
    }
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), size);
    if (!font) {
        Log::error(kTag, "cannot open font [%s] at size %d", name.c_str(), size);
    }
    m_fonts[key] = font;
    return font;
}

TTF_Font* TextRasterizer::fontFor(const std::string& text, const std::string& fontName, int size) {
    if (!m_ready || size <= 0) {
        return nullptr;
    }
    TTF_Font* font = fontName.empty() ? nullptr : openFont(fontName, size);
    if (!font) {
        font = openFont(kDefaultFont, size);
    }
    if (!font || !providesAll(font, text)) {
        if (TTF_Font* fallback = openFont(kFallbackFont, size)) {
            return fallback;
        }
    }
    return font;
}

SDL_Surface* TextRasterizer::render(const std::string& text, const std::string& fontName, int size) {
    TTF_Font* font = fontFor(text, fontName, size);
    if (!font || text.empty()) {
        return nullptr;
    }
    const SDL_Color white{255, 255, 255, 255};
    // Labels are anchored at their centre, so the lines of a wrapped text are centred too.
    TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
    SDL_Surface* surface = text.find('\n') == std::string::npos
                               ? TTF_RenderUTF8_Blended(font, text.c_str(), white)
                               : TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, 0);
    if (!surface) {
        Log::error(kTag, "cannot render text [%s]: %s", text.c_str(), TTF_GetError());
    }
    return surface;
}

int TextRasterizer::lineHeight(const std::string& fontName, int size) {
    TTF_Font* font = fontFor("", fontName, size);
    return font ? TTF_FontLineSkip(font) : 0;
}

} // namespace rr
