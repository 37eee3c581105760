#pragma once

#include "engine/render/Renderer.h"
#include "engine/render/gl/GlTexture.h"

#include <memory>
#include <vector>

struct SDL_Surface;

namespace rr {

// One GL texture that many rendered texts share, filled shelf by shelf, top to bottom. Space is never
// handed out twice: a full page stays as it is for the texts on it and goes with the last of them.
class GlTextPage {
public:
    GlTextPage(RefPtr<Texture> texture, int size) : m_texture(std::move(texture)), m_size(size) {}

    Texture* texture() const { return m_texture.get(); }
    int size() const { return m_size; }
    // The top-left corner of a free cell of that size; false when the page has no room left for it.
    bool allocate(int width, int height, int& x, int& y);

private:
    struct Shelf {
        int y;
        int height;
        int used;
    };
    RefPtr<Texture> m_texture;
    int m_size;
    std::vector<Shelf> m_shelves;
    int m_nextShelfY = 0;
};

// Where one text lies on its page, in page pixels. Holding it keeps the page alive.
struct GlTextRegion : Texture::BackendData {
    std::shared_ptr<GlTextPage> page;
    int x = 0, y = 0, width = 0, height = 0;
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
    // gets a GL texture of its own. Null when the surface cannot be converted.
    RefPtr<Texture> add(SDL_Surface* surface);
    // Where a text lies, or null when it is not on a page of this atlas (another context's, an image).
    GlTextRegion* regionOf(Texture* texture) const;
    // Moves the quad's texture coordinates from the text onto its page; returns the page to draw with.
    static Texture* placeOnPage(const GlTextRegion& region, Quad& quad);
    // Pages that are still in use (by texts, or as the one being filled).
    int livePageCount() const;
    void clear();

private:
    std::shared_ptr<GlTextPage> openPage();

    std::shared_ptr<GlContextToken> m_context;
    std::shared_ptr<GlTextPage> m_current;
    std::vector<std::weak_ptr<GlTextPage>> m_pages;
};

} // namespace rr
