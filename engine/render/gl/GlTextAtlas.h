#pragma once

#include "engine/render/Renderer.h"
#include "engine/render/gl/GlTexture.h"

#include <memory>
#include <vector>

struct SDL_Surface;

namespace rr {

// One GL texture that many rendered texts share, filled shelf by shelf, top to bottom. A text's cell is
// handed back when the text goes, and later texts take the freed space, so a label that keeps changing
// (a distance counting up) does not use up pages. A page goes with the last text on it.
class GlTextPage {
public:
    GlTextPage(RefPtr<Texture> texture, int size) : m_texture(std::move(texture)), m_size(size) {}

    Texture* texture() const { return m_texture.get(); }
    int size() const { return m_size; }
    // The top-left corner of a free cell of that size; false when the page has no room left for it.
    bool allocate(int width, int height, int& x, int& y);
    // Gives back a cell that allocate handed out.
    void release(int x, int y, int width, int height);

private:
    struct Span {
        int x;
        int width;
    };
    struct Shelf {
        int y;
        int height;
        std::vector<Span> free; // by x, never touching each other
    };
    static bool takeFrom(Shelf& shelf, int width, int& x);

    RefPtr<Texture> m_texture;
    int m_size;
    std::vector<Shelf> m_shelves; // by y
    int m_nextShelfY = 0;
};

// Where one text lies on its page, in page pixels. Holding it keeps the page alive; its cell (the text
// and its padding) goes back to the page with it.
struct GlTextRegion : Texture::BackendData {
    ~GlTextRegion() override;

    std::shared_ptr<GlTextPage> page;
    int x = 0, y = 0, width = 0, height = 0;
    int cellX = 0, cellY = 0, cellWidth = 0, cellHeight = 0;
};

// Puts rendered texts onto shared pages so that labels drawn one after another batch into one draw call.
// Each text still gets a texture of its own (its size is the text's); the renderer draws it from its page.
class GlTextAtlas {
public:
    static constexpr int kPageSize = 1024;
    // Transparent pixels around each text, so that filtering never reaches a neighbour's glyphs.
    static constexpr int kPadding = 2;

    explicit GlTextAtlas(std::shared_ptr<GlContextToken> context) : m_context(std::move(context)) {}

    // A texture for the surface's pixels (its size in pixels), on a page; a text too large for a page
    // gets a GL texture of its own. Null when the surface cannot be converted. A cell at least roomWidth
    // wide leaves room for a longer text to be drawn over it later (redraw).
    RefPtr<Texture> add(SDL_Surface* surface, int roomWidth = 0);
    // Draws the surface over a text's cell when it fits there; false (nothing changed) when it does not.
    bool redraw(GlTextRegion& region, SDL_Surface* surface);
    // The same for white text given as alpha only (width x height, row by row); allocates nothing.
    bool redraw(GlTextRegion& region, const unsigned char* alpha, int width, int height);
    // Where a text lies, or null when it is not on a page of this atlas (another context's, an image).
    GlTextRegion* regionOf(Texture* texture) const;
    // Moves the quad's texture coordinates from the text onto its page; returns the page to draw with.
    static Texture* placeOnPage(const GlTextRegion& region, Quad& quad);
    // Pages that are still in use (by texts, or as the one being filled).
    int livePageCount() const;
    void clear();
    // Until attach, nothing is sent to GL: pages and cells are kept and sent by attach, which needs the
    // context current. Texts can then be laid out while the context is still being made.
    void deferUploads() { m_deferred = true; }
    void attach();

private:
    struct PendingCell {
        std::weak_ptr<GlTextPage> page;
        int x, y, width, height;
        std::vector<uint32_t> pixels;
    };
    struct PendingAlone {
        RefPtr<Texture> texture;
        SDL_Surface* surface; // owned until sent
    };
    void createPageTexture(GlTextPage& page);
    void sendCell(const std::shared_ptr<GlTextPage>& page, int x, int y, int width, int height);

    std::shared_ptr<GlTextPage> openPage();
    // A live page with room for the cell (allocated there), or a new one.
    std::shared_ptr<GlTextPage> pageWithRoom(int width, int height, int& x, int& y);

    // The cell's pixels, RGBA, padding included, ready for upload; false when the surface cannot be read.
    bool fillCell(SDL_Surface* surface, int cellWidth, int cellHeight);
    void uploadCell(const GlTextRegion& region);

    std::shared_ptr<GlContextToken> m_context;
    std::vector<uint32_t> m_cell; // kept between texts: an upload allocates nothing
    std::shared_ptr<GlTextPage> m_current;
    std::vector<std::weak_ptr<GlTextPage>> m_pages;
    bool m_deferred = false;
    std::vector<PendingCell> m_pendingCells;
    std::vector<PendingAlone> m_pendingAlone;
};

} // namespace rr
