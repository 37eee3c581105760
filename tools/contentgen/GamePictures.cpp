/*
 * Draws the coins, gates, pedals, fuel gauges, map cards and effect particles with cairo and hands
 * them to a sprite sheet under fixed frame names. Each picture goes through paint(), which creates
 * a surface, runs a painter callback on it and returns it; the three public functions pass the
 * results straight to the sheet. Painters work in pixels with y down, and later layers cover
 * earlier ones, so the order of drawing calls matters. The current cairo path carries over between
 * steps: a step either reuses the outline left by the one before or clears it first.
 */
#include "GamePictures.h"

#include "Icons.h"
#include "Themes.h"

#include <cmath>
#include <functional>

namespace contentgen {

namespace {

// Destroying the context leaves the surface alive, because the surface has its own reference,
// which passes to the caller. The painter gets w and h back so that its layout follows from the
// size stated once in the call.
cairo_surface_t* paint(int w, int h, const std::function<void(cairo_t*, int, int)>& painter) {
    cairo_surface_t* s = newSurface(w, h);
    cairo_t* cr = cairo_create(s);
    painter(cr, w, h);
    cairo_destroy(cr);
    return s;
}

cairo_surface_t* coin(CoinKind kind) {
    return paint(44, 44, [kind](cairo_t* cr, int w, int) {
        // The icon functions draw around the origin, so the origin moves to the middle (22, 22);
        // radius 20 then leaves a 2 px margin.
        cairo_translate(cr, w / 2.0, w / 2.0);
        drawCoin(cr, 20, kind);
    });
}

// Pick-up frames: the coin turns edge-on, then bursts into sparkles that fade.
cairo_surface_t* coinFrame(int n) {
    // n must be 1 to 5, because it indexes the tables below as n - 1. Frame 1 is the coin alone,
    // frames 2 and 3 show the narrowing coin with sparkles over it, and frames 4 and 5 are
    // sparkles only.
    return paint(44, 44, [n](cairo_t* cr, int w, int) {
        cairo_translate(cr, w / 2.0, w / 2.0);
        if (n <= 3) {
            // Horizontal scale of the coin for frames 1 to 3; the n <= 3 test keeps the index
            // inside this shorter table.
            const double squash[] = {1.0, 0.55, 0.15};
            cairo_save(cr);
            cairo_scale(cr, squash[n - 1], 1.0);
            drawCoin(cr, 20, CoinKind::Gold);
            cairo_restore(cr);
        }
        // Distance of the six outer sparkles from the centre, and opacity, by frame. The leading
        // zeros only keep the index at n - 1: frame 1 skips this block.
        const double burst[] = {0, 8, 14, 19, 21};
        const double alpha[] = {0, 0.7, 1.0, 0.9, 0.35};
        if (n >= 2) {
            // The middle sparkle's radius follows the opacity except in frame 4, where it peaks:
            // 9, 12, 16 and 5.5 for frames 2 to 5.
            drawSparkle(cr, n == 4 ? 16 : 10 * alpha[n - 1] + 2, alpha[n - 1]);
            for (int i = 0; i < 6; ++i) {
                // Six directions 60 degrees apart; the n * 0.3 term turns the ring by 0.3 radians
                // per frame, so the burst spins as it spreads.
                double a = i * M_PI / 3 + n * 0.3;
                cairo_save(cr);
                cairo_translate(cr, burst[n - 1] * std::cos(a), burst[n - 1] * std::sin(a));
                drawSparkle(cr, n == 5 ? 2.5 : 5, alpha[n - 1]);
                cairo_restore(cr);
            }
        }
    });
}

// A gate whose visible part is the top 90 px; the rest stands in the ground.
// A gate the car drives under: two striped posts and a banner from 196 to 256 px above the ground line. The
// sprite stands on its bottom edge 50 px under the ground (the layer adds it behind the terrain), so the
// posts reach into the ground and the banner clears the tallest car with its driver.
cairo_surface_t* station(bool finish) {
    return paint(250, 330, [finish](cairo_t* cr, int w, int h) {
        Rgb post = finish ? palette::red : palette::sky.darker(0.2);
        // Left edges of the two 18 px posts: 20 and 250 - 38 = 212, so both stand 20 px in from
        // their side.
        for (double x : {20.0, w - 38.0}) {
            roundedRect(cr, x, 30, 18, h - 30, 5);
            fillVertical(cr, 30, h, post.lighter(0.2), post.darker(0.3));
            strokeColor(cr, palette::navy, 3);
            // strokeColor keeps the path, so it is cleared here; otherwise the white fill below
            // would cover the whole post as well as the stripes.
            cairo_new_path(cr);
            for (int i = 0; i < 12; ++i) {
                // The stripes start at y = 84, the banner's lower edge, and repeat every 20 px;
                // the last one covers y 304 to 313.
                cairo_rectangle(cr, x, 84 + i * 20, 18, 9);
            }
            setColor(cr, palette::white, 0.8);
            cairo_fill(cr);
            // A pennant on each post.
            cairo_move_to(cr, x + 9, 4);
            cairo_line_to(cr, x + 9, 30);
            strokeColor(cr, palette::navy, 3);
            cairo_new_path(cr);
            cairo_move_to(cr, x + 10, 4);
            cairo_line_to(cr, x + 32, 10);
            cairo_line_to(cr, x + 10, 17);
            cairo_close_path(cr);
            setColor(cr, finish ? palette::gold : palette::orange);
            cairo_fill_preserve(cr);
            strokeColor(cr, palette::navy, 2);
            cairo_new_path(cr);
        }
        const double top = 24, bannerH = 60;
        // Drawn after the posts so that it hides their upper ends. Both branches below start from
        // this path, one as a clip and the other as a fill.
        roundedRect(cr, 6, top, w - 12, bannerH, 14);
        if (finish) {
            cairo_save(cr);
            cairo_clip_preserve(cr);
            for (int row = 0; row < 5; ++row) {
                for (int col = 0; col < 20; ++col) {
                    // The 12 px cells fill the 60 px height exactly in 5 rows. The 20 columns are
                    // 240 px wide against a banner of 238, and the clip trims the excess along
                    // with the rounded corners.
                    cairo_rectangle(cr, 6 + col * 12, top + row * 12, 12, 12);
                    setColor(cr, (row + col) % 2 ? palette::navy : palette::white);
                    cairo_fill(cr);
                }
            }
            cairo_restore(cr);
            strokeColor(cr, palette::navy, 5);
            cairo_new_path(cr);
            // A plain gold plate over the checks keeps the lettering readable, which is why this
            // text needs no outline.
            roundedRect(cr, 56, top + 12, w - 112, bannerH - 24, 10);
            setColor(cr, palette::gold);
            cairo_fill_preserve(cr);
            strokeColor(cr, palette::navy, 3);
            cairo_new_path(cr);
            outlinedText(cr, "FINISH", w / 2.0, top + bannerH / 2.0, 26, palette::navy, palette::white, 0);
        } else {
            fillVertical(cr, top, top + bannerH, palette::grass.lighter(0.2), palette::grass.darker(0.15));
            strokeColor(cr, palette::navy, 5);
            cairo_new_path(cr);
            roundedRect(cr, 14, top + 6, w - 28, bannerH * 0.4, 8);
            setColor(cr, palette::white, 0.25);
            cairo_fill(cr);
            outlinedText(cr, "START", w / 2.0, top + bannerH / 2.0, 34, palette::white, palette::navy, 5);
        }
    });
}

// Both pedals share the card and its five grooves; only the base colour and the symbol differ.
cairo_surface_t* pedal(bool gas) {
    return paint(150, 190, [gas](cairo_t* cr, int w, int h) {
        Rgb base = gas ? palette::grass : palette::red;
        glossyRect(cr, 6, 6, w - 12, h - 12, 26, base, 5);
        for (int i = 0; i < 5; ++i) {
            roundedRect(cr, 28, 30 + i * 26, w - 56, 10, 5);
            setColor(cr, base.darker(0.45), 0.55);
            cairo_fill(cr);
        }
        cairo_new_path(cr);
        if (gas) {
            // Two upward chevrons with their tips at y = 80 and y = 110, gathered in one path so
            // that they are stroked together.
            cairo_move_to(cr, w / 2.0 - 30, 120);
            cairo_line_to(cr, w / 2.0, 80);
            cairo_line_to(cr, w / 2.0 + 30, 120);
            cairo_move_to(cr, w / 2.0 - 30, 150);
            cairo_line_to(cr, w / 2.0, 110);
            cairo_line_to(cr, w / 2.0 + 30, 150);
        } else {
            cairo_arc(cr, w / 2.0, h / 2.0 + 10, 30, 0, 2 * M_PI);
            // Starts a separate piece of the path, so no line joins the ring to the bar inside it.
            cairo_new_sub_path(cr);
            cairo_move_to(cr, w / 2.0 - 16, h / 2.0 + 10);
            cairo_line_to(cr, w / 2.0 + 16, h / 2.0 + 10);
        }
        // The same path is stroked twice, the wide navy line first: the 9 px white line on top
        // leaves a navy edge of 3.5 px on each side. Swapping the two would hide the white.
        strokeColor(cr, palette::navy, 16);
        strokeColor(cr, palette::white, 9);
        cairo_new_path(cr);
    });
}

// map is the 1-based map number that selects the theme and also varies the scenery and the ground
// band.
cairo_surface_t* mapPicture(int map) {
    return paint(400, 220, [map](cairo_t* cr, int w, int h) {
        const Theme& t = theme(map);
        roundedRect(cr, 0, 0, w, h, 14);
        cairo_clip(cr);
        cairo_save(cr);
        // The background is laid out for 960 px of width. Dividing the height by 420 makes its top
        // 420 rows fill the card, and whatever lies lower falls outside the clip.
        cairo_scale(cr, w / 960.0 * 1.0, h / 420.0);
        // The same seed as the full-size background of this map in writeBackgrounds, so the card
        // shows matching scenery.
        drawBackground(cr, t, 100 + map);
        cairo_restore(cr);
        // Drawn after the restore, so these are card pixels: the band sits at y = 171.6. The last
        // two arguments grow with the map number, from 9.5 and 0.9 for map 1 to 27 and 5.4 for map
        // 6.
        drawGroundBand(cr, t, w, h * 0.78, 6 + map * 3.5, map * 0.9);
        // The clip has to go before the border is stroked, or its rounded edge would also trim the
        // border's corners.
        cairo_reset_clip(cr);
        roundedRect(cr, 1.5, 1.5, w - 3, h - 3, 13);
        strokeColor(cr, palette::navy, 3);
    });
}

// A soft white puff, white so that each effect tints it its own colour.
cairo_surface_t* puff() {
    return paint(32, 32, [](cairo_t* cr, int w, int) {
        cairo_pattern_t* g = cairo_pattern_create_radial(w / 2.0, w / 2.0, 0, w / 2.0, w / 2.0, w / 2.0);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.95);
        cairo_pattern_add_color_stop_rgba(g, 0.55, 1, 1, 1, 0.6);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
        cairo_set_source(cr, g);
        // Painting the whole square is enough: beyond the gradient's outer circle cairo extends
        // the last stop, which has alpha 0, so the corners stay transparent.
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    });
}

// A glint with a four-pointed star, white for the same reason.
cairo_surface_t* spark() {
    return paint(24, 24, [](cairo_t* cr, int w, int) {
        const double c = w / 2.0;
        cairo_pattern_t* g = cairo_pattern_create_radial(c, c, 0, c, c, c);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.9);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
        cairo_set_source(cr, g);
        // The gradient reaches the picture's edge, but only its inner half is filled; at this
        // circle the glow still has an alpha of about 0.45.
        cairo_arc(cr, c, c, c * 0.5, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        // A four-pointed star.
        cairo_move_to(cr, c, 0);
        // Both control points of each curve sit 2 px diagonally off the centre, which pulls the
        // sides inward and leaves thin points at the middle of each edge.
        cairo_curve_to(cr, c + 2, c - 2, c + 2, c - 2, w, c);
        cairo_curve_to(cr, c + 2, c + 2, c + 2, c + 2, c, w);
        cairo_curve_to(cr, c - 2, c + 2, c - 2, c + 2, 0, c);
        cairo_curve_to(cr, c - 2, c - 2, c - 2, c - 2, c, 0);
        setColor(cr, palette::white);
        cairo_fill(cr);
    });
}

} // namespace

