/*
 * Draws the buttons, panels and icons of the menus and the driving HUD as vector shapes and hands
 * each one to a sprite sheet under its frame name. Every picture goes through paint(), which sets
 * up a surface, runs a drawing function on it and returns the surface for the sheet to own. The
 * helpers share the current path of the cairo context: some build a shape, others stroke or fill
 * what the caller has left there. A path that is not consumed by a fill must be cleared, or the
 * next stroke would draw it again.
 */
#include "UiPictures.h"

#include "Icons.h"

#include <cmath>
#include <functional>

namespace contentgen {

namespace {

using Painter = std::function<void(cairo_t*, int w, int h)>;

// The context holds its own reference to the surface, so destroying it ends the drawing and leaves
// the surface to the caller.
cairo_surface_t* paint(int w, int h, const Painter& painter) {
    cairo_surface_t* s = newSurface(w, h);
    cairo_t* cr = cairo_create(s);
    painter(cr, w, h);
    cairo_destroy(cr);
    return s;
}

// The face ends 4 px above the bottom edge but starts 2 px below the top: at 220 x 80 it covers
// rows 2 to 76.
void button(cairo_t* cr, int w, int h, Rgb base) {
    glossyRect(cr, 2, 2, w - 4, h - 6, 26, base, 4);
}

// The circle sits 2 px above the middle of the picture. At the 84 px used here its centre is (42,
// 40), which is why the glyphs on these buttons are laid out around y = 40.
void roundButton(cairo_t* cr, int w, Rgb base) {
    glossyCircle(cr, w / 2.0, w / 2.0 - 2, w / 2.0 - 3, base, 4);
}

// White glyph with a navy outline, as on every round button.
void glyph(cairo_t* cr, double width) {
    // The wider navy stroke goes first and the white one covers its middle, leaving 2.5 px of
    // outline on each side. Both use the same path, so it is cleared only afterwards.
    strokeColor(cr, palette::navy, width + 5);
    strokeColor(cr, palette::white, width);
    cairo_new_path(cr);
}

// Outlines and fills the current closed path. The fill comes second and hides the inner half of
// the 5 px stroke, so the outline shows only outside the shape; it also clears the path.
void glyphFill(cairo_t* cr) {
    strokeColor(cr, palette::navy, 5);
    setColor(cr, palette::white);
    cairo_fill(cr);
}

// The shape reaches from cx - 20 to cx + 2, so nearly all of it lies left of cx and the right side
// stays free for the sound waves or the cross.
void speaker(cairo_t* cr, double cx, double cy) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 20, cy - 8);
    cairo_line_to(cr, cx - 10, cy - 8);
    cairo_line_to(cr, cx + 2, cy - 19);
    cairo_line_to(cr, cx + 2, cy + 19);
    cairo_line_to(cr, cx - 10, cy + 8);
    cairo_line_to(cr, cx - 20, cy + 8);
    cairo_close_path(cr);
    glyphFill(cr);
}

// x and y are the top left corner of the camera body; with the lens the icon is 50 px wide and 26
// px high. The play triangle has the purple of the reward button, so it looks cut out of the white
// body.
void videoIcon(cairo_t* cr, double x, double y) {
    roundedRect(cr, x, y, 34, 26, 6);
    glyphFill(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, x + 36, y + 13);
    cairo_line_to(cr, x + 50, y + 4);
    cairo_line_to(cr, x + 50, y + 22);
    cairo_close_path(cr);
    glyphFill(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, x + 12, y + 7);
    cairo_line_to(cr, x + 24, y + 13);
    cairo_line_to(cr, x + 12, y + 19);
    cairo_close_path(cr);
    setColor(cr, palette::purple);
    cairo_fill(cr);
}

