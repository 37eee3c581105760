/*
 * Holds the colour sets of the map themes and paints their scenery with cairo. drawBackground
 * fills the sky, then hands one seeded random generator to the scene painter chosen by the theme's
 * decor. Scenes paint from back to front, so the order of calls is the depth order, and nearer
 * hills hide the feet of what stands behind them. The painters share the context's current path:
 * each must leave it empty, because some shape helpers start drawing without clearing it.
 * drawGroundBand works apart from the scenes and uses only the soil and surface colours.
 */
#include "Themes.h"

#include <cmath>

namespace contentgen {

namespace {

// The values are positional and follow the field order of Theme: sky top and bottom, far and near
// hills, soil top, deep and speck, then surface and its edge. theme() finds a row by map number
// minus one, so moving a row changes which map gets it.
const Theme kThemes[6] = {
    {Decor::Meadow, Rgb::of(66, 156, 236), Rgb::of(188, 232, 255), Rgb::of(150, 208, 120),
     Rgb::of(104, 178, 84), Rgb::of(150, 100, 60), Rgb::of(96, 62, 40), Rgb::of(186, 140, 96),
     Rgb::of(108, 194, 58), Rgb::of(70, 150, 40)},
    {Decor::Desert, Rgb::of(250, 170, 90), Rgb::of(255, 232, 176), Rgb::of(238, 186, 116),
     Rgb::of(222, 156, 86), Rgb::of(226, 168, 96), Rgb::of(170, 104, 56), Rgb::of(246, 204, 140),
     Rgb::of(244, 206, 130), Rgb::of(214, 160, 84)},
    {Decor::Snow, Rgb::of(110, 166, 230), Rgb::of(220, 240, 255), Rgb::of(200, 218, 240),
     Rgb::of(150, 176, 206), Rgb::of(214, 228, 244), Rgb::of(104, 124, 160), Rgb::of(236, 244, 252),
     Rgb::of(250, 252, 255), Rgb::of(196, 218, 242)},
    {Decor::Dusk, Rgb::of(58, 40, 110), Rgb::of(250, 148, 96), Rgb::of(110, 76, 130), Rgb::of(58, 58, 96),
     Rgb::of(104, 70, 62), Rgb::of(52, 34, 40), Rgb::of(136, 96, 80), Rgb::of(70, 150, 84),
     Rgb::of(40, 104, 66)},
    {Decor::Volcano, Rgb::of(92, 30, 44), Rgb::of(252, 136, 70), Rgb::of(150, 64, 50), Rgb::of(104, 44, 40),
     Rgb::of(98, 60, 52), Rgb::of(44, 28, 30), Rgb::of(255, 120, 40), Rgb::of(80, 74, 78),
     Rgb::of(46, 40, 44)},
    {Decor::Moon, Rgb::of(8, 10, 38), Rgb::of(44, 54, 118), Rgb::of(80, 86, 120), Rgb::of(116, 120, 146),
     Rgb::of(150, 152, 166), Rgb::of(80, 82, 98), Rgb::of(190, 192, 204), Rgb::of(210, 212, 222),
     Rgb::of(160, 162, 178)},
};

// A layer of rolling hills, filled from the curve down to the bottom.
void hills(cairo_t* cr, double baseY, double amp, double wavelength, double phase, Rgb c,
           double bottom = 540) {
    // y grows downwards, so baseY - amp is the highest a crest can reach; the weights 0.6 and 0.4
    // add up to 1. With baseY 300 and amp 40 the curve stays between 260 and 340. The gradient
    // starts at that upper limit, so the lightest tone sits on the crests.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, bottom);
    // 960 is a multiple of 8, so the last point lies exactly on the right edge and the side closes
    // vertically.
    for (int x = 0; x <= 960; x += 8) {
        // The second wave is about 1.34 times as long as the first, so the two drift apart and the
        // skyline does not visibly repeat.
        double y = baseY - amp * (0.6 * std::sin(x / wavelength * 2 * M_PI + phase) +
                                  0.4 * std::sin(x / wavelength * 4.7 + phase * 1.7));
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, 960, bottom);
    cairo_close_path(cr);
    verticalGradient(cr, baseY - amp, bottom, c.lighter(0.08), c.darker(0.12));
    cairo_fill(cr);
}

// All the puffs go into one path with one fill, so a translucent cloud shows no darker patches
// where they overlap. cairo_new_sub_path stops cairo_arc from drawing a joining line from the
// previous shape. At scale 1 the cloud reaches from x - 22 to x + 78 and from y - 40 to y + 22.
void cloud(cairo_t* cr, double x, double y, double s, double alpha) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, 22 * s, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + 26 * s, y - 12 * s, 28 * s, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + 56 * s, y, 22 * s, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    roundedRect(cr, x, y - 4 * s, 56 * s, 26 * s, 12 * s);
    setColor(cr, palette::white, alpha);
    cairo_fill(cr);
}

// The glow is painted over the whole canvas, but its alpha reaches 0 at three radii and stays 0
// beyond, so nothing farther out changes. With r = 48 it ends 144 from the centre. The opaque disc
// then covers the inner part. The context holds its own reference to the pattern, but ours still
// has to be released.
void sun(cairo_t* cr, double x, double y, double r, Rgb c, double glow) {
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, r * 0.8, x, y, r * 3);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, glow);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    setColor(cr, c);
    cairo_fill(cr);
}

