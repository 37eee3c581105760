/*
 * Packs finished cairo pictures into one atlas image and writes it with a plist that says where
 * each frame lies. Frames wait in two lists until write(), which tries several widths, fixes the
 * size, paints and saves. The packing methods leave their result in the x and y of the entries,
 * and both painting and the plists read it from there, so the last packing before them must be the
 * one for the final width.
 */
#include "SpriteSheet.h"

#include "Paint.h"
#include "PlistWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace contentgen {

namespace {

// Free pixels between neighbouring frames and along the atlas border, so a sample just outside a
// frame meets transparent texels and not another picture.
constexpr int kGap = 2;

// Smallest power of two that is not below v: 300 gives 512, 512 stays 512, and zero or less gives
// 1.
int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) {
        p *= 2;
    }
    return p;
}

} // namespace

SpriteSheet::~SpriteSheet() {
    for (auto& e : m_entries) {
        cairo_surface_destroy(e.surface);
    }
    for (auto& e : m_second) {
        cairo_surface_destroy(e.surface);
    }
}

void SpriteSheet::add(const std::string& name, cairo_surface_t* picture) {
    cairo_surface_flush(picture);
    m_entries.push_back({name, picture, 0, 0, cairo_image_surface_get_width(picture),
                         cairo_image_surface_get_height(picture)});
}

void SpriteSheet::addToSecondList(const std::string& name, cairo_surface_t* picture) {
    cairo_surface_flush(picture);
    m_second.push_back({name, picture, 0, 0, cairo_image_surface_get_width(picture),
                        cairo_image_surface_get_height(picture)});
}

const std::vector<std::string> SpriteSheet::names() const {
    std::vector<std::string> out;
    for (const auto& e : m_entries) {
        out.push_back(e.name);
    }
    return out;
}

// Places the frames on shelves in the given order from row `top` down; returns the used height.
int SpriteSheet::placeOnShelves(const std::vector<Entry*>& order, int width, int top) {
    int x = kGap, y = top, shelf = 0;
    for (Entry* e : order) {
        // The right-hand gap counts too. At width 64 a 30-wide frame sits at x 2 and the next
        // would start at 34; 34 + 30 + 2 = 66 is too much, so it opens a new shelf below the
        // tallest frame of this one.
        if (x + e->w + kGap > width) {
            x = kGap;
            y += shelf + kGap;
            shelf = 0;
        }
        e->x = x;
        e->y = y;
        x += e->w + kGap;
        shelf = std::max(shelf, e->h);
    }
    return y + shelf + kGap;
}

// Shelf packing, tallest first; returns the used height.
int SpriteSheet::pack(int width) {
    std::vector<Entry*> order;
    for (auto& e : m_entries) {
        order.push_back(&e);
    }
    // Stable, so frames of equal height keep the order they were added in. Only pointers are
    // sorted; m_entries, and with it the plist, keeps its own order.
    std::stable_sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) { return a->h > b->h; });
    return placeOnShelves(order, width, kGap);
}

int SpriteSheet::packSecond(int width, int top) {
    std::vector<Entry*> order;
    for (auto& e : m_second) {
        order.push_back(&e);
    }
    // Not sorted by height, unlike pack(): these frames keep the order they were added in.
    return placeOnShelves(order, width, top);
}

bool SpriteSheet::writeList(const std::string& path, const std::vector<Entry>& entries,
                            const std::string& png) {
    PlistWriter w;
    w.beginDict();
    w.key("frames");
    w.beginDict();
    for (const auto& e : entries) {
        w.key(e.name);
        w.beginDict();
        w.key("x");
        w.integer(e.x);
        w.key("y");
        w.integer(e.y);
        w.key("width");
        w.integer(e.w);
        w.key("height");
        w.integer(e.h);
        w.endDict();
    }
    w.endDict();
    w.key("metadata");
    w.beginDict();
    w.key("texture");
    w.string(png);
    w.endDict();
    w.endDict();
    return writeTextFile(path, w.finish());
}

bool SpriteSheet::write(const std::string& dir, const std::string& base, const std::string& secondBase) {
    int widest = 0;
    for (const auto& e : m_entries) {
        widest = std::max(widest, e.w + 2 * kGap);
    }
    // Try square-ish power-of-two widths and keep the one with the smallest atlas.
    int bestW = 0, bestH = 0;
    // Every trial overwrites the positions in m_entries, so the chosen width is packed once more
    // after the loop.
    for (int w = nextPowerOfTwo(widest); w <= 4096; w *= 2) {
        int h = nextPowerOfTwo(pack(w));
        long long a = static_cast<long long>(w) * h, best = static_cast<long long>(bestW) * bestH;
        bool squarer = std::abs(w - h) < std::abs(bestW - bestH);
        // On equal area the squarer one wins: 1024 x 1024 replaces 512 x 2048, and 2048 x 512 does
        // not replace it.
        if (bestW == 0 || a < best || (a == best && squarer)) {
            bestW = w;
            bestH = h;
        }
    }
    // The width stays a power of two (it decides the packing); the height ends below the last shelf,
    // rounded to whole 4-row groups: rows below it would only be decoded and uploaded as empty texels.
    // OpenGL ES 2.0 takes such a texture as it clamps and has no mipmaps.
    bestH = (pack(bestW) + 3) / 4 * 4;
    if (!m_second.empty()) {
        bestH = (packSecond(bestW, bestH) + 3) / 4 * 4;
    }

    cairo_surface_t* atlas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bestW, bestH);
    cairo_t* cr = cairo_create(atlas);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (const std::vector<Entry>* list : {&m_entries, &m_second}) {
        for (const auto& e : *list) {
            cairo_set_source_surface(cr, e.surface, e.x, e.y);
            cairo_rectangle(cr, e.x, e.y, e.w, e.h);
            cairo_fill(cr);
        }
    }
    cairo_destroy(cr);
    std::string png = base + ".png";
    bool ok = writePng(atlas, dir + "/" + png);
    cairo_surface_destroy(atlas);

    // The call stands before "&& ok" so that the list is still written when an earlier file
    // failed.
    ok = writeList(dir + "/" + base + ".plist", m_entries, png) && ok;
    if (!m_second.empty()) {
        ok = writeList(dir + "/" + secondBase + ".plist", m_second, png) && ok;
    }
    if (!ok) {
        std::fprintf(stderr, "contentgen: cannot write sheet %s/%s\n", dir.c_str(), base.c_str());
    }
    return ok;
}

} // namespace contentgen
