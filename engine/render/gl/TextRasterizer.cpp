/*
 * Draws UTF-8 text as white pixels whose alpha holds the glyphs' coverage, in two ways. render
 * asks SDL_ttf for a new surface each time, while compose builds a single line as alpha bytes from
 * glyph images cached by glyph. compose relies on its own layout only after neighbouring
 * characters, pair by pair, have come out like render's drawing of them; the kerning found that
 * way is kept and added to the pen in layoutRun and drawRun. Both ways pick fonts through
 * primaryFont and give characters the font lacks to the fallback font, in runs. Compositions and
 * checks share the member buffers, so a composed result holds only until the next compose call.
 */
#include "engine/render/gl/TextRasterizer.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/FallbackFont.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <string_view>

namespace rr {
namespace {

constexpr const char* kTag = "text";

// Debian's copies of the content fonts, for a content tree that lacks them.
std::string systemFont(std::string_view name) {
    if (name == TextRasterizer::kDefaultFont) {
        return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    }
    if (name == FallbackFont::kDefault) {
        return "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    }
    // Other names have no substitute; openFont takes the empty path as a font that cannot be
    // opened.
    return "";
}

// Decodes one UTF-8 sequence at `i` and advances past it; malformed bytes count as one character each.
uint32_t nextCodepoint(std::string_view text, size_t& i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the length: 0xc3 >> 5 is 0x6, so two bytes, and 0xe2 >> 4 is
    // 0xe, so three. A stray continuation byte such as 0x80 matches none and gives 0.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    // A sequence cut off by the end of the text is treated as malformed too, which keeps the reads
    // below inside the text. Moving on by one byte lets the callers' loops finish.
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xfffd;
    }
    // The mask drops the length bits of the lead byte. For 0xc3 0xa9 it is 0x1f, leaving 3, and
    // the loop makes (3 << 6) | 0x29 = 0xe9.
    uint32_t code = length == 1 ? c : c & (0x7f >> length);
    for (size_t k = 1; k < length; ++k) {
        code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    }
    i += length;
    return code;
}

// Zeroes `size` bytes of the buffer; it grows by doubling, so a label that keeps getting longer seldom
// allocates.
void clearTo(std::vector<unsigned char>& buffer, size_t size) {
    // With a capacity of 100, a request for 110 bytes reserves 200. Smaller requests reuse what is
    // there, since assign does not shrink the capacity.
    if (size > buffer.capacity()) {
        buffer.reserve(std::max(size, 2 * buffer.capacity()));
    }
    buffer.assign(size, 0);
}

// Control characters are passed over, so a line break alone does not send a text to the fallback
// font. A space does count, and a malformed byte is looked up as 0xfffd.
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

// A failed start is kept in m_ready: primaryFont then hands out no font, and the destructor does
// not call TTF_Quit.
TextRasterizer::TextRasterizer() {
    m_ready = TTF_Init() == 0;
    if (!m_ready) {
        Log::error(kTag, "cannot start the font renderer: %s", TTF_GetError());
    }
}

TextRasterizer::~TextRasterizer() {
    // Fonts must be closed while the library is still up, so this comes before TTF_Quit. Null
    // entries are fonts that could not be opened.
    for (auto& [key, font] : m_fonts) {
        if (font) {
            TTF_CloseFont(font);
        }
    }
    if (m_ready) {
        TTF_Quit();
    }
}

// Finds or opens a font by name, size and outline. The outline belongs to the key because it is a
// setting of the open font itself, which the other methods read back with TTF_GetFontOutline. The
// cache owns the font; callers must not close it.
TTF_Font* TextRasterizer::openFont(std::string_view name, int size, int outline) {
    if (auto found = m_fonts.find(std::make_tuple(name, size, outline)); found != m_fonts.end()) {
        return found->second;
    }
    const std::string fileName(name);
    std::string path = FileUtils::getInstance()->fullPathForFilename(fileName);
    if (path.empty() && !systemFont(name).empty()) {
        path = systemFont(name);
        Log::warning(kTag, "font %s is not in the content; using %s", fileName.c_str(), path.c_str());
    }
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), size);
    if (!font) {
        Log::error(kTag, "cannot open font [%s] at size %d", fileName.c_str(), size);
    } else if (outline > 0) {
        TTF_SetFontOutline(font, outline);
    }
    // A failure is stored as null as well, so a missing font is searched for and logged once for
    // each size and outline.
    m_fonts[std::make_tuple(fileName, size, outline)] = font;
    return font;
}