// Three widening triangles and the trunk are filled as one path. All run the same way round, so
// their overlaps stay solid. For h = 100 the tips lie 100, 78 and 56 above baseY and the lower
// edges 62, 40 and 18 above it; the trunk starts at 25 and so meets the lowest tier.
void pine(cairo_t* cr, double x, double baseY, double h, Rgb c, bool snowy) {
    cairo_new_path(cr);
    for (int tier = 0; tier < 3; ++tier) {
        double top = baseY - h + tier * h * 0.22, width = h * (0.22 + tier * 0.1);
        cairo_move_to(cr, x, top);
        cairo_line_to(cr, x + width, top + h * 0.38);
        cairo_line_to(cr, x - width, top + h * 0.38);
        cairo_close_path(cr);
    }
    cairo_rectangle(cr, x - h * 0.04, baseY - h * 0.25, h * 0.08, h * 0.25);
    setColor(cr, c);
    cairo_fill(cr);
    if (snowy) {
        // The snow is slightly narrower than the top tier, 0.1 h against about 0.104 h at that
        // depth, so it does not stick out at the sides.
        cairo_move_to(cr, x, baseY - h);
        cairo_line_to(cr, x + h * 0.1, baseY - h * 0.82);
        cairo_line_to(cr, x - h * 0.1, baseY - h * 0.82);
        cairo_close_path(cr);
        setColor(cr, palette::white, 0.9);
        cairo_fill(cr);
    }
}

// Needs an empty path on entry, since the trunk is added without clearing. The crown reaches from
// 0.26 h to 0.98 h above the ground and so overlaps the trunk, which ends at 0.4 h. The lighter
// highlight lies wholly inside the crown, up and to the left.
void roundTree(cairo_t* cr, double x, double baseY, double h, Rgb c) {
    cairo_rectangle(cr, x - 4, baseY - h * 0.4, 8, h * 0.4);
    setColor(cr, palette::brown);
    cairo_fill(cr);
    cairo_arc(cr, x, baseY - h * 0.62, h * 0.36, 0, 2 * M_PI);
    setColor(cr, c);
    cairo_fill(cr);
    cairo_arc(cr, x - h * 0.1, baseY - h * 0.72, h * 0.16, 0, 2 * M_PI);
    setColor(cr, c.lighter(0.2));
    cairo_fill(cr);
}

