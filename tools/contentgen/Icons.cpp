/*
 * Draws small coin and fuel symbols around the origin of the caller's context, so the caller picks
 * the place, and any squash, with the cairo transform. Each symbol is built from back to front,
 * with later shapes covering parts of earlier ones. Outlined lines come from stroking one path
 * twice, first wide and dark, then narrower in colour. The functions share no state and finish
 * with an empty path, but they leave the source colour and line settings changed.
 */
#include "Icons.h"

#include <cmath>

namespace contentgen {

namespace {

// base colours the face of the coin, rim its edge, ring and shading.
struct CoinLook {
    Rgb base, rim;
};

// The Diamond coin has a gold-toned body too; its gem is added by drawCoin(). The return after the
// switch serves a value outside the enumerators.
CoinLook lookOf(CoinKind k) {
    switch (k) {
    case CoinKind::Bronze:
        return {Rgb::of(214, 132, 64), Rgb::of(140, 76, 30)};
    case CoinKind::Silver:
        return {Rgb::of(214, 224, 236), Rgb::of(110, 124, 146)};
    case CoinKind::Gold:
        return {palette::gold, Rgb::of(190, 120, 10)};
    case CoinKind::Diamond:
        return {Rgb::of(255, 214, 90), Rgb::of(170, 90, 10)};
    }
    return {palette::gold, palette::brown};
}

// r is half the gem's width. The gem reaches from -0.75 r to r in height, so it hangs slightly
// below the origin.
void gem(cairo_t* cr, double r) {
    // a cut gem: crown above, pavilion below
    cairo_new_path(cr);
    cairo_move_to(cr, -r, -r * 0.25);
    cairo_line_to(cr, -r * 0.55, -r * 0.75);
    cairo_line_to(cr, r * 0.55, -r * 0.75);
    cairo_line_to(cr, r, -r * 0.25);
    cairo_line_to(cr, 0, r);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(-r, -r, r, r);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.75, 0.97, 1.0);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 0.30, 0.75, 0.98);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.45, 0.30, 0.90);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    strokeColor(cr, palette::navy, 1.8);
    // The outer outline has to go first, or the white facet lines would be stroked over the navy
    // edge as well.
    cairo_new_path(cr);
    cairo_move_to(cr, -r, -r * 0.25);
    cairo_line_to(cr, r, -r * 0.25);
    cairo_move_to(cr, -r * 0.3, -r * 0.75);
    cairo_line_to(cr, -r * 0.45, -r * 0.25);
    cairo_line_to(cr, 0, r);
    cairo_line_to(cr, r * 0.45, -r * 0.25);
    cairo_line_to(cr, r * 0.3, -r * 0.75);
    strokeColor(cr, palette::white, 1.0, 0.7);
    cairo_new_path(cr);
}

} // namespace

void drawCoin(cairo_t* cr, double radius, CoinKind kind) {
    CoinLook look = lookOf(kind);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, radius - 1, 0, 2 * M_PI);
    setColor(cr, look.rim.darker(0.35));
    cairo_fill(cr);
    // The face is smaller than the dark disc and sits 1 px higher, which gives the coin a thicker
    // lower edge. For radius 20 the disc spans y = -19 to 19 and the face -18 to 16: 1 px of dark
    // shows above, 3 px below.
    cairo_arc(cr, 0, -1, radius - 3, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(-radius * 0.35, -radius * 0.4, 1, 0, 0, radius);
    Rgb hi = look.base.lighter(0.45);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 0.7, look.base.r, look.base.g, look.base.b);
    cairo_pattern_add_color_stop_rgb(g, 1, look.rim.r, look.rim.g, look.rim.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_arc(cr, 0, -1, radius * 0.68, 0, 2 * M_PI);
    strokeColor(cr, look.rim, radius * 0.08, 0.8);
    cairo_new_path(cr);
    if (kind == CoinKind::Diamond) {
        gem(cr, radius * 0.55);
    } else {
        // The dark star is drawn first and a light one slightly up and left over it, so the dark
        // rest looks like a relief edge.
        star(cr, 0, -1, radius * 0.45, radius * 0.2, 5);
        setColor(cr, look.rim.darker(0.1));
        cairo_fill(cr);
        star(cr, -0.8, -2, radius * 0.45, radius * 0.2, 5);
        setColor(cr, look.base.lighter(0.6));
        cairo_fill(cr);
    }
    // The unit circle becomes a flat, tilted ellipse through the transform. Restoring before the
    // fill is fine, because cairo keeps the path as already transformed and save/restore does not
    // cover it.
    cairo_save(cr);
    cairo_translate(cr, -radius * 0.35, -radius * 0.5);
    cairo_rotate(cr, -0.6);
    cairo_scale(cr, radius * 0.28, radius * 0.12);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    setColor(cr, palette::white, 0.75);
    cairo_fill(cr);
}