// Draws a panel from back to front: shadow, body, optional header, border and a thin inner line.
// The shadow has the size of the body but lies 4 px lower, so it shows as a strip under the bottom
// edge. A headerHeight of 0 leaves the header out, and its colour is then not used.
void card(cairo_t* cr, int w, int h, double radius, Rgb border, double headerHeight, Rgb header) {
    roundedRect(cr, 4, 8, w - 8, h - 10, radius);
    setColor(cr, palette::navy, 0.35);
    cairo_fill(cr);
    roundedRect(cr, 4, 4, w - 8, h - 10, radius);
    fillVertical(cr, 0, h, palette::cream, Rgb::of(250, 232, 196));
    cairo_save(cr);
    // Clips to the body outline, which fillVertical has left as the current path, so that the
    // plain header rectangles get the rounded top corners of the card.
    cairo_clip(cr);
    if (headerHeight > 0) {
        cairo_rectangle(cr, 0, 0, w, headerHeight);
        verticalGradient(cr, 0, headerHeight, header.lighter(0.25), header.darker(0.1));
        cairo_fill(cr);
        cairo_rectangle(cr, 0, headerHeight - 5, w, 5);
        setColor(cr, header.darker(0.35));
        cairo_fill(cr);
    }
    // The clip must be lifted before the border is stroked, or it would cut off the outer half of
    // the line. Clipping also used up the path, so the outline is built again.
    cairo_restore(cr);
    roundedRect(cr, 4, 4, w - 8, h - 10, radius);
    strokeColor(cr, border, 6);
    cairo_new_path(cr);
    roundedRect(cr, 10, 10, w - 20, h - 22, radius - 5);
    strokeColor(cr, palette::white, 2, 0.6);
    cairo_new_path(cr);
}

// All measures scale with s: the body is 1.4 s wide and 1.05 s high, about 78 x 59 px for s = 56.
// The shackle is drawn first because its legs end at cy, below the top of the body at cy - 0.1 s,
// and the body hides their ends.
void padlock(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_path(cr);
    // With y pointing down, the angles from pi to 2 pi give the upper half of the circle.
    cairo_arc(cr, cx, cy - s * 0.35, s * 0.42, M_PI, 2 * M_PI);
    cairo_line_to(cr, cx + s * 0.42, cy);
    cairo_move_to(cr, cx - s * 0.42, cy);
    cairo_line_to(cr, cx - s * 0.42, cy - s * 0.35);
    strokeColor(cr, palette::navy, s * 0.22);
    strokeColor(cr, Rgb::of(200, 208, 220), s * 0.13);
    cairo_new_path(cr);
    roundedRect(cr, cx - s * 0.7, cy - s * 0.1, s * 1.4, s * 1.05, s * 0.18);
    fillVertical(cr, cy - s * 0.1, cy + s, palette::gold.lighter(0.3), palette::orange.darker(0.1));
    strokeColor(cr, palette::navy, 4);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy + s * 0.3, s * 0.14, 0, 2 * M_PI);
    setColor(cr, palette::navy);
    cairo_fill(cr);
    cairo_rectangle(cr, cx - s * 0.05, cy + s * 0.3, s * 0.1, s * 0.35);
    cairo_fill(cr);
}

void ribbon(cairo_t* cr, int w, int h) {
    Rgb base = palette::orange;
    // The tails are mirror images: dir turns the offsets inwards from either edge. Each is 70 px
    // long with a 22 px notch at its outer end.
    for (int side = 0; side < 2; ++side) {
        double x0 = side == 0 ? 4 : w - 4, dir = side == 0 ? 1 : -1;
        cairo_new_path(cr);
        cairo_move_to(cr, x0, 22);
        cairo_line_to(cr, x0 + dir * 70, 22);
        cairo_line_to(cr, x0 + dir * 70, h - 4);
        cairo_line_to(cr, x0, h - 4);
        cairo_line_to(cr, x0 + dir * 22, (22 + h - 4) / 2.0);
        cairo_close_path(cr);
        setColor(cr, base.darker(0.3));
        cairo_fill_preserve(cr);
        strokeColor(cr, palette::navy, 3);
        cairo_new_path(cr);
    }
    // Drawn last to cover the inner ends of the tails. The plate starts 40 px from the edge and a
    // tail begins at 4, so 36 px of each tail stay visible.
    glossyRect(cr, 40, 4, w - 80, h - 20, 14, base, 4);
}