// The stem and the two bent arms are separate open lines drawn by one stroke, whose thickness
// grows with the height: h = 50 gives 8. The path is cleared afterwards so that the next shape
// does not pick these lines up.
void cactus(cairo_t* cr, double x, double baseY, double h, Rgb c) {
    cairo_new_path(cr);
    cairo_move_to(cr, x, baseY);
    cairo_line_to(cr, x, baseY - h);
    cairo_move_to(cr, x, baseY - h * 0.45);
    cairo_line_to(cr, x - h * 0.28, baseY - h * 0.45);
    cairo_line_to(cr, x - h * 0.28, baseY - h * 0.75);
    cairo_move_to(cr, x, baseY - h * 0.6);
    cairo_line_to(cr, x + h * 0.25, baseY - h * 0.6);
    cairo_line_to(cr, x + h * 0.25, baseY - h * 0.85);
    strokeColor(cr, c, h * 0.16);
    cairo_new_path(cr);
}

void mountain(cairo_t* cr, double x, double baseY, double w, double h, Rgb c, bool cap) {
    cairo_new_path(cr);
    cairo_move_to(cr, x - w / 2, baseY);
    cairo_line_to(cr, x, baseY - h);
    cairo_line_to(cr, x + w / 2, baseY);
    cairo_close_path(cr);
    verticalGradient(cr, baseY - h, baseY, c.lighter(0.1), c.darker(0.15));
    cairo_fill(cr);
    if (cap) {
        // The outer corners of the cap lie exactly on the flanks: 0.32 h below the peak the
        // mountain is 0.16 w wide on each side. With w = 300 and h = 200 that is 48 to each side,
        // 64 down. The two points between them are uneven to give a ragged snow line.
        cairo_move_to(cr, x, baseY - h);
        cairo_line_to(cr, x + w * 0.16, baseY - h * 0.68);
        cairo_line_to(cr, x + w * 0.05, baseY - h * 0.72);
        cairo_line_to(cr, x - w * 0.04, baseY - h * 0.64);
        cairo_line_to(cr, x - w * 0.16, baseY - h * 0.68);
        cairo_close_path(cr);
        setColor(cr, palette::white);
        cairo_fill(cr);
    }
}

// Uses a generator of its own, so the stars depend on the seed given here and take no draws from
// the scene's generator. Declarators are evaluated from left to right, so x, y and r use the draws
// in that order.
void stars(cairo_t* cr, uint32_t seed, int count, double maxY) {
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        double x = rng.range(0, 960), y = rng.range(0, maxY), r = rng.range(0.6, 2.2);
        cairo_new_path(cr);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        setColor(cr, palette::white, rng.range(0.4, 1.0));
        cairo_fill(cr);
    }
}

void meadow(cairo_t* cr, const Theme& t, Rng& rng) {
    sun(cr, 780, 110, 48, Rgb::of(255, 236, 120), 0.5);
    for (int i = 0; i < 5; ++i) {
        cloud(cr, rng.range(0, 900), rng.range(40, 200), rng.range(0.8, 1.4), 0.9);
    }
    hills(cr, 300, 40, 520, 0.5, t.farHills);
    for (int i = 0; i < 9; ++i) {
        // Trees are 110 apart and move by at most 20 either way, so neighbours keep at least 70
        // between their trunks.
        roundTree(cr, 40 + i * 110 + rng.range(-20, 20), 330 + rng.range(0, 20), rng.range(50, 80),
                  Rgb::of(70, 150, 60));
    }
    hills(cr, 380, 36, 380, 2.0, t.nearHills);
}

