/*
 * Packs rendered texts into shared page textures, each text in a padded cell on a shelf of its
 * page. A cell is filled in the scratch buffer m_cell, given a place, then sent to the page's
 * texture, or queued while there is no GL context to send to. The region stored as a text's
 * backend data holds its page by shared pointer and gives the cell back when destroyed, while the
 * atlas list holds pages weakly. So a page goes once no region uses it and it is no longer the
 * current one. GL calls need the atlas's context current.
 */
#include "engine/render/gl/GlTextAtlas.h"

#include "engine/base/Log.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace rr {
namespace {

constexpr const char* kTag = "render";
// Pages are named like the texts on them: not a file to load.
constexpr const char* kTextPath = "<text>";

} // namespace

// Cuts the cell from the left of the chosen gap. With gaps of 50 and 30 and a width of 25, the 30
// is taken and 5 remain. A gap used up exactly is erased, so no zero-width spans stay in the list.
// When nothing fits, x is left as it was.
bool GlTextPage::takeFrom(Shelf& shelf, int width, int& x) {
    // The narrowest gap that fits keeps the wide gaps for wide texts.
    Span* best = nullptr;
    for (Span& span : shelf.free) {
        if (span.width >= width && (!best || span.width < best->width)) {
            best = &span;
        }
    }
    if (!best) {
        return false;
    }
    x = best->x;
    best->x += width;
    best->width -= width;
    if (best->width == 0) {
        shelf.free.erase(shelf.free.begin() + (best - shelf.free.data()));
    }
    return true;
}

// Returns false, with x and y untouched, when the cell exceeds the page or finds neither a gap nor
// rows for a new shelf. While there is room below, a cell 20 high accepts shelves from 20 to 30
// high and opens its own rather than waste a 31 high one.
bool GlTextPage::allocate(int width, int height, int& x, int& y) {
    if (width > m_size || height > m_size) {
        return false;
    }
    const bool roomBelow = m_nextShelfY + height <= m_size;
    // The lowest shelf with a gap for the cell; a much taller one only when no new shelf fits.
    Shelf* best = nullptr;
    for (Shelf& shelf : m_shelves) {
        if (shelf.height < height || (best && shelf.height >= best->height) ||
            (roomBelow && shelf.height > height * 3 / 2)) {
            continue;
        }
        for (const Span& span : shelf.free) {
            if (span.width >= width) {
                best = &shelf;
                break;
            }
        }
    }
    if (!best) {
        if (!roomBelow) {
            return false;
        }
        // A new shelf is exactly as high as the cell that opens it and starts as one gap across
        // the whole page, so the takeFrom below cannot fail.
        m_shelves.push_back({m_nextShelfY, height, {{0, m_size}}});
        m_nextShelfY += height;
        best = &m_shelves.back();
    }
    y = best->y;
    return takeFrom(*best, width, x);
}

// The arguments must be those of the allocated cell, as y alone identifies the shelf; an unknown y
// or too great a height is ignored. The gaps stay sorted by x and never touch each other: with
// gaps {0, 10} and {30, 70}, freeing x 10, width 20 leaves the single gap {0, 100}. Without the
// joining, a freed row would stay split into pieces too narrow for long texts.
void GlTextPage::release(int x, int y, int width, int height) {
    auto shelf = std::find_if(m_shelves.begin(), m_shelves.end(), [y](const Shelf& s) { return s.y == y; });
    if (shelf == m_shelves.end() || height > shelf->height) {
        return;
    }
    std::vector<Span>& free = shelf->free;
    auto next = std::find_if(free.begin(), free.end(), [x](const Span& s) { return s.x > x; });
    const bool joinsNext = next != free.end() && next->x == x + width;
    const bool joinsPrevious = next != free.begin() && std::prev(next)->x + std::prev(next)->width == x;
    if (joinsPrevious && joinsNext) {
        std::prev(next)->width += width + next->width;
        free.erase(next);
    } else if (joinsPrevious) {
        std::prev(next)->width += width;
    } else if (joinsNext) {
        next->x = x;
        next->width += width;
    } else {
        free.insert(next, {x, width});
    }
    // Empty shelves at the bottom go, so their rows can be shelved again at another height.
    while (!m_shelves.empty() && m_shelves.back().free.size() == 1 &&
           m_shelves.back().free[0].width == m_size) {
        // An empty shelf above an occupied one stays and keeps its height. It goes later, in this
        // same loop, once those below it are empty.
        m_nextShelfY = m_shelves.back().y;
        m_shelves.pop_back();
    }
}