// Tries the named font, then the default, then the current fallback. Null means the library did
// not start, the size is not positive, or none of the three opened. The pointer returned also
// identifies the font in the pair checks.
TTF_Font* TextRasterizer::primaryFont(const std::string& fontName, int size, int outline) {
    if (!m_ready || size <= 0) {
        return nullptr;
    }
    TTF_Font* font = fontName.empty() ? nullptr : openFont(fontName, size, outline);
    if (!font) {
        font = openFont(kDefaultFont, size, outline);
    }
    return font ? font : openFont(FallbackFont::get(), size, outline);
}

// Cuts a line into stretches drawn with one font each, in order and without gaps; the runs are
// views into line, which must outlive them. A character that neither font has goes to the
// fallback. An empty line gives no runs.
void TextRasterizer::splitRuns(std::string_view line, TTF_Font* primary, TTF_Font* fallback,
                               std::vector<Run>& runs) {
    size_t runStart = 0;
    TTF_Font* runFont = primary;
    for (size_t i = 0; i < line.size();) {
        size_t at = i;
        uint32_t code = nextCodepoint(line, i);
        // Spaces and control characters stay with the run they follow, so that they do not split
        // it: "ab cd" is one run even if the fallback has its own space.
        if (code <= 0x20) {
            continue;
        }
        TTF_Font* font = TTF_GlyphIsProvided32(primary, code) ? primary : fallback;
        if (font != runFont) {
            // Nothing is pushed when the very first character already needs the fallback, since
            // the primary run would be empty.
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

// Works in two passes: the first renders the runs and notes where each lies in its line, the
// second creates a surface of the total size and blits them. The caller owns the result; null when
// the surface cannot be created.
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
    // The loop includes begin == text.size(), so "a\n" gives two lines, the second empty. After
    // the last line begin is past the size and the loop ends.
    for (size_t begin = 0; begin <= text.size();) {
        size_t end = std::min(text.find('\n', begin), text.size());
        runs.clear();
        splitRuns(text.substr(begin, end - begin), primary, fallback, runs);
        int ascent = TTF_FontAscent(primary);
        for (const Run& run : runs) {
            ascent = std::max(ascent, TTF_FontAscent(run.font));
        }
        // The height starts from the primary font's, so an empty line still takes up its space.
        Line line{pieces.size(), 0, 2 * outline, TTF_FontHeight(primary) + 2 * outline};
        for (const Run& run : runs) {
            SDL_Surface* piece = TTF_RenderUTF8_Blended(run.font, std::string(run.text).c_str(), white);
            if (!piece) {
                continue;
            }
            // Runs share a baseline: with ascents of 20 and 24, the run with 20 is set 4 pixels
            // lower.
            int top = ascent - TTF_FontAscent(run.font);
            // Each piece has the outline's margin on both sides, and neighbours overlap by it.
            // With an outline of 2, pieces 30 and 20 wide go to x = 0 and x = 26, and the line is
            // 46 wide, not 50.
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
            // The pieces are freed here even when there is no surface to draw them on.
            SDL_FreeSurface(piece.surface);
        }
        y += line.height;
    }
    return surface;
}

// Returns a surface the caller must free, or null for empty text, no usable font or a failed
// rendering. The mixed path is taken when the font lacks a character; if the fallback cannot be
// opened either, the text is drawn with the font alone.
SDL_Surface* TextRasterizer::render(const std::string& text, const std::string& fontName, int size,
                                    int outline) {
    TTF_Font* font = primaryFont(fontName, size, outline);
    if (!font || text.empty()) {
        return nullptr;
    }
    SDL_Surface* surface = nullptr;
    if (!providesAll(font, text)) {
        if (TTF_Font* fallback = openFont(FallbackFont::get(), size, outline)) {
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
    // A wrap width of 0 breaks lines at the newlines alone, however long they are.
    surface = text.find('\n') == std::string::npos
                  ? TTF_RenderUTF8_Blended(font, text.c_str(), white)
                  : TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, 0);
    if (!surface) {
        Log::error(kTag, "cannot render text [%s]: %s", text.c_str(), TTF_GetError());
    }
    return surface;
}

// Gives a glyph's metrics and coverage, rendering it on first use. The entry is added before
// anything can fail, so a glyph that could not be drawn stays in the cache with drawn false and
// later calls return null at once.
const TextRasterizer::Glyph* TextRasterizer::glyph(TTF_Font* font, uint32_t code) {
    auto [found, added] = m_glyphs.try_emplace(std::make_pair(font, code));
    Glyph& g = found->second;
    if (!added) {
        return g.drawn ? &g : nullptr;
    }
    const int outline = TTF_GetFontOutline(font);
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, code, &minx, &maxx, &miny, &maxy, &advance) != 0) {
        return nullptr;
    }
    g.left = minx;
    // The glyph's box is kept without the outline, because layoutRun widens the whole run by it
    // once. With minx 1, maxx 13 and an outline of 1 the width is 10.
    g.glyphWidth = maxx - minx - 2 * outline;
    g.top = maxy - 2 * outline;
    g.rows = g.top - miny;
    g.advance = advance;
    const int ascent = TTF_FontAscent(font) - 2 * outline;
    // Where the pen origin and the line's top lie inside the glyph's own image; drawRun subtracts
    // them. A glyph reaching 2 pixels left of the pen with an outline of 1 has xstart 3.
    g.xstart = std::max(0, -g.left) + outline;
    g.ystart = std::max(0, g.top - ascent) + outline;
    SDL_Surface* surface = TTF_RenderGlyph32_Blended(font, code, SDL_Color{255, 255, 255, 255});
    if (!surface) {
        return nullptr;
    }
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888 && SDL_LockSurface(surface) == 0) {
        g.width = surface->w;
        g.height = surface->h;
        // An offset and not a pointer, since the resize below may move the pixels of all the
        // glyphs cached so far.
        g.offset = m_glyphPixels.size();
        m_glyphPixels.resize(g.offset + static_cast<size_t>(g.width) * g.height);
        for (int row = 0; row < g.height; ++row) {
            const auto* from =
                reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(surface->pixels) +
                                                  static_cast<ptrdiff_t>(row) * surface->pitch);
            unsigned char* to = &m_glyphPixels[g.offset + static_cast<size_t>(row) * g.width];
            for (int x = 0; x < g.width; ++x) {
                // Alpha is the top byte of an ARGB8888 pixel; the colour is white throughout and
                // need not be kept.
                to[x] = static_cast<unsigned char>(from[x] >> 24);
            }
        }
        g.drawn = true;
        SDL_UnlockSurface(surface);
    }
    SDL_FreeSurface(surface);
    return g.drawn ? &g : nullptr;
}