void desert(cairo_t* cr, const Theme& t, Rng& rng) {
    sun(cr, 240, 130, 64, Rgb::of(255, 250, 210), 0.6);
    // flat-topped mesas
    for (int i = 0; i < 3; ++i) {
        double x = 150 + i * 330 + rng.range(-40, 40), w = rng.range(120, 200), h = rng.range(80, 140);
        cairo_new_path(cr);
        // The foot is 30 wider than the top on each side, which gives the sloping flanks. The
        // lighter strip painted afterwards marks the flat top.
        cairo_move_to(cr, x - w / 2 - 30, 360);
        cairo_line_to(cr, x - w / 2, 360 - h);
        cairo_line_to(cr, x + w / 2, 360 - h);
        cairo_line_to(cr, x + w / 2 + 30, 360);
        cairo_close_path(cr);
        setColor(cr, Rgb::of(214, 130, 80));
        cairo_fill(cr);
        cairo_rectangle(cr, x - w / 2, 360 - h, w, 10);
        setColor(cr, Rgb::of(236, 160, 100));
        cairo_fill(cr);
    }
    hills(cr, 350, 24, 600, 1.0, t.farHills);
    for (int i = 0; i < 6; ++i) {
        cactus(cr, 80 + i * 170 + rng.range(-30, 30), 400, rng.range(40, 70), Rgb::of(80, 150, 80));
    }
    hills(cr, 410, 30, 420, 2.6, t.nearHills);
}

void snow(cairo_t* cr, const Theme& t, Rng& rng) {
    for (int i = 0; i < 5; ++i) {
        mountain(cr, 60 + i * 220 + rng.range(-30, 30), 360, rng.range(260, 380), rng.range(170, 250),
                 Rgb::of(150, 176, 214), true);
    }
    hills(cr, 340, 26, 500, 0.3, t.farHills);
    for (int i = 0; i < 14; ++i) {
        pine(cr, 20 + i * 70 + rng.range(-15, 15), 390 + rng.range(0, 20), rng.range(60, 100),
             Rgb::of(40, 96, 80), true);
    }
    hills(cr, 410, 22, 400, 1.7, t.nearHills);
    // A fixed seed keeps the flakes in the same places whatever happens to the scene's generator.
    // They come last so that snow also falls in front of the near hills.
    Rng flakes(99);
    for (int i = 0; i < 90; ++i) {
        cairo_new_path(cr);
        cairo_arc(cr, flakes.range(0, 960), flakes.range(0, 540), flakes.range(1.5, 3.5), 0, 2 * M_PI);
        setColor(cr, palette::white, 0.8);
        cairo_fill(cr);
    }
}

void dusk(cairo_t* cr, const Theme& t, Rng& rng) {
    stars(cr, 7, 40, 160);
    // The disc spans y 260 to 400, while the far hills are filled from y 360 at the lowest, so at
    // least its bottom 40 units are hidden and the sun appears to be setting.
    sun(cr, 480, 330, 70, Rgb::of(255, 210, 120), 0.55);
    hills(cr, 320, 40, 540, 1.2, t.farHills);
    for (int i = 0; i < 20; ++i) {
        pine(cr, i * 52 + rng.range(-10, 10), 370 + rng.range(0, 20), rng.range(90, 140), Rgb::of(70, 52, 96),
             false);
    }
    hills(cr, 390, 30, 380, 2.4, t.nearHills);
    for (int i = 0; i < 16; ++i) {
        pine(cr, i * 64 + rng.range(-10, 10), 440 + rng.range(0, 20), rng.range(110, 160),
             Rgb::of(36, 36, 66), false);
    }
}