void drawFuelCan(cairo_t* cr, double w, double h) {
    double x = -w / 2, y = -h / 2;
    // handle
    roundedRect(cr, x + w * 0.18, y + 2, w * 0.42, h * 0.2, 4);
    // Handle and spout are drawn before the body, which hides their lower ends.
    strokeColor(cr, palette::navy, 6);
    strokeColor(cr, palette::red.darker(0.2), 3);
    cairo_new_path(cr);
    // spout
    cairo_new_path(cr);
    cairo_move_to(cr, x + w * 0.66, y + h * 0.18);
    cairo_line_to(cr, x + w * 0.84, y + 2);
    strokeColor(cr, palette::navy, 8);
    strokeColor(cr, Rgb::of(230, 200, 60), 5);
    cairo_new_path(cr);
    roundedRect(cr, x + 3, y + h * 0.16, w - 6, h * 0.84 - 3, 7);
    fillVertical(cr, y, y + h, palette::red.lighter(0.25), palette::red.darker(0.25));
    strokeColor(cr, palette::navy, 3);
    cairo_new_path(cr);
    // embossed cross
    cairo_move_to(cr, x + w * 0.25, y + h * 0.35);
    cairo_line_to(cr, x + w * 0.75, y + h * 0.85);
    cairo_move_to(cr, x + w * 0.75, y + h * 0.35);
    cairo_line_to(cr, x + w * 0.25, y + h * 0.85);
    strokeColor(cr, palette::red.darker(0.45), 4);
    cairo_new_path(cr);
    roundedRect(cr, x + 7, y + h * 0.22, w * 0.18, h * 0.5, 3);
    setColor(cr, palette::white, 0.35);
    cairo_fill(cr);
}

void drawFuelPump(cairo_t* cr, double s, Rgb color) {
    // The pump is laid out on a grid of 40 units, and line widths scale with it. For s = 36, u is
    // 0.9 and the body is 28.8 px high.
    double u = s / 40;
    roundedRect(cr, -14 * u, -16 * u, 18 * u, 32 * u, 3 * u);
    setColor(cr, color);
    cairo_fill_preserve(cr);
    strokeColor(cr, palette::navy, 2.5 * u);
    cairo_new_path(cr);
    roundedRect(cr, -11 * u, -12 * u, 12 * u, 9 * u, 2 * u);
    setColor(cr, palette::white);
    cairo_fill(cr);
    cairo_move_to(cr, 4 * u, -10 * u);
    cairo_line_to(cr, 12 * u, -4 * u);
    cairo_line_to(cr, 12 * u, 8 * u);
    cairo_line_to(cr, 15 * u, 10 * u);
    cairo_line_to(cr, 15 * u, -8 * u);
    strokeColor(cr, palette::navy, 4.5 * u);
    strokeColor(cr, color, 2.5 * u);
    cairo_new_path(cr);
}

// The gold line stays 1.5 px wide at any radius, so small sparkles look more golden than large
// ones.
void drawSparkle(cairo_t* cr, double r, double alpha) {
    star(cr, 0, 0, r, r * 0.18, 4);
    setColor(cr, palette::white, alpha);
    cairo_fill_preserve(cr);
    strokeColor(cr, palette::gold, 1.5, alpha);
    cairo_new_path(cr);
}

} // namespace contentgen