// Measures a run and finds where its pen starts; x and y are left to the caller. The pen must move
// here exactly as in drawRun, or the glyphs would not fit the bounds. False when a glyph cannot be
// drawn.
bool TextRasterizer::layoutRun(RunLayout& run) {
    // The bounds `render` gives a line: every glyph's box and the pen's end, from the line's top at the
    // font's ascent, widened by the outline on every side.
    const int outline = TTF_GetFontOutline(run.font);
    const int ascent = TTF_FontAscent(run.font) - 2 * outline;
    int pen = 0, minx = 0, maxx = 0, miny = 0, maxy = TTF_FontHeight(run.font);
    uint32_t previous = 0;
    for (size_t i = 0; i < run.text.size();) {
        const uint32_t code = nextCodepoint(run.text, i);
        const Glyph* g = glyph(run.font, code);
        if (!g) {
            return false;
        }
        if (previous) {
            // Offsets are looked up under the text's primary font, not the run's, because that is
            // how the checks store them.
            pen += pairOffset(run.primary, previous, code);
        }
        previous = code;
        minx = std::min(minx, pen + g->left);
        maxx = std::max(maxx, pen + g->left + g->glyphWidth);
        miny = std::min(miny, ascent - g->top);
        maxy = std::max(maxy, ascent - g->top + g->rows);
        pen += g->advance;
    }
    // The pen's end counts too, so a trailing space widens the run though it has no pixels.
    maxx = std::max(maxx, pen);
    run.width = maxx - minx == 0 ? 0 : maxx - minx + 2 * outline;
    run.height = maxy - miny + 2 * outline;
    // If a glyph reaches 2 pixels left of the start and the outline is 1, the pen starts at column
    // 3, leaving column 0 for the outline.
    run.xstart = (minx < 0 ? -minx : 0) + outline;
    run.ystart = (miny < 0 ? -miny : 0) + outline;
    return true;
}

