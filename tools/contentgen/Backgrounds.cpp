#include "Backgrounds.h"

#include "Paint.h"
#include "Themes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace contentgen {

namespace {

// Takes over the surface: it is destroyed whether or not the write succeeds, so callers must not
// touch it afterwards.
bool save(cairo_surface_t* s, const std::string& path) {
    cairo_surface_flush(s);
    bool ok = writePng(s, path);
    cairo_surface_destroy(s);
    if (!ok) {
        std::fprintf(stderr, "contentgen: cannot write %s\n", path.c_str());
    }
    return ok;
}

bool savePainted(int w, int h, const std::string& path, const std::function<void(cairo_t*)>& painter) {
    cairo_surface_t* s = newSurface(w, h);
    cairo_t* cr = cairo_create(s);
    painter(cr);
    cairo_destroy(cr);
    return save(s, path);
}

// Cairo's ARGB32 format wants colour already multiplied by alpha, so no channel may exceed the
// alpha byte. Clamping both inputs first ensures that. White at alpha 0.5 gives 127.5, rounded to
// 128, in all four bytes: 0x80808080.
uint32_t packPixel(Rgb c, double a) {
    a = std::clamp(a, 0.0, 1.0);
    auto ch = [a](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * a * 255)); };
    return (static_cast<uint32_t>(std::lround(a * 255)) << 24) | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
}