// c is the middle of the square icon on both axes. The parts overlap, so their order counts: the
// cylinder heads reach 2 px into the block and must come after it.
void engineIcon(cairo_t* cr, double c) {
    roundedRect(cr, c - 34, c - 16, 62, 44, 6);
    fillVertical(cr, c - 16, c + 28, Rgb::of(200, 206, 216), Rgb::of(120, 128, 146));
    strokeColor(cr, palette::navy, 4);
    cairo_new_path(cr);
    for (int i = 0; i < 3; ++i) {
        roundedRect(cr, c - 28 + i * 19, c - 34, 14, 20, 3);
        fillVertical(cr, c - 34, c - 14, palette::red.lighter(0.2), palette::red.darker(0.2));
        strokeColor(cr, palette::navy, 3);
        cairo_new_path(cr);
    }
    roundedRect(cr, c + 28, c - 4, 12, 20, 3);
    setColor(cr, Rgb::of(90, 96, 110));
    cairo_fill_preserve(cr);
    strokeColor(cr, palette::navy, 3);
    cairo_new_path(cr);
    for (int i = 0; i < 4; ++i) {
        cairo_move_to(cr, c - 26 + i * 14, c - 4);
        cairo_line_to(cr, c - 26 + i * 14, c + 20);
    }
    strokeColor(cr, palette::navy, 2, 0.4);
    cairo_new_path(cr);
}

void tireIcon(cairo_t* cr, double c) {
    cairo_arc(cr, c, c, 40, 0, 2 * M_PI);
    setColor(cr, Rgb::of(44, 44, 52));
    cairo_fill_preserve(cr);
    strokeColor(cr, palette::navy, 4);
    cairo_new_path(cr);
    // Sixteen tread marks, one every 22.5 degrees, run from radius 33 out to the edge of the tyre
    // at 40.
    for (int i = 0; i < 16; ++i) {
        double a = i * M_PI / 8;
        cairo_move_to(cr, c + 33 * std::cos(a), c + 33 * std::sin(a));
        cairo_line_to(cr, c + 40 * std::cos(a), c + 40 * std::sin(a));
    }
    strokeColor(cr, Rgb::of(20, 20, 26), 5);
    cairo_new_path(cr);
    cairo_arc(cr, c, c, 20, 0, 2 * M_PI);
    fillVertical(cr, c - 20, c + 20, Rgb::of(230, 236, 244), Rgb::of(140, 150, 170));
    strokeColor(cr, palette::navy, 3);
    cairo_new_path(cr);
    cairo_arc(cr, c, c, 6, 0, 2 * M_PI);
    setColor(cr, palette::navy);
    cairo_fill(cr);
}

void tankIcon(cairo_t* cr, double c) {
    // drawFuelCan gets no position, so the origin is moved to the middle of the icon; the restore
    // undoes the shift.
    cairo_save(cr);
    cairo_translate(cr, c, c);
    drawFuelCan(cr, 66, 80);
    cairo_restore(cr);
}