// Paints the cone, crater and lava first, the smoke next, then the canyon walls over their lower
// parts, and last the embers over everything.
void volcano(cairo_t* cr, const Theme& t, Rng& rng) {
    // volcano with a glowing crater and smoke
    cairo_new_path(cr);
    cairo_move_to(cr, 420, 380);
    cairo_line_to(cr, 640, 150);
    cairo_line_to(cr, 700, 150);
    cairo_line_to(cr, 920, 380);
    cairo_close_path(cr);
    verticalGradient(cr, 150, 380, Rgb::of(110, 50, 50), Rgb::of(70, 30, 36));
    cairo_fill(cr);
    // The crater's glow, then lava running down the flanks in winding streams: a wide soft glow, a hot
    // core and a bright thread in the middle.
    cairo_pattern_t* glow = cairo_pattern_create_radial(670, 152, 4, 670, 152, 70);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1.0, 0.85, 0.35, 0.9);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1.0, 0.45, 0.1, 0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, 670, 152, 70, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    cairo_new_path(cr);
    cairo_move_to(cr, 640, 150);
    cairo_curve_to(cr, 655, 140, 685, 140, 700, 150);
    cairo_close_path(cr);
    setColor(cr, Rgb::of(255, 200, 70));
    cairo_fill(cr);
    struct Stream {
        // A stream runs from (x0, 152) at the crater to (x1, y1). sway shifts the first control
        // point one way and the second the other, which bends the curve into an S: for 652 to 560
        // with sway 26 they lie at x 678 and 534.
        double x0, x1, y1, sway;
    };
    for (const Stream& f :
         {Stream{652, 560, 300, 26}, Stream{668, 700, 360, -22}, Stream{690, 800, 310, 18}}) {
        // The same curve is built again for each pass, from widest to narrowest, because a later
        // pass has to lie on top of the earlier ones.
        for (int pass = 0; pass < 3; ++pass) {
            cairo_new_path(cr);
            cairo_move_to(cr, f.x0, 152);
            cairo_curve_to(cr, f.x0 + f.sway, 152 + (f.y1 - 152) * 0.35, f.x1 - f.sway,
                           152 + (f.y1 - 152) * 0.65, f.x1, f.y1);
            const double width[] = {16, 7, 2.5};
            const Rgb colour[] = {Rgb::of(255, 110, 30), Rgb::of(255, 160, 40), Rgb::of(255, 230, 120)};
            const double alpha[] = {0.35, 0.95, 1.0};
            strokeColor(cr, colour[pass], width[pass], alpha[pass]);
        }
        cairo_new_path(cr);
    }
    for (int i = 0; i < 6; ++i) {
        cairo_new_path(cr);
        // Each puff is 18 farther right, 22 higher and 6 larger in radius than the one before, so
        // the plume leans and widens; the sixth has radius 54 and passes the top edge.
        cairo_arc(cr, 670 + i * 18 + rng.range(-10, 10), 120 - i * 22, 24 + i * 6, 0, 2 * M_PI);
        setColor(cr, Rgb::of(70, 50, 60), 0.45);
        cairo_fill(cr);
    }
    // canyon walls in layers
    for (int layer = 0; layer < 2; ++layer) {
        Rgb c = layer == 0 ? t.farHills : t.nearHills;
        double base = layer == 0 ? 330 : 400;
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 540);
        double x = 0;
        // Blocks are at least 60 wide, so the loop ends. The last one stops at or beyond 960,
        // which keeps the closing edge outside the picture. The far layer's tops lie no lower than
        // y 300, so it hides the foot of the cone and the ends of the lava.
        while (x < 960) {
            double w = rng.range(60, 140), h = rng.range(30, 90);
            cairo_line_to(cr, x, base - h);
            cairo_line_to(cr, x + w, base - h);
            x += w;
            cairo_line_to(cr, x, base - h * 0.5);
        }
        cairo_line_to(cr, 960, 540);
        cairo_close_path(cr);
        setColor(cr, c);
        cairo_fill(cr);
    }
    Rng embers(5);
    for (int i = 0; i < 40; ++i) {
        cairo_new_path(cr);
        cairo_arc(cr, embers.range(0, 960), embers.range(60, 420), embers.range(1, 2.5), 0, 2 * M_PI);
        setColor(cr, Rgb::of(255, 170, 60), 0.8);
        cairo_fill(cr);
    }
}