void addStationPictures(SpriteSheet& sheet) {
    sheet.add("station_start.png", station(false));
    sheet.add("station_end.png", station(true));
}

// Renders the two particles afresh instead of sharing the surfaces of fx_puff.png and
// fx_spark.png, and files them in the sheet's second list under names of their own.
void addCarEffectPictures(SpriteSheet& sheet) {
    sheet.addToSecondList("car_puff.png", puff());
    sheet.addToSecondList("car_spark.png", spark());
}

void addGamePictures(SpriteSheet& sheet) {
    sheet.add("coin_1.png", coin(CoinKind::Bronze));
    sheet.add("coin_2.png", coin(CoinKind::Silver));
    sheet.add("coin_3.png", coin(CoinKind::Gold));
    sheet.add("coin_4.png", coin(CoinKind::Diamond));
    // The upper limit matches the five-entry tables in coinFrame; more frames need longer tables
    // there first.
    for (int n = 1; n <= 5; ++n) {
        sheet.add("anim_coin_" + std::to_string(n) + ".png", coinFrame(n));
    }
    sheet.add("fuel_canister.png", paint(48, 56, [](cairo_t* cr, int w, int h) {
                  cairo_translate(cr, w / 2.0, h / 2.0);
                  drawFuelCan(cr, w - 4, h - 2);
              }));
    sheet.add("btn_gas.png", pedal(true));
    sheet.add("btn_brake.png", pedal(false));
    sheet.add("fuel_bar_bg.png", paint(300, 34, [](cairo_t* cr, int w, int h) {
                  // Opaque: clouds behind the gauge would read as fuel.
                  roundedRect(cr, 1.5, 1.5, w - 3, h - 3, (h - 3) / 2.0);
                  fillVertical(cr, 0, h, palette::navy.darker(0.2), palette::navy.lighter(0.1));
                  roundedRect(cr, 1.5, 1.5, w - 3, h - 3, (h - 3) / 2.0);
                  cairo_fill_preserve(cr);
                  strokeColor(cr, palette::white, 3, 0.9);
              }));
    // 8 px smaller than fuel_bar_bg.png in both directions, which leaves a 4 px rim when the bar
    // is centred on it.
    sheet.add("fuel_bar.png", paint(292, 26, [](cairo_t* cr, int w, int h) {
                  roundedRect(cr, 0, 0, w, h, h / 2.0);
                  // The colours run along the bar's length, from red at the left end through
                  // yellow at 30 percent (x = 87.6) to green at the right.
                  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
                  cairo_pattern_add_color_stop_rgb(g, 0, 0.95, 0.35, 0.25);
                  cairo_pattern_add_color_stop_rgb(g, 0.3, 1.0, 0.80, 0.20);
                  cairo_pattern_add_color_stop_rgb(g, 1, 0.45, 0.82, 0.25);
                  cairo_set_source(cr, g);
                  cairo_fill(cr);
                  cairo_pattern_destroy(g);
                  roundedRect(cr, 6, 3, w - 12, h * 0.35, h * 0.2);
                  setColor(cr, palette::white, 0.4);
                  cairo_fill(cr);
              }));
    sheet.add("fuel_icon.png", paint(40, 40, [](cairo_t* cr, int w, int h) {
                  cairo_translate(cr, w / 2.0 - 2, h / 2.0);
                  drawFuelPump(cr, 36, palette::red);
              }));
    sheet.add("fuel_warning.png", paint(64, 64, [](cairo_t* cr, int, int) {
                  cairo_move_to(cr, 32, 4);
                  cairo_line_to(cr, 61, 58);
                  cairo_line_to(cr, 3, 58);
                  cairo_close_path(cr);
                  fillVertical(cr, 4, 58, palette::red.lighter(0.2), palette::red.darker(0.2));
                  // White at 5 px and then navy at 2 px on the same edge: a dark line with 1.5 px
                  // of white on either side.
                  strokeColor(cr, palette::white, 5);
                  strokeColor(cr, palette::navy, 2);
                  cairo_new_path(cr);
                  // The origin moves only after the triangle is finished. y = 40 is the triangle's
                  // centre of gravity, (4 + 58 + 58) / 3, low enough for the pump to have room at
                  // the sides.
                  cairo_translate(cr, 31, 40);
                  drawFuelPump(cr, 26, palette::gold);
              }));
    // The colour-safe gauge: one light blue with dark diagonal stripes and a notch at every quarter, so
    // how much is left reads from length and marks, not from a red-to-green ramp.
    sheet.add("fuel_bar_safe.png", paint(292, 26, [](cairo_t* cr, int w, int h) {
                  roundedRect(cr, 0, 0, w, h, h / 2.0);
                  cairo_save(cr);
                  // Keeps the capsule as the path too, so the fill below reuses it while the clip
                  // holds the stripes and notches inside the rounded ends.
                  cairo_clip_preserve(cr);
                  setColor(cr, palette::sky.lighter(0.35));
                  cairo_fill(cr);
                  // Each stripe climbs h pixels to the right over the height h, a slope of 45
                  // degrees. Starting at -h lets the pattern run in from beyond the left end
                  // instead of leaving a bare corner.
                  for (double x = -h; x < w + h; x += 18) {
                      cairo_move_to(cr, x, h);
                      cairo_line_to(cr, x + h, 0);
                  }
                  strokeColor(cr, palette::navy, 5, 0.55);
                  cairo_new_path(cr);
                  for (int quarter = 1; quarter < 4; ++quarter) {
                      // The notches are centred on x = 73, 146 and 219; the loop leaves out both
                      // ends, which the capsule itself marks.
                      const double x = w * quarter / 4.0;
                      cairo_rectangle(cr, x - 2, 0, 4, h);
                  }
                  setColor(cr, palette::white);
                  cairo_fill(cr);
                  cairo_restore(cr);
              }));
    // The colour-safe warning: a diamond with a hazard-striped rim and an exclamation mark, a shape and
    // a pattern of its own beside the gauge.
    sheet.add("fuel_warning_safe.png", paint(64, 64, [](cairo_t* cr, int, int) {
                  // Only adds the outline to the path, centred on (32, 32) with r as the distance
                  // to each corner; the caller then fills, clips or strokes it.
                  auto diamond = [cr](double r) {
                      cairo_move_to(cr, 32, 32 - r);
                      cairo_line_to(cr, 32 + r, 32);
                      cairo_line_to(cr, 32, 32 + r);
                      cairo_line_to(cr, 32 - r, 32);
                      cairo_close_path(cr);
                  };
                  diamond(29);
                  setColor(cr, palette::gold);
                  cairo_fill_preserve(cr);
                  cairo_save(cr);
                  // Uses up the path kept by the fill, so the stripes start from an empty one and
                  // stay inside the diamond.
                  cairo_clip(cr);
                  for (double x = -64; x < 128; x += 12) {
                      cairo_move_to(cr, x, 64);
                      cairo_line_to(cr, x + 64, 0);
                  }
                  strokeColor(cr, palette::navy, 5);
                  cairo_new_path(cr);
                  cairo_restore(cr);
                  // The white inner diamond covers the stripes in the middle, so they remain only
                  // as a rim, 10 px deep at the corners.
                  diamond(19);
                  setColor(cr, palette::white);
                  cairo_fill_preserve(cr);
                  strokeColor(cr, palette::navy, 2);
                  cairo_new_path(cr);
                  roundedRect(cr, 29, 18, 6, 17, 3);
                  cairo_arc(cr, 32, 42, 3.5, 0, 2 * M_PI);
                  setColor(cr, palette::navy);
                  cairo_fill(cr);
                  // The outer outline comes last, after the clip is lifted: it covers the cut
                  // stripe ends, and the outer half of its line is not clipped away.
                  diamond(29);
                  strokeColor(cr, palette::navy, 3);
              }));
    // Effect particles, white so that each effect tints them its own colour.
    sheet.add("fx_puff.png", puff());
    sheet.add("fx_spark.png", spark());
    sheet.add("fx_confetti.png", paint(14, 9, [](cairo_t* cr, int w, int h) {
                  roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 2);
                  setColor(cr, palette::white);
                  cairo_fill(cr);
              }));
    sheet.add("hud_panel.png", paint(260, 56, [](cairo_t* cr, int w, int h) {
                  roundedRect(cr, 2, 2, w - 4, h - 4, 24);
                  fillVertical(cr, 0, h, palette::navy.lighter(0.12), palette::navy.darker(0.15));
                  roundedRect(cr, 2, 2, w - 4, h - 4, 24);
                  cairo_fill_preserve(cr);
                  strokeColor(cr, palette::white, 2.5, 0.55);
              }));
    // The same map numbers, 1 to 6, that writeBackgrounds goes through.
    for (int map = 1; map <= 6; ++map) {
        sheet.add("map" + std::to_string(map) + ".png", mapPicture(map));
    }
}

} // namespace contentgen
