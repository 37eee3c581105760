/*
 * Draws one scene with cairo, a gold coin above a grassy hill against the sky, and saves it as PNG
 * app icons in two sizes.
 */
#include "AppIcons.h"

#include "Icons.h"
#include "Paint.h"

#include <cmath>
#include <cstdio>

namespace contentgen {

namespace {

// Positions are fractions of size, with y growing downwards, so both icons show the same picture.
void paintIcon(cairo_t* cr, double size) {
    fillVertical(cr, 0, size, palette::sky.lighter(0.25), palette::sky);
    // The hill a car would climb, from the lower left to the upper right.
    cairo_move_to(cr, 0, size * 0.78);
    cairo_curve_to(cr, size * 0.35, size * 0.82, size * 0.55, size * 0.52, size, size * 0.58);
    cairo_line_to(cr, size, size);
    cairo_line_to(cr, 0, size);
    cairo_close_path(cr);
    verticalGradient(cr, size * 0.5, size, palette::grass, palette::grass.darker(0.35));
    cairo_fill(cr);
    cairo_save(cr);
    // drawCoin is given no position, so the origin is moved first: to (96, 80.64) for a 192-pixel
    // icon.
    cairo_translate(cr, size * 0.5, size * 0.42);
    drawCoin(cr, size * 0.25, CoinKind::Gold);
    cairo_restore(cr);
}

bool writeIcon(const std::string& path, int size) {
    cairo_surface_t* surface = newSurface(size, size);
    cairo_t* cr = cairo_create(surface);
    paintIcon(cr, size);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    bool ok = writePng(surface, path);
    cairo_surface_destroy(surface);
    if (!ok) {
        std::fprintf(stderr, "contentgen: cannot write %s\n", path.c_str());
    }
    return ok;
}

} // namespace

// If the first icon fails, the second is not attempted.
bool writeAppIcons(const std::string& dir) {
    return writeIcon(dir + "/icon-192.png", 192) && writeIcon(dir + "/icon-512.png", 512);
}

} // namespace contentgen