void moon(cairo_t* cr, const Theme& t, Rng& rng) {
    stars(cr, 11, 160, 420);
    // the Earth hanging in the sky
    cairo_new_path(cr);
    cairo_arc(cr, 760, 120, 54, 0, 2 * M_PI);
    // 66 and 174 are the top and bottom of the disc, 120 - 54 and 120 + 54, so the shading spans
    // it exactly.
    fillVertical(cr, 66, 174, Rgb::of(90, 170, 255), Rgb::of(30, 80, 180));
    cairo_new_path(cr);
    for (int i = 0; i < 4; ++i) {
        cairo_arc(cr, 740 + rng.range(-25, 35), 100 + rng.range(-10, 40), rng.range(10, 20), 0, 2 * M_PI);
        setColor(cr, Rgb::of(100, 190, 90));
        cairo_fill(cr);
    }
    cairo_arc(cr, 760, 120, 54, 0, 2 * M_PI);
    strokeColor(cr, Rgb::of(180, 220, 255), 3, 0.6);
    cairo_new_path(cr);
    hills(cr, 350, 40, 600, 0.8, t.farHills);
    hills(cr, 420, 26, 420, 2.2, t.nearHills);
    for (int i = 0; i < 8; ++i) {
        // A unit circle under a translated, then scaled context becomes a flat ellipse. cairo
        // keeps the path through cairo_restore, and the colour is set after it because restoring
        // would undo it.
        cairo_save(cr);
        cairo_translate(cr, rng.range(0, 960), rng.range(440, 520));
        cairo_scale(cr, rng.range(20, 40), rng.range(5, 9));
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        setColor(cr, t.nearHills.darker(0.25), 0.7);
        cairo_fill(cr);
    }
}

} // namespace

// Map numbers wrap round instead of failing: 1 gives row 0, 6 gives row 5, 7 gives row 0 again and
// 0 gives row 5. Adding 6 keeps the index from going negative for numbers down to -5. The
// reference is to a constant table, so it stays valid.
const Theme& theme(int mapId) {
    return kThemes[(mapId - 1 + 6) % 6];
}

// The scene painters take their random placements from one generator in sequence, so adding or
// removing a draw moves whatever is placed later in that scene. Stars, snowflakes and embers have
// fixed seeds and ignore this one. The context must come with an empty path, as the sky rectangle
// is simply added to it.
void drawBackground(cairo_t* cr, const Theme& t, uint32_t seed) {
    cairo_rectangle(cr, 0, 0, 960, 540);
    verticalGradient(cr, 0, 430, t.skyTop, t.skyBottom);
    cairo_fill(cr);
    Rng rng(seed);
    switch (t.decor) {
    case Decor::Meadow:
        meadow(cr, t, rng);
        break;
    case Decor::Desert:
        desert(cr, t, rng);
        break;
    case Decor::Snow:
        snow(cr, t, rng);
        break;
    case Decor::Dusk:
        dusk(cr, t, rng);
        break;
    case Decor::Volcano:
        volcano(cr, t, rng);
        break;
    case Decor::Moon:
        moon(cr, t, rng);
        break;
    }
}

void drawGroundBand(cairo_t* cr, const Theme& t, double width, double baseY, double amp, double phase) {
    // The angle grows by 2.6 pi over the width, so the ground shows 1.3 waves at any width.
    auto curve = [&](double x) { return baseY - amp * std::sin(x / width * 2.6 * M_PI + phase); };
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 2000);
    // The last point falls on the right edge only when width is a multiple of 4.
    for (double x = 0; x <= width; x += 4) {
        cairo_line_to(cr, x, curve(x));
    }
    cairo_line_to(cr, width, 2000);
    cairo_close_path(cr);
    verticalGradient(cr, baseY - amp, baseY + 220, t.soilTop, t.soilDeep);
    cairo_fill(cr);
    cairo_new_path(cr);
    for (double x = 0; x <= width; x += 4) {
        // The line is centred 6 below the soil's edge, so on level ground the 18-wide stroke
        // covers 3 above it to 15 below. The 10-wide one on top leaves 4 of the edge colour
        // showing on both sides. Both strokes need the same path, so it is cleared only after the
        // second.
        cairo_line_to(cr, x, curve(x) + 6);
    }
    strokeColor(cr, t.surfaceEdge, 18);
    strokeColor(cr, t.surface, 10);
    cairo_new_path(cr);
}

} // namespace contentgen