void springIcon(cairo_t* cr, double c) {
    cairo_new_path(cr);
    const int turns = 5;
    // The coil is a sine wave of five periods, drawn as 100 short lines. It swings 26 px to either
    // side while y runs from c - 30 to c + 30: at i = 5, t is 0.25 and the point is (c + 26, c -
    // 27).
    for (int i = 0; i <= turns * 20; ++i) {
        double t = i / 20.0;
        double x = c + 26 * std::sin(t * 2 * M_PI);
        double y = c - 30 + t * 60 / turns;
        if (i == 0) {
            cairo_move_to(cr, x, y);
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    strokeColor(cr, palette::navy, 11);
    strokeColor(cr, palette::gold, 6);
    cairo_new_path(cr);
    // The end plates come after the coil and cover the ends of its thick stroke.
    for (double y : {c - 40.0, c + 32.0}) {
        roundedRect(cr, c - 34, y, 68, 10, 4);
        setColor(cr, Rgb::of(150, 160, 180));
        cairo_fill_preserve(cr);
        strokeColor(cr, palette::navy, 3);
        cairo_new_path(cr);
    }
}

// Puts a part on the blue tile shared by the upgrade icons and passes it the middle, 65. Capturing
// draw by reference works because paint() runs the function before it returns.
cairo_surface_t* partIcon(const std::function<void(cairo_t*, double)>& draw) {
    return paint(130, 130, [&](cairo_t* cr, int w, int) {
        glossyRect(cr, 3, 3, w - 6, w - 6, 28, palette::sky, 5);
        draw(cr, w / 2.0);
    });
}

} // namespace

void addUiPictures(SpriteSheet& sheet) {
    const std::pair<const char*, Rgb> buttons[] = {{"btn_green.png", palette::grass},
                                                   {"btn_orange.png", palette::orange},
                                                   {"btn_blue.png", palette::sky.darker(0.1)},
                                                   {"btn_red.png", palette::red},
                                                   {"btn_grey.png", palette::slate}};
    for (const auto& [name, color] : buttons) {
        // A plain copy for the lambda, since C++17 does not let a lambda capture a structured
        // binding.
        Rgb c = color;
        sheet.add(name, paint(220, 80, [c](cairo_t* cr, int w, int h) { button(cr, w, h, c); }));
    }
    sheet.add("btn_reward.png", paint(220, 80, [](cairo_t* cr, int w, int h) {
                  button(cr, w, h, palette::purple);
                  videoIcon(cr, 14, 24);
              }));
    sheet.add("btn_round.png",
              paint(84, 84, [](cairo_t* cr, int w, int) { roundButton(cr, w, palette::sky); }));
    sheet.add("btn_back.png", paint(84, 84, [](cairo_t* cr, int w, int) {
                  roundButton(cr, w, palette::sky);
                  // The shaft and the head are parts of one path, so glyph() lays all the navy
                  // under all the white and no outline crosses the place where they meet.
                  cairo_move_to(cr, 52, 40);
                  cairo_line_to(cr, 26, 40);
                  cairo_move_to(cr, 38, 27);
                  cairo_line_to(cr, 25, 40);
                  cairo_line_to(cr, 38, 53);
                  glyph(cr, 8);
              }));
    sheet.add("sound_on.png", paint(84, 84, [](cairo_t* cr, int w, int) {
                  roundButton(cr, w, palette::grass);
                  speaker(cr, 38, 40);
                  // Each wave opens to the right, about 46 degrees up and down. glyph() clears the
                  // path after the first one; otherwise cairo_arc would join the second to it with
                  // a straight line.
                  cairo_arc(cr, 42, 40, 12, -0.8, 0.8);
                  glyph(cr, 4);
                  cairo_arc(cr, 42, 40, 21, -0.8, 0.8);
                  glyph(cr, 4);
              }));
    sheet.add("sound_off.png", paint(84, 84, [](cairo_t* cr, int w, int) {
                  roundButton(cr, w, palette::slate);
                  speaker(cr, 36, 40);
                  cairo_move_to(cr, 46, 30);
                  cairo_line_to(cr, 62, 50);
                  cairo_move_to(cr, 62, 30);
                  cairo_line_to(cr, 46, 50);
                  // Same layering as glyph(), but that one can only draw in white.
                  strokeColor(cr, palette::navy, 10);
                  strokeColor(cr, palette::red, 5);
                  cairo_new_path(cr);
              }));
    // The settings button beside the sound switch: a gear.
    sheet.add("btn_settings.png", paint(84, 84, [](cairo_t* cr, int w, int) {
                  roundButton(cr, w, palette::sky);
                  const double cx = 42, cy = 40;
                  constexpr int kTeeth = 8;
                  // Even steps are teeth at radius 24, odd ones gaps at 17. Each step covers 11.25
                  // degrees to either side of its angle, so step 0 ends where step 1 begins and
                  // the line between them is the straight flank of a tooth. The first
                  // cairo_line_to has no current point and acts as a move.
                  for (int i = 0; i < kTeeth * 2; ++i) {
                      const double a = i * M_PI / kTeeth;
                      const double r = i % 2 == 0 ? 24 : 17;
                      const double half = M_PI / kTeeth * 0.5;
                      cairo_line_to(cr, cx + r * std::cos(a - half), cy + r * std::sin(a - half));
                      cairo_line_to(cr, cx + r * std::cos(a + half), cy + r * std::sin(a + half));
                  }
                  cairo_close_path(cr);
                  // Without a new sub-path the arc would be tied to the outline by a line. The
                  // even-odd rule then leaves the inner circle unfilled, so the button shows
                  // through the hub.
                  cairo_new_sub_path(cr);
                  cairo_arc_negative(cr, cx, cy, 7, 2 * M_PI, 0);
                  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                  glyphFill(cr);
              }));
    sheet.add("btn_rate.png", paint(84, 84, [](cairo_t* cr, int w, int) {
                  roundButton(cr, w, palette::gold);
                  star(cr, 42, 41, 25, 11, 5);
                  glyphFill(cr);
              }));
    sheet.add("panel_coin.png", paint(220, 60, [](cairo_t* cr, int w, int h) {
                  roundedRect(cr, 12, 8, w - 16, h - 16, (h - 16) / 2.0);
                  fillVertical(cr, 8, h - 8, palette::navy.lighter(0.12), palette::navy.darker(0.15));
                  roundedRect(cr, 12, 8, w - 16, h - 16, (h - 16) / 2.0);
                  cairo_fill_preserve(cr);
                  strokeColor(cr, palette::white, 3, 0.8);
                  cairo_new_path(cr);
                  // The coin comes last because it overlaps the left end of the bar and is taller
                  // than it.
                  cairo_save(cr);
                  cairo_translate(cr, 32, h / 2.0);
                  drawCoin(cr, 26, CoinKind::Gold);
                  cairo_restore(cr);
              }));
    sheet.add("coin_icon.png", paint(48, 48, [](cairo_t* cr, int w, int) {
                  cairo_translate(cr, w / 2.0, w / 2.0);
                  drawCoin(cr, 23, CoinKind::Gold);
              }));
    sheet.add("panel_dialog.png", paint(620, 380, [](cairo_t* cr, int w, int h) {
                  card(cr, w, h, 30, palette::brown, 74, palette::orange);
              }));
    sheet.add("panel_page.png", paint(420, 280, [](cairo_t* cr, int w, int h) {
                  card(cr, w, h, 24, palette::orange.darker(0.15), 0, palette::orange);
                  roundedRect(cr, 14, 14, w - 28, h - 34, 14);
                  setColor(cr, palette::sky.lighter(0.55));
                  cairo_fill(cr);
              }));
    sheet.add("lock_cover.png", paint(420, 280, [](cairo_t* cr, int w, int h) {
                  // Same picture size, outline and corner radius as the card of panel_page.png, so
                  // the cover fits exactly over it; the partly transparent navy lets the page show
                  // through.
                  roundedRect(cr, 4, 4, w - 8, h - 10, 24);
                  setColor(cr, palette::navy, 0.62);
                  cairo_fill(cr);
                  padlock(cr, w / 2.0, h / 2.0 - 20, 56);
              }));
    sheet.add("title_bar.png", paint(520, 84, [](cairo_t* cr, int w, int h) { ribbon(cr, w, h); }));
    sheet.add("upgrade_engine.png", partIcon(engineIcon));
    sheet.add("upgrade_tires.png", partIcon(tireIcon));
    sheet.add("upgrade_tank.png", partIcon(tankIcon));
    sheet.add("upgrade_suspension.png", partIcon(springIcon));
    sheet.add("level_on.png", paint(24, 24, [](cairo_t* cr, int w, int) {
                  glossyCircle(cr, w / 2.0, w / 2.0 - 1, w / 2.0 - 1, palette::grass, 2);
              }));
    // Has the same 24 x 24 frame as level_on.png, so one can take the place of the other without a
    // change of layout.
    sheet.add("level_off.png", paint(24, 24, [](cairo_t* cr, int w, int) {
                  cairo_arc(cr, w / 2.0, w / 2.0, w / 2.0 - 2, 0, 2 * M_PI);
                  setColor(cr, palette::navy, 0.35);
                  cairo_fill_preserve(cr);
                  strokeColor(cr, palette::navy, 2, 0.8);
              }));
    sheet.add("panel_upgrade.png", paint(300, 360, [](cairo_t* cr, int w, int h) {
                  card(cr, w, h, 26, palette::sky.darker(0.35), 64, palette::sky);
              }));
    // The result card is of the dialogs' family: the same edge and header.
    sheet.add("panel_result.png", paint(640, 420, [](cairo_t* cr, int w, int h) {
                  card(cr, w, h, 30, palette::brown, 84, palette::orange);
              }));
}

// The driving HUD's own button goes into the game sheet, so the whole HUD draws from one texture.
void addHudPictures(SpriteSheet& sheet) {
    sheet.add("btn_pause.png", paint(84, 84, [](cairo_t* cr, int w, int) {
                  roundButton(cr, w, palette::orange);
                  // The bars span x 27 to 38 and 46 to 57, which centres the pair on the button's
                  // x = 42 with 8 px between them.
                  roundedRect(cr, 27, 24, 11, 34, 3);
                  glyphFill(cr);
                  roundedRect(cr, 46, 24, 11, 34, 3);
                  glyphFill(cr);
              }));
}

} // namespace contentgen