GlTextRegion::~GlTextRegion() {
    if (page) {
        page->release(cellX, cellY, cellWidth, cellHeight);
    }
}

std::shared_ptr<GlTextPage> GlTextAtlas::openPage() {
    RefPtr<Texture> texture = Texture::create(kTextPath, kPageSize, kPageSize);
    auto page = std::make_shared<GlTextPage>(texture, kPageSize);
    if (m_deferred) {
        // A name of none, borrowed: the page is still this atlas's (regionOf) until attach names it.
        texture->setBackendData(std::make_unique<GlTextureData>(0, m_context, false));
    } else {
        createPageTexture(*page);
    }
    // Pages whose texts are all gone leave only expired entries, which are dropped here so that
    // the list does not grow with each page opened.
    std::erase_if(m_pages, [](const std::weak_ptr<GlTextPage>& p) { return p.expired(); });
    m_pages.push_back(page);
    return page;
}

void GlTextAtlas::createPageTexture(GlTextPage& page) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Left undefined: every cell is written whole, padding included, before anything samples it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kPageSize, kPageSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    Texture* texture = page.texture();
    texture->takeParamsChanged();
    applyTexParams(texture->getTexParameters());
    texture->setBackendData(std::make_unique<GlTextureData>(name, m_context));
}

// Needs the context current. Page textures are made first because the queued cells are written
// into them. A second call does nothing.
void GlTextAtlas::attach() {
    if (!m_deferred) {
        return;
    }
    // Cleared before the loops: sendCell would otherwise queue each cell again, growing
    // m_pendingCells while it is being walked.
    m_deferred = false;
    for (const std::weak_ptr<GlTextPage>& weak : m_pages) {
        if (std::shared_ptr<GlTextPage> page = weak.lock()) {
            createPageTexture(*page);
        }
    }
    // In the order they were drawn: a label drawn over since shows its last text.
    for (PendingCell& cell : m_pendingCells) {
        // Queued cells hold their page weakly, so those of a page that died before attach are
        // skipped.
        if (std::shared_ptr<GlTextPage> page = cell.page.lock()) {
            m_cell.swap(cell.pixels);
            sendCell(page, cell.x, cell.y, cell.width, cell.height);
        }
    }
    m_pendingCells.clear();
    for (PendingAlone& alone : m_pendingAlone) {
        if (!uploadSurface(*alone.texture, alone.surface, m_context)) {
            Log::error(kTag, "cannot upload a rendered text: %s", SDL_GetError());
        }
        SDL_FreeSurface(alone.surface);
    }
    m_pendingAlone.clear();
}

// The current page is passed over because its caller has just failed to allocate there. Older
// pages are tried before a new one is opened, since texts freed meanwhile may have left gaps. The
// cell must be no larger than a page, which add checks, so that the allocation on the new page
// succeeds.
std::shared_ptr<GlTextPage> GlTextAtlas::pageWithRoom(int width, int height, int& x, int& y) {
    for (const std::weak_ptr<GlTextPage>& weak : m_pages) {
        std::shared_ptr<GlTextPage> page = weak.lock();
        if (page && page != m_current && page->allocate(width, height, x, y)) {
            return page;
        }
    }
    std::shared_ptr<GlTextPage> page = openPage();
    page->allocate(width, height, x, y);
    return page;
}