// Per-pixel picture (premultiplied ARGB) from a colour-and-alpha function.
cairo_surface_t* pixels(int w, int h, const std::function<std::pair<Rgb, double>(int x, int y)>& fn) {
    cairo_surface_t* s = newSurface(w, h);
    // Direct memory access needs a flush before it and a mark_dirty after it, or cairo may work
    // from stale pixels.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        // The stride is in bytes and may be larger than w * 4, so the row is found on the byte
        // pointer before the cast.
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            auto [c, a] = fn(x, y);
            row[x] = packPixel(c, a);
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// Value noise that repeats every `period` lattice steps both ways, so a picture made of it tiles in x and y.
double tilingNoise(double x, double y, int period, uint32_t seed) {
    return periodicNoise(x, std::fmod(y, period), period, seed) * (1 - std::fmod(y, period) / period) +
           periodicNoise(x, std::fmod(y, period) - period, period, seed) * (std::fmod(y, period) / period);
}

// Ground texture: soil in soft strata with stones at every depth. It tiles both ways (every feature is
// drawn at x, y and their +- 512 neighbours), because the ground repeats it downward and upward: a
// column of high ground shows the same grain as a low one instead of a stretched edge row.
cairo_surface_t* terrainTexture(const Theme& t, uint32_t seed) {
    cairo_surface_t* s = pixels(512, 512, [&](int x, int y) {
        // Light at the tile's top and bottom rows, darkest in its middle, so the seam between two tiles
        // shows no step.
        double depth = 0.5 - 0.5 * std::cos(y / 512.0 * 2 * M_PI);
        double n = tilingNoise(x / 32.0, y / 32.0, 16, seed);
        double fine = tilingNoise(x / 4.0, y / 4.0, 128, seed + 7);
        double grain = 0.09 + depth * 0.08;
        double strata =
            0.5 + 0.5 * std::sin(y / 512.0 * 2 * M_PI * 6 + 2 * tilingNoise(x / 64.0, y / 64.0, 8, seed + 3));
        Rgb c = t.soilTop.mix(t.soilDeep, depth * 0.6 + strata * 0.2);
        c = c.mix(c.darker(0.5), (n - 0.5) * grain * 2 + (fine - 0.5) * grain);
        return std::pair<Rgb, double>(c, 1.0);
    });
    return s;
}

void decorateTerrain(cairo_surface_t* s, const Theme& t, uint32_t seed) {
    cairo_t* cr = cairo_create(s);
    Rng rng(seed);
    for (int i = 0; i < 110; ++i) {
        double y = rng.range(0, 512);
        double x = rng.range(0, 512), rx = rng.range(4, 14), ry = rx * rng.range(0.5, 0.8);
        double shade = rng.range(0, 1);
        for (double dx : {-512.0, 0.0, 512.0}) {
            for (double dy : {-512.0, 0.0, 512.0}) {
                cairo_save(cr);
                cairo_translate(cr, x + dx, y + dy);
                cairo_scale(cr, rx, ry);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(cr);
                Rgb stone = t.decor == Decor::Volcano && shade > 0.7
                                ? t.soilSpeck
                                : t.soilSpeck.mix(t.soilDeep, shade * 0.6);
                setColor(cr, stone, 0.85);
                cairo_fill_preserve(cr);
                strokeColor(cr, t.soilDeep.darker(0.3), 1.5, 0.6);
                cairo_new_path(cr);
            }
        }
    }
    cairo_destroy(cr);
}

// Surface band: row 0 is the top of the ground at the curve; the band fades into the soil below row 18.
cairo_surface_t* surfaceTexture(const Theme& t, uint32_t seed) {
    const bool blades = t.decor == Decor::Meadow || t.decor == Decor::Dusk;
    return pixels(128, 32, [&](int x, int y) {
        // The y argument is constant, so each column has a single value and therefore a single
        // height for its blade or bump.
        double n = periodicNoise(x / 4.0, 0, 32, seed);
        double n2 = periodicNoise(x / 2.0, y / 3.0, 64, seed + 1);
        double top = 0;
        if (blades) {
            top = 7 * n * (x % 3 == 0 ? 1.0 : 0.55);
        } else if (t.decor == Decor::Snow) {
            // Lumpy drifts along the top.
            top = 2.5 * periodicNoise(x / 16.0, 0, 8, seed) + 2.5 * std::fabs(std::sin(x * M_PI / 32.0));
        } else if (t.decor == Decor::Desert) {
            top = 2.5 * periodicNoise(x / 16.0, 0, 8, seed) + 1.5 * std::sin(x * M_PI / 16.0);
        } else {
            top = 2 * n;
        }
        // Turns the fractional top into a soft edge. With top = 2.5, row 1 is clear, row 2 gets
        // alpha 0.5 and row 3 is opaque.
        double alpha = std::clamp(y + 1 - top, 0.0, 1.0);
        if (y > 18) {
            // Row 19 keeps 12/13 of its alpha and row 31 reaches 0.
            alpha *= std::clamp((31 - y) / 13.0, 0.0, 1.0);
        }
        double shade = std::clamp((y - top) / 20.0, 0.0, 1.0);
        Rgb c = t.surface.lighter(y - top < 3 ? 0.18 : 0).mix(t.surfaceEdge, shade);
        c = c.mix(c.darker(0.3), (n2 - 0.5) * 0.5);
        const double below = y - top;
        switch (t.decor) {
        case Decor::Snow:
            // A bright rim, glints in it, and a blue shade under the drifts.
            c = below < 2.5 ? c.lighter(0.6)
                            : c.mix(Rgb::of(170, 200, 240), std::clamp(below / 24.0, 0.0, 0.4));
            if (below >= 1 && below < 7 && n2 > 0.82) {
                c = palette::white;
            }
            break;
        case Decor::Desert:
            // Wind ripples running across the sand.
            c = c.mix(c.darker(0.25), 0.5 + 0.5 * std::sin((x + 2.0 * y) * M_PI / 5.0) > 0.8 ? 0.45 : 0.0);
            if (below < 2) {
                c = c.lighter(0.3);
            }
            break;
        case Decor::Volcano:
            // Lava: a glowing crust at the top, embers in it, darker rock below.
            if (below < 4) {
                // The glow weighs 0.75 at the edge and falls to about 0.27 just before four rows
                // down.
                c = c.mix(Rgb::of(255, 214, 80), 0.75 - below * 0.12);
            } else if (n2 > 0.78) {
                c = Rgb::of(255, 150, 40);
            } else if (n2 < 0.3) {
                c = c.darker(0.35);
            }
            break;
        case Decor::Moon:
            // Small craters: dark rims with a lit lower edge.
            if (n2 > 0.7 && n2 < 0.76) {
                c = c.darker(0.35);
            } else if (n2 >= 0.76 && n2 < 0.8) {
                c = c.lighter(0.25);
            }
            break;
        default:
            break;
        }
        return std::pair<Rgb, double>(c, alpha);
    });
}

void menuBackground(cairo_t* cr) {
    const Theme& t = theme(1);
    drawBackground(cr, t, 1000);
    // soft sun rays from the top left
    for (int i = 0; i < 10; ++i) {
        double a0 = 0.1 + i * 0.16, a1 = a0 + 0.07;
        cairo_new_path(cr);
        cairo_move_to(cr, -40, -40);
        // The far corner is about 1156 px from (-40, -40), so a length of 1600 puts the blunt end
        // of each ray outside the 960 x 540 picture.
        cairo_line_to(cr, -40 + 1600 * std::cos(a0), -40 + 1600 * std::sin(a0));
        cairo_line_to(cr, -40 + 1600 * std::cos(a1), -40 + 1600 * std::sin(a1));
        cairo_close_path(cr);
        setColor(cr, palette::white, 0.07);
        cairo_fill(cr);
    }
    // Drawn last, so the ground lies over the rays.
    drawGroundBand(cr, t, 960, 470, 22, 0.4);
}

void dot(cairo_t* cr, bool selected) {
    if (selected) {
        glossyCircle(cr, 12.5, 12, 11.5, palette::gold, 2.5);
    } else {
        cairo_arc(cr, 12.5, 12.5, 9, 0, 2 * M_PI);
        setColor(cr, palette::white, 0.55);
        cairo_fill_preserve(cr);
        strokeColor(cr, palette::navy, 2.5, 0.7);
    }
}

} // namespace

bool writeBackgrounds(const std::string& root) {
    bool ok = true;
    for (int map = 1; map <= 6; ++map) {
        const Theme& t = theme(map);
        const std::string n = std::to_string(map);
        // The call stands to the left of && so it still runs after an earlier failure. One bad
        // file turns the result false but does not stop the remaining pictures.
        ok = savePainted(960, 540, root + "/res/bg" + n + ".png",
                         [&](cairo_t* cr) { drawBackground(cr, t, 100 + map); }) &&
             ok;
        cairo_surface_t* ground = terrainTexture(t, 200 + map);
        decorateTerrain(ground, t, 300 + map);
        ok = save(ground, root + "/scence/terrain" + n + ".png") && ok;
        ok = save(surfaceTexture(t, 400 + map), root + "/scence/surface" + n + ".png") && ok;
    }
    ok = savePainted(960, 540, root + "/res/menu_bg.png", menuBackground) && ok;
    ok = savePainted(25, 25, root + "/res/select_dot.png", [](cairo_t* cr) { dot(cr, true); }) && ok;
    ok = savePainted(25, 25, root + "/res/unselect_dot.png", [](cairo_t* cr) { dot(cr, false); }) && ok;
    return ok;
}

} // namespace contentgen