// Draws a laid-out run into m_composed, which must already hold width x height bytes. layoutRun
// must have succeeded for the run: its glyphs are then cached, so glyph is not tested for null
// here.
void TextRasterizer::drawRun(const RunLayout& run, int width, int height) {
    // The run's own image first, glyphs joined as the rasteriser joins them (the stronger coverage wins),
    // cut to the run's bounds.
    clearTo(m_runPixels, static_cast<size_t>(run.width) * run.height);
    int pen = 0;
    uint32_t previous = 0;
    for (size_t i = 0; i < run.text.size();) {
        const uint32_t code = nextCodepoint(run.text, i);
        const Glyph* g = glyph(run.font, code);
        if (previous) {
            pen += pairOffset(run.primary, previous, code);
        }
        previous = code;
        // The glyph's lone image, moved so that its pen origin lands on the run's pen: the part of it
        // inside the run, with its bounds worked out first so that the rows are plain loops.
        const int dx = run.xstart + pen - g->xstart, dy = run.ystart - g->ystart;
        const int firstRow = std::max(0, -dy), endRow = std::min(g->height, run.height - dy);
        // With dx = -1, a glyph 8 wide in a run 40 wide has its columns 1 to 7 copied to the run's
        // columns 0 to 6.
        const int firstColumn = std::max(0, -dx), endColumn = std::min(g->width, run.width - dx);
        for (int row = firstRow; row < endRow; ++row) {
            const unsigned char* from = &m_glyphPixels[g->offset + static_cast<size_t>(row) * g->width];
            unsigned char* to = &m_runPixels[static_cast<size_t>(row + dy) * run.width + dx + firstColumn];
            for (int x = 0; x < endColumn - firstColumn; ++x) {
                // The bits are joined by OR: 0 changes nothing, 0xff stays full, and 0x80 with
                // 0x40 gives 0xc0.
                to[x] |= from[firstColumn + x];
            }
        }
        pen += g->advance;
    }
    // Then blended over the text so far, as a surface blit blends alpha.
    const int rows = std::min(run.height, height - run.y), columns = std::min(run.width, width - run.x);
    for (int row = 0; row < rows; ++row) {
        const unsigned char* from = &m_runPixels[static_cast<size_t>(row) * run.width];
        unsigned char* to = &m_composed[static_cast<size_t>(run.y + row) * width + run.x];
        for (int x = 0; x < columns; ++x) {
            const unsigned source = from[x], below = to[x];
            // Half over half, 128 on 128, gives 128 + (128 * 127 >> 8) = 191. The shift divides by
            // 256, so even a source of 0 turns 255 into 254.
            to[x] = static_cast<unsigned char>(source + ((below * (255 - source)) >> 8));
        }
    }
}