// Leaves the text in m_cell as RGBA bytes, offset by the padding, with the rest of the cell
// transparent. The surface plus padding on both sides must fit the cell, or the rows would run
// past the buffer; callers check this first.
bool GlTextAtlas::fillCell(SDL_Surface* surface, int cellWidth, int cellHeight) {
    m_cell.assign(static_cast<size_t>(cellWidth) * cellHeight, 0);
    // SDL_ttf renders ARGB8888: swizzled here, without the converted copy SDL would allocate.
    const bool argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888;
    SDL_Surface* rgba = argb ? surface : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        Log::error(kTag, "cannot convert rendered text: %s", SDL_GetError());
        return false;
    }
    for (int row = 0; row < rgba->h; ++row) {
        // Rows are stepped by pitch, which may be more than four bytes times the width.
        const auto* from =
            reinterpret_cast<const unsigned char*>(rgba->pixels) + static_cast<ptrdiff_t>(row) * rgba->pitch;
        auto* to = reinterpret_cast<unsigned char*>(
            &m_cell[static_cast<size_t>(row + kPadding) * cellWidth + kPadding]);
        if (!argb) {
            std::memcpy(to, from, static_cast<size_t>(rgba->w) * 4);
            continue;
        }
        for (int x = 0; x < rgba->w; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, from + x * 4, 4);
            // An ARGB pixel 0x80FF4020 becomes the bytes FF 40 20 80.
            to[x * 4 + 0] = static_cast<unsigned char>(pixel >> 16);
            to[x * 4 + 1] = static_cast<unsigned char>(pixel >> 8);
            to[x * 4 + 2] = static_cast<unsigned char>(pixel);
            to[x * 4 + 3] = static_cast<unsigned char>(pixel >> 24);
        }
    }
    if (!argb) {
        SDL_FreeSurface(rgba);
    }
    return true;
}

// The surface stays the caller's. Room for a longer text widens only the cell: a text 40 wide with
// room for 60 gets a cell of 60 plus padding, but a region and texture 40 wide. If the room alone
// makes the cell too wide for a page, the text is added without it.
RefPtr<Texture> GlTextAtlas::add(SDL_Surface* surface, int roomWidth) {
    const int cellWidth = std::max(surface->w, roomWidth) + 2 * kPadding,
              cellHeight = surface->h + 2 * kPadding;
    if (cellWidth > kPageSize || cellHeight > kPageSize) {
        if (surface->w + 2 * kPadding <= kPageSize && cellHeight <= kPageSize) {
            return add(surface);
        }
        RefPtr<Texture> alone = Texture::create(kTextPath, 0, 0);
        if (m_deferred) {
            // The copy belongs to m_pendingAlone until attach or clear frees it. The size is set
            // at once, so the text can be laid out before its upload.
            SDL_Surface* kept = SDL_DuplicateSurface(surface);
            if (!kept) {
                return nullptr;
            }
            alone->setSize(surface->w, surface->h);
            m_pendingAlone.push_back({alone, kept});
            return alone;
        }
        return uploadSurface(*alone, surface, m_context) ? alone : nullptr;
    }
    if (!fillCell(surface, cellWidth, cellHeight)) {
        return nullptr;
    }
    int x = 0, y = 0;
    if (!m_current || !m_current->allocate(cellWidth, cellHeight, x, y)) {
        m_current = pageWithRoom(cellWidth, cellHeight, x, y);
    }
    sendCell(m_current, x, y, cellWidth, cellHeight);

    auto region = std::make_unique<GlTextRegion>();
    region->page = m_current;
    region->x = x + kPadding;
    region->y = y + kPadding;
    region->width = surface->w;
    region->height = surface->h;
    region->cellX = x;
    region->cellY = y;
    region->cellWidth = cellWidth;
    region->cellHeight = cellHeight;
    RefPtr<Texture> texture = Texture::create(kTextPath, surface->w, surface->h);
    texture->setBackendData(std::move(region));
    return texture;
}

// The size test comes first because fillCell relies on it. The whole cell is sent, which wipes
// whatever a longer previous text left there. On false the old text and its region are unchanged.
bool GlTextAtlas::redraw(GlTextRegion& region, SDL_Surface* surface) {
    if (surface->w + 2 * kPadding > region.cellWidth || surface->h + 2 * kPadding > region.cellHeight ||
        !fillCell(surface, region.cellWidth, region.cellHeight)) {
        return false;
    }
    uploadCell(region);
    region.width = surface->w;
    region.height = surface->h;
    return true;
}

