#include "engine/render/gl/TextRasterizer.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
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

TTF_Font* TextRasterizer::openFont(const std::string& name, int size, int outline) {
    if (auto found = m_fonts.find(std::make_tuple(std::string_view(name), size, outline));
        found != m_fonts.end()) {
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
    } else if (outline > 0) {
        TTF_SetFontOutline(font, outline);
    }
    m_fonts[std::make_tuple(name, size, outline)] = font;
    return font;
}

TTF_Font* TextRasterizer::primaryFont(const std::string& fontName, int size, int outline) {
    if (!m_ready || size <= 0) {
        return nullptr;
    }
    TTF_Font* font = fontName.empty() ? nullptr : openFont(fontName, size, outline);
    if (!font) {
        font = openFont(kDefaultFont, size, outline);
    }
    return font ? font : openFont(kFallbackFont, size, outline);
}

void TextRasterizer::splitRuns(std::string_view line, TTF_Font* primary, TTF_Font* fallback,
                               std::vector<Run>& runs) {
    size_t runStart = 0;
    TTF_Font* runFont = primary;
    for (size_t i = 0; i < line.size();) {
        size_t at = i;
        uint32_t code = nextCodepoint(line, i);
        if (code <= 0x20) {
            continue;
        }
        TTF_Font* font = TTF_GlyphIsProvided32(primary, code) ? primary : fallback;
        if (font != runFont) {
            if (at > runStart) {
                runs.push_back({runFont, line.substr(runStart, at - runStart)});
            }
            runStart = at;
            runFont = font;
        }
    }
    if (line.size() > runStart) {
        runs.push_back({runFont, line.substr(runStart)});
    }
}

SDL_Surface* TextRasterizer::renderMixed(std::string_view text, TTF_Font* primary, TTF_Font* fallback) {
    const SDL_Color white{255, 255, 255, 255};
    const int outline = TTF_GetFontOutline(primary);
    struct Piece {
        SDL_Surface* surface;
        int x, y;
    };
    struct Line {
        size_t firstPiece, pieceCount;
        int width, height;
    };
    std::vector<Piece> pieces;
    std::vector<Line> lines;
    std::vector<Run> runs;
    int width = 0, height = 0;
    for (size_t begin = 0; begin <= text.size();) {
        size_t end = std::min(text.find('\n', begin), text.size());
        runs.clear();
        splitRuns(text.substr(begin, end - begin), primary, fallback, runs);
        int ascent = TTF_FontAscent(primary);
        for (const Run& run : runs) {
            ascent = std::max(ascent, TTF_FontAscent(run.font));
        }
        Line line{pieces.size(), 0, 2 * outline, TTF_FontHeight(primary) + 2 * outline};
        for (const Run& run : runs) {
            SDL_Surface* piece = TTF_RenderUTF8_Blended(run.font, std::string(run.text).c_str(), white);
            if (!piece) {
                continue;
            }
            int top = ascent - TTF_FontAscent(run.font);
            pieces.push_back({piece, line.width - 2 * outline, top});
            line.width += piece->w - 2 * outline;
            line.height = std::max(line.height, top + piece->h);
        }
        line.pieceCount = pieces.size() - line.firstPiece;
        lines.push_back(line);
        width = std::max(width, line.width);
        height += line.height;
        begin = end + 1;
    }
    // White with zero alpha, so that blending the white glyphs in keeps the colour white at the edges.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                                          SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 255, 255, 255, 0));
    }
    int y = 0;
    for (const Line& line : lines) {
        int x0 = (width - line.width) / 2;
        for (size_t k = line.firstPiece; k < line.firstPiece + line.pieceCount; ++k) {
            Piece& piece = pieces[k];
            if (surface) {
                SDL_Rect to{x0 + piece.x, y + piece.y, piece.surface->w, piece.surface->h};
                SDL_SetSurfaceBlendMode(piece.surface, SDL_BLENDMODE_BLEND);
                SDL_BlitSurface(piece.surface, nullptr, surface, &to);
            }
            SDL_FreeSurface(piece.surface);
        }
        y += line.height;
    }
    return surface;
}

SDL_Surface* TextRasterizer::render(const std::string& text, const std::string& fontName, int size,
                                    int outline) {
    TTF_Font* font = primaryFont(fontName, size, outline);
    if (!font || text.empty()) {
        return nullptr;
    }
    SDL_Surface* surface = nullptr;
    if (!providesAll(font, text)) {
        if (TTF_Font* fallback = openFont(kFallbackFont, size, outline)) {
            surface = renderMixed(text, font, fallback);
            if (!surface) {
                Log::error(kTag, "cannot render text [%s]: %s", text.c_str(), SDL_GetError());
            }
            return surface;
        }
    }
    const SDL_Color white{255, 255, 255, 255};
    // Labels are anchored at their centre, so the lines of a wrapped text are centred too.
    TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
    surface = text.find('\n') == std::string::npos
                  ? TTF_RenderUTF8_Blended(font, text.c_str(), white)
                  : TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, 0);
    if (!surface) {
        Log::error(kTag, "cannot render text [%s]: %s", text.c_str(), TTF_GetError());
    }
    return surface;
}

int TextRasterizer::lineHeight(const std::string& fontName, int size) {
    TTF_Font* font = primaryFont(fontName, size, 0);
    return font ? TTF_FontLineSkip(font) : 0;
}

std::vector<uint32_t> TextRasterizer::missingGlyphs(const std::string& text, const std::string& fontName) {
    constexpr int kProbeSize = 24;
    TTF_Font* font = primaryFont(fontName, kProbeSize, 0);
    TTF_Font* fallback = m_ready ? openFont(kFallbackFont, kProbeSize, 0) : nullptr;
    std::vector<uint32_t> missing;
    for (size_t i = 0; i < text.size();) {
        uint32_t code = nextCodepoint(text, i);
        bool provided = (font && TTF_GlyphIsProvided32(font, code)) ||
                        (fallback && TTF_GlyphIsProvided32(fallback, code));
        if (code > 0x20 && !provided) {
            missing.push_back(code);
        }
    }
    return missing;
}

} // namespace rr