// Returns false, leaving out untouched, for empty text, line breaks, no font, or a pair that does
// not match render. On success out.alpha points into m_composed and is not the caller's to free.
bool TextRasterizer::compose(std::string_view text, const std::string& fontName, int size, int outline,
                             Composed& out) {
    TTF_Font* font = primaryFont(fontName, size, outline);
    if (!font || text.empty() || text.find('\n') != std::string_view::npos) {
        return false;
    }
    // A pair checked with another fallback font may set differently now.
    if (m_fallbackChecked != FallbackFont::generation()) {
        // Cached glyphs can stay: they are kept by font, and fonts remain open until the
        // destructor.
        m_fallbackChecked = FallbackFont::generation();
        m_checkedPairs.clear();
        m_checkedFonts.clear();
    }
    // The layout here has no shaping: where the rasteriser's shaping moves a pair (kerning), the text is
    // not composed. Each pair is checked once against a rendering of it, and a counter's at once: the
    // digits' pairs with each other, and with a character next to a digit.
    static constexpr std::string_view kDigits = "0123456789 ";
    if (m_checkedFonts.insert(font).second) {
        // Every pair in one text first (the usual outcome: the font kerns none of them), else one by one.
        std::string allPairs;
        for (char a : kDigits) {
            for (char b : kDigits) {
                allPairs.append({a, b});
            }
        }
        // Entries of 0 claim that the characters need no kerning. They stand as results if the
        // comparison below succeeds; the second code 0 marks a character alone, as in pairKey.
        for (char a : kDigits) {
            m_checkedPairs.try_emplace(std::make_tuple(font, uint32_t(a), uint32_t(0)), 0);
        }
        for (size_t k = 0; k + 1 < allPairs.size(); k += 2) {
            m_checkedPairs.try_emplace(
                std::make_tuple(font, uint32_t(allPairs[k]), uint32_t(allPairs[k + 1])), 0);
        }
        SDL_Surface* rendered = renderLocked(allPairs, fontName, size, outline);
        const bool plain = rendered && composesAs(rendered, font, allPairs, size, outline);
        if (rendered) {
            SDL_UnlockSurface(rendered);
            SDL_FreeSurface(rendered);
        }
        if (!plain) {
            // The assumed entries must go first, because composesLikeRender takes an existing
            // entry as already settled.
            for (char a : kDigits) {
                m_checkedPairs.erase(std::make_tuple(font, uint32_t(a), uint32_t(0)));
                for (char b : kDigits) {
                    m_checkedPairs.erase(std::make_tuple(font, uint32_t(a), uint32_t(b)));
                }
            }
            for (char a : kDigits) {
                composesLikeRender(font, std::string_view(&a, 1), fontName, size, outline);
                for (char b : kDigits) {
                    const char pair[] = {a, b};
                    composesLikeRender(font, std::string_view(pair, 2), fontName, size, outline);
                }
            }
        }
    }
    // Each character is checked together with the one before it, the first alone: "12km" is
    // checked as "1", "12", "2k" and "km".
    size_t previousStart = std::string_view::npos;
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        nextCodepoint(text, i);
        const size_t from = previousStart == std::string_view::npos ? start : previousStart;
        const std::string_view piece = text.substr(from, i - from);
        // A digit next to another character: the other nine digits beside it are checked with it.
        const bool digitFirst = piece.size() > 1 && piece.front() >= '0' && piece.front() <= '9';
        const bool digitLast = piece.size() > 1 && piece.back() >= '0' && piece.back() <= '9';
        // Five bytes hold a digit and the longest UTF-8 character. A pair already checked had its
        // other digits tried at that time.
        if ((digitFirst || digitLast) && piece.size() <= 5 && !m_checkedPairs.count(pairKey(font, piece))) {
            char pair[5];
            std::copy(piece.begin(), piece.end(), pair);
            for (char digit : kDigits.substr(0, 10)) {
                // For "5k" this checks "0k" to "9k", so a later "6k" finds its answer ready.
                pair[digitFirst ? 0 : piece.size() - 1] = digit;
                composesLikeRender(font, std::string_view(pair, piece.size()), fontName, size, outline);
            }
        }
        // The failed pair is remembered, so the same text is refused the next time without
        // rendering it again.
        if (!composesLikeRender(font, piece, fontName, size, outline)) {
            return false;
        }
        previousStart = start;
    }
    return composeLaidOut(font, text, size, outline, out);
}

// The key of a piece of one or two characters, which must not be empty; the second code is 0 for
// one character.
std::tuple<TTF_Font*, uint32_t, uint32_t> TextRasterizer::pairKey(TTF_Font* font, std::string_view piece) {
    size_t i = 0;
    const uint32_t first = nextCodepoint(piece, i);
    const uint32_t second = i < piece.size() ? nextCodepoint(piece, i) : 0;
    return std::make_tuple(font, first, second);
}

// Unknown and failed pairs count as 0. While composesLikeRender tries offsets, this returns the
// one on trial.
int TextRasterizer::pairOffset(TTF_Font* primary, uint32_t first, uint32_t second) const {
    auto found = m_checkedPairs.find(std::make_tuple(primary, first, second));
    return found == m_checkedPairs.end() || found->second == kNotComposed ? 0 : found->second;
}

// On success the surface is locked, and the caller must unlock it and then free it. Other pixel
// formats give null, since the comparison reads alpha as the top byte.
SDL_Surface* TextRasterizer::renderLocked(std::string_view text, const std::string& fontName, int size,
                                          int outline) {
    SDL_Surface* rendered = render(std::string(text), fontName, size, outline);
    if (rendered &&
        (rendered->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_LockSurface(rendered) != 0)) {
        SDL_FreeSurface(rendered);
        return nullptr;
    }
    return rendered;
}

// Composes the text and compares its alpha with a locked rendering of it. This overwrites
// m_composed, so compose finishes its checks before it lays out the real text.
bool TextRasterizer::composesAs(const SDL_Surface* rendered, TTF_Font* font, std::string_view text, int size,
                                int outline) {
    Composed composed;
    // The sizes must match exactly, which also keeps the loops below within both images.
    bool same = composeLaidOut(font, text, size, outline, composed) && composed.width == rendered->w &&
                composed.height == rendered->h;
    for (int y = 0; same && y < rendered->h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(rendered->pixels) +
                                              static_cast<ptrdiff_t>(y) * rendered->pitch);
        const unsigned char* mine = composed.alpha + static_cast<size_t>(y) * composed.width;
        for (int x = 0; same && x < rendered->w; ++x) {
            // Blending rounds a little differently where runs of two fonts meet.
            same = std::abs(int(row[x] >> 24) - int(mine[x])) <= 2;
        }
    }
    return same;
}