// The alpha rows are packed, width bytes each with no gap. Going from a text 50 wide to one 40
// wide sends a box of 50 plus padding, whose last 10 text columns clear the old glyphs.
bool GlTextAtlas::redraw(GlTextRegion& region, const unsigned char* alpha, int width, int height) {
    if (width + 2 * kPadding > region.cellWidth || height + 2 * kPadding > region.cellHeight) {
        return false;
    }
    // Only the box the old and the new text take can change: the rest of the cell (its room for a longer
    // text) is clear before and after. A counter's label changes every few frames.
    const int boxWidth = std::max(width, region.width) + 2 * kPadding,
              boxHeight = std::max(height, region.height) + 2 * kPadding;
    m_cell.assign(static_cast<size_t>(boxWidth) * boxHeight, 0);
    // White with the text's alpha, as the rasteriser's surfaces are (bytes R, G, B, A); the padding
    // stays clear.
    static_assert(std::endian::native == std::endian::little, "texels are written as little-endian words");
    for (int row = 0; row < height; ++row) {
        uint32_t* to = &m_cell[static_cast<size_t>(row + kPadding) * boxWidth + kPadding];
        const unsigned char* from = alpha + static_cast<size_t>(row) * width;
        for (int x = 0; x < width; ++x) {
            // Alpha 0x80 gives 0x80ffffff, stored as the bytes FF FF FF 80.
            to[x] = 0x00ffffffu | uint32_t(from[x]) << 24;
        }
    }
    sendCell(region.page, region.cellX, region.cellY, boxWidth, boxHeight);
    region.width = width;
    region.height = height;
    return true;
}

void GlTextAtlas::uploadCell(const GlTextRegion& region) {
    sendCell(region.page, region.cellX, region.cellY, region.cellWidth, region.cellHeight);
}

void GlTextAtlas::sendCell(const std::shared_ptr<GlTextPage>& page, int x, int y, int width, int height) {
    if (m_deferred) {
        // The pixels are copied, as m_cell is overwritten by the next text.
        m_pendingCells.push_back({page, x, y, width, height, m_cell});
        return;
    }
    auto* data = dynamic_cast<GlTextureData*>(page->texture()->getBackendData());
    glBindTexture(GL_TEXTURE_2D, data->name());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, m_cell.data());
}

// Null for no texture, for one that is not on a page, and for a text whose page belongs to another
// context.
GlTextRegion* GlTextAtlas::regionOf(Texture* texture) const {
    auto* region = texture ? dynamic_cast<GlTextRegion*>(texture->getBackendData()) : nullptr;
    if (!region) {
        return nullptr;
    }
    auto* page = dynamic_cast<GlTextureData*>(region->page->texture()->getBackendData());
    return page && page->belongsTo(m_context) ? region : nullptr;
}

// Turns the quad's coordinates from the text's own 0 to 1 range into the page's, in place, so it
// must run once per quad. On a page of 512, a text at x 100, 50 wide, maps u 0.5 to 125 / 512.
// Returning the page's texture lets quads of different texts share a batch.
Texture* GlTextAtlas::placeOnPage(const GlTextRegion& region, Quad& quad) {
    const float size = float(region.page->size());
    for (QuadVertex& corner : quad.corners) {
        corner.u = (float(region.x) + corner.u * float(region.width)) / size;
        corner.v = (float(region.y) + corner.v * float(region.height)) / size;
    }
    return region.page->texture();
}

int GlTextAtlas::livePageCount() const {
    return static_cast<int>(std::count_if(m_pages.begin(), m_pages.end(),
                                          [](const std::weak_ptr<GlTextPage>& p) { return !p.expired(); }));
}

// Queued uploads are dropped, freeing the kept surfaces. Pages still used by regions live on until
// those go.
void GlTextAtlas::clear() {
    m_current.reset();
    m_pendingCells.clear();
    for (PendingAlone& alone : m_pendingAlone) {
        SDL_FreeSurface(alone.surface);
    }
    m_pendingAlone.clear();
}

} // namespace rr