// Checks a piece once and remembers the outcome. The entry starts as kNotComposed, so a piece that
// cannot be rendered is remembered as failed too.
bool TextRasterizer::composesLikeRender(TTF_Font* font, std::string_view piece, const std::string& fontName,
                                        int size, int outline) {
    const auto key = pairKey(font, piece);
    const uint32_t second = std::get<2>(key);
    auto [found, added] = m_checkedPairs.try_emplace(key, kNotComposed);
    if (!added) {
        return found->second != kNotComposed;
    }
    SDL_Surface* rendered = renderLocked(piece, fontName, size, outline);
    if (!rendered) {
        return false;
    }
    // The pair's kerning in whole pixels, found by trying the offsets near none.
    for (int offset : {0, -1, 1, -2, 2, -3, 3, -4, 4}) {
        // The offset must be in the map before composing, because the layout reads it from there
        // through pairOffset. For a pair kerned by -1, 0 fails, -1 matches and stays as the
        // result.
        found->second = offset;
        const bool same = composesAs(rendered, font, piece, size, outline);
        // A lone character has no pair to move, so the first trial decides.
        if (same || second == 0) {
            found->second = same ? offset : kNotComposed;
            break;
        }
        found->second = kNotComposed;
    }
    SDL_UnlockSurface(rendered);
    SDL_FreeSurface(rendered);
    return found->second != kNotComposed;
}

// Lays out and draws one line with the offsets known so far, without comparing it with render;
// both compose and composesAs end up here. out is set on success alone.
bool TextRasterizer::composeLaidOut(TTF_Font* font, std::string_view text, int size, int outline,
                                    Composed& out) {
    m_layouts.clear();
    int width = 0, height = 0;
    if (providesAll(font, text)) {
        m_layouts.push_back({font, font, text, 0, 0, 0, 0, 0, 0});
        if (!layoutRun(m_layouts.back())) {
            return false;
        }
        width = m_layouts.back().width;
        height = m_layouts.back().height;
    } else {
        // As renderMixed: runs side by side, their outlines overlapping, on the tallest ascent.
        TTF_Font* fallback = openFont(FallbackFont::get(), size, outline);
        if (!fallback) {
            return false;
        }
        m_runs.clear();
        splitRuns(text, font, fallback, m_runs);
        int ascent = TTF_FontAscent(font);
        for (const Run& run : m_runs) {
            ascent = std::max(ascent, TTF_FontAscent(run.font));
        }
        const int rim = TTF_GetFontOutline(font);
        width = 2 * rim;
        height = TTF_FontHeight(font) + 2 * rim;
        for (const Run& run : m_runs) {
            RunLayout layout{
                font, run.font, run.text, 0, 0, 0, 0, width - 2 * rim, ascent - TTF_FontAscent(run.font)};
            // A run that cannot be laid out or has no width is left out, much as renderMixed
            // passes over a piece that fails to render.
            if (!layoutRun(layout) || layout.width == 0) {
                continue;
            }
            width += layout.width - 2 * rim;
            height = std::max(height, layout.y + layout.height);
            m_layouts.push_back(layout);
        }
    }
    if (width <= 0 || height <= 0) {
        return false;
    }
    clearTo(m_composed, static_cast<size_t>(width) * height);
    // Drawn from left to right as in renderMixed, since the order decides which run lies on top
    // where outlines overlap.
    for (const RunLayout& run : m_layouts) {
        drawRun(run, width, height);
    }
    out.alpha = m_composed.data();
    out.width = width;
    out.height = height;
    return true;
}

// The distance between baselines without an outline, or 0 when no font can be opened.
int TextRasterizer::lineHeight(const std::string& fontName, int size) {
    TTF_Font* font = primaryFont(fontName, size, 0);
    return font ? TTF_FontLineSkip(font) : 0;
}

// Lists characters that neither the chosen font nor the fallback has, in text order and with
// repeats. Spaces and control characters are left out; if no font opens, all the others are
// listed. The size serves to open the fonts, and nothing is drawn.
std::vector<uint32_t> TextRasterizer::missingGlyphs(const std::string& text, const std::string& fontName) {
    constexpr int kProbeSize = 24;
    TTF_Font* font = primaryFont(fontName, kProbeSize, 0);
    TTF_Font* fallback = m_ready ? openFont(FallbackFont::get(), kProbeSize, 0) : nullptr;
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
