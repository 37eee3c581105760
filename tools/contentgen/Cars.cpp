/*
 * Draws the car bodies, wheels, driver parts and menu pictures and adds them to a sprite sheet.
 * For the game sprites, pictureAt sets up a y-up space with its origin on the anchor, so the
 * drawing functions can use the coordinates of CarDesign directly. The menu pictures run the same
 * functions through drawWholeCar under a scaled transform. Cairo keeps one current path per
 * context, so helpers clear it when done; a leftover path would be joined to or filled with the
 * next shape. Paint order decides what covers what.
 */
#include "Cars.h"

#include <cmath>

namespace contentgen {

namespace {

const Rgb kTire = Rgb::of(44, 44, 52);
const Rgb kSteel = Rgb::of(196, 204, 214);
const Rgb kGlass = Rgb::of(170, 225, 255);

void moveTo(cairo_t* cr, Pt p) {
    cairo_move_to(cr, p.x, p.y);
}
void lineTo(cairo_t* cr, Pt p) {
    cairo_line_to(cr, p.x, p.y);
}

// Needs at least one point, as front() on an empty list is undefined. The closed path is left in
// place for the caller to fill or stroke.
void polygonPath(cairo_t* cr, const std::vector<Pt>& pts) {
    cairo_new_path(cr);
    moveTo(cr, pts.front());
    for (size_t i = 1; i < pts.size(); ++i) {
        lineTo(cr, pts[i]);
    }
    cairo_close_path(cr);
}

// Paint with a top-lit gradient in y-up space (top = larger y) and a dark outline.
void paintBody(cairo_t* cr, Rgb base, double yLow, double yHigh) {
    // yHigh comes first because y points up here: the lighter colour belongs at the larger y.
    verticalGradient(cr, yHigh, yLow, base.lighter(0.28), base.darker(0.22));
    cairo_fill_preserve(cr);
    strokeColor(cr, base.darker(0.6), 3);
    cairo_new_path(cr);
}

// Bottom edge from right to left with an arch over each wheel; the path continues from the current point.
void archedBottom(cairo_t* cr, double xRight, double xLeft, double y, Pt rear, Pt front, double archR) {
    lineTo(cr, {xRight, y});
    // The front wheel comes first because the edge runs from right to left.
    for (Pt w : {front, rear}) {
        double dy = y - w.y;
        // Half the width of the gap where the arch circle crosses the bottom line. For the jeep's
        // rear wheel at (40, -6) with y = 4 and radius 35, dy is 10, dx about 33.5 and a about
        // 0.29, so the arch runs from x = 73.5 to 6.5. The bottom line must lie within archR of
        // the wheel centre, or the root and the arcsine have no real value.
        double dx = std::sqrt(archR * archR - dy * dy);
        double a = std::asin(dy / archR);
        lineTo(cr, {w.x + dx, y});
        // Increasing angles run counter-clockwise in y-up space, so the arc goes over the top of
        // the wheel from right to left and cairo joins it to the line before it.
        cairo_arc(cr, w.x, w.y, archR, a, M_PI - a);
    }
    lineTo(cr, {xLeft, y});
}

// The dark inside of an arch, above the body's bottom line only (the wheel covers the rest).
void wheelWell(cairo_t* cr, Pt w, double r, double bottomY) {
    // The clip stays in force until the restore; without the pair, everything drawn later would be
    // cut to this rectangle.
    cairo_save(cr);
    cairo_rectangle(cr, w.x - r, bottomY, 2 * r, 2 * r);
    cairo_clip(cr);
    cairo_new_path(cr);
    cairo_arc(cr, w.x, w.y, r, 0, 2 * M_PI);
    setColor(cr, Rgb::of(30, 30, 38));
    cairo_fill(cr);
    cairo_restore(cr);
}

void headlight(cairo_t* cr, Pt c, double r) {
    cairo_new_path(cr);
    cairo_arc(cr, c.x, c.y, r, 0, 2 * M_PI);
    setColor(cr, Rgb::of(255, 246, 170));
    cairo_fill_preserve(cr);
    strokeColor(cr, palette::navy, 2);
    cairo_new_path(cr);
}

void tube(cairo_t* cr, std::vector<Pt> pts, double width, Rgb c) {
    cairo_new_path(cr);
    moveTo(cr, pts.front());
    for (size_t i = 1; i < pts.size(); ++i) {
        lineTo(cr, pts[i]);
    }
    // Two strokes of the same path: the wider navy one shows as a 1.5 px border on each side of
    // the coloured one. This relies on strokeColor leaving the path in place.
    strokeColor(cr, palette::navy, width + 3);
    strokeColor(cr, c, width);
    cairo_new_path(cr);
}

void drawJeep(cairo_t* cr, const CarDesign& c) {
    tube(cr, {{62, 44}, {68, 98}, {92, 98}, {92, 46}}, 6, Rgb::of(70, 74, 84)); // roll bar behind the seat
    // The well's radius is 1 px less than the 35 px arch cut into the body. The body's 3 px
    // outline reaches 1.5 px into the opening and hides the seam, so change both radii together.
    wheelWell(cr, c.wheelRear, 34, 4);
    wheelWell(cr, c.wheelFront, 34, 4);
    cairo_new_path(cr);
    moveTo(cr, {-30, 44});
    for (Pt p : std::vector<Pt>{{-26, 50},
                                {88, 50},
                                {94, 40},
                                {130, 40},
                                {142, 54},
                                {150, 58},
                                {232, 58},
                                {242, 52},
                                {245, 14}}) {
        lineTo(cr, p);
    }
    // Continues from (245, 14) at the nose and ends at (-30, 4), from where closing the path draws
    // the tail up to (-30, 44).
    archedBottom(cr, 240, -30, 4, c.wheelRear, c.wheelFront, 35);
    cairo_close_path(cr);
    paintBody(cr, c.paint, 0, 58);
    // fender flares
    for (Pt w : {c.wheelRear, c.wheelFront}) {
        cairo_new_path(cr);
        // Starting 0.35 rad above the horizontal keeps the ends of the flare at about y = 7 on the
        // rear wheel, just above the body's bottom line at 4.
        cairo_arc(cr, w.x, w.y, 38, 0.35, M_PI - 0.35);
        strokeColor(cr, Rgb::of(60, 60, 70), 7);
        cairo_new_path(cr);
    }
    // side stripe and door
    cairo_rectangle(cr, -26, 26, 262, 6);
    setColor(cr, c.trim, 0.95);
    cairo_fill(cr);
    cairo_new_path(cr);
    moveTo(cr, {96, 38});
    lineTo(cr, {96, 10});
    lineTo(cr, {134, 10});
    lineTo(cr, {134, 38});
    strokeColor(cr, c.paint.darker(0.5), 2);
    cairo_new_path(cr);
    // windscreen: frame with translucent glass
    polygonPath(cr, {{142, 54}, {124, 98}, {130, 100}, {148, 56}});
    setColor(cr, Rgb::of(70, 74, 84));
    cairo_fill(cr);
    polygonPath(cr, {{146, 56}, {130, 96}, {138, 96}, {152, 58}});
    setColor(cr, kGlass, 0.55);
    cairo_fill(cr);
    // grille, bumpers, lights
    for (int i = 0; i < 3; ++i) {
        cairo_rectangle(cr, 236, 18 + i * 9, 7, 4);
    }
    setColor(cr, palette::navy, 0.8);
    cairo_fill(cr);
    roundedRect(cr, 230, 2, 16, 10, 3);
    roundedRect(cr, -34, 8, 14, 10, 3);
    setColor(cr, Rgb::of(70, 74, 84));
    cairo_fill(cr);
    headlight(cr, {238, 46}, 6);
    cairo_rectangle(cr, -31, 30, 5, 10);
    setColor(cr, palette::orange);
    cairo_fill(cr);
}

void drawPickup(cairo_t* cr, const CarDesign& c) {
    wheelWell(cr, c.wheelRear, 38, 14);
    wheelWell(cr, c.wheelFront, 38, 14);
    cairo_new_path(cr);
    moveTo(cr, {-36, 82});
    for (Pt p : std::vector<Pt>{
             {92, 82}, {94, 146}, {104, 154}, {160, 154}, {184, 102}, {268, 98}, {278, 90}, {279, 24}}) {
        lineTo(cr, p);
    }
    // Here the bottom line lies below the wheel centres. At the rear, 14 - 25 gives dy = -11, the
    // start angle turns negative and the arch covers more than half a circle.
    archedBottom(cr, 272, -36, 14, c.wheelRear, c.wheelFront, 39);
    cairo_close_path(cr);
    paintBody(cr, c.paint, 10, 154);
    // window cut out so the driver behind shows, then tinted glass
    polygonPath(cr, {{102, 92}, {102, 142}, {108, 146}, {156, 146}, {176, 102}, {176, 92}});
    // CLEAR makes the pixels transparent instead of painting them, so it must come after
    // paintBody, which would fill the window again. The path is kept for the tint and the frame.
    // The operator has to go back to OVER, or the tint and all later fills would erase as well.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill_preserve(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    setColor(cr, kGlass, 0.32);
    cairo_fill_preserve(cr);
    strokeColor(cr, c.paint.darker(0.6), 3);
    cairo_new_path(cr);
    polygonPath(cr, {{150, 144}, {160, 144}, {138, 96}, {128, 96}});
    setColor(cr, palette::white, 0.35);
    cairo_fill(cr);
    // bed rail, stripes, door
    cairo_rectangle(cr, -36, 76, 128, 7);
    setColor(cr, c.paint.darker(0.35));
    cairo_fill(cr);
    cairo_rectangle(cr, -32, 50, 306, 8);
    setColor(cr, c.trim, 0.95);
    cairo_fill(cr);
    cairo_rectangle(cr, -32, 42, 306, 4);
    setColor(cr, palette::orange, 0.95);
    cairo_fill(cr);
    cairo_new_path(cr);
    moveTo(cr, {100, 88});
    lineTo(cr, {100, 26});
    lineTo(cr, {180, 26});
    lineTo(cr, {180, 98});
    strokeColor(cr, c.paint.darker(0.5), 2);
    cairo_new_path(cr);
    roundedRect(cr, 150, 68, 18, 5, 2);
    setColor(cr, kSteel);
    cairo_fill(cr);
    for (Pt w : {c.wheelRear, c.wheelFront}) {
        cairo_new_path(cr);
        cairo_arc(cr, w.x, w.y, 41, 0.3, M_PI - 0.3);
        strokeColor(cr, c.paint.darker(0.45), 6);
        cairo_new_path(cr);
    }
    roundedRect(cr, 264, 8, 18, 16, 4);
    roundedRect(cr, -40, 12, 14, 14, 4);
    setColor(cr, kSteel);
    cairo_fill(cr);
    headlight(cr, {272, 80}, 7);
    cairo_rectangle(cr, -36, 60, 6, 14);
    setColor(cr, palette::red);
    cairo_fill(cr);
}

void drawBuggy(cairo_t* cr, const CarDesign& c) {
    // The cage and engine are painted before the tub so that the tub covers their lower parts.
    tube(cr, {{84, 58}, {98, 114}, {150, 114}, {170, 60}}, 5, Rgb::of(60, 64, 76)); // roll cage
    tube(cr, {{124, 114}, {112, 58}}, 4, Rgb::of(60, 64, 76));
    // engine block behind the seat
    roundedRect(cr, 2, 58, 52, 24, 6);
    setColor(cr, kSteel.darker(0.1));
    cairo_fill_preserve(cr);
    strokeColor(cr, palette::navy, 2.5);
    cairo_new_path(cr);
    for (int i = 0; i < 3; ++i) {
        // Each pipe starts at y = 80, 2 px below the top of the engine block at 82, so no gap
        // shows between them. The tops lean 4 px to the rear.
        tube(cr, {{10.0 + i * 14, 80}, {6.0 + i * 14, 96}}, 4, kSteel);
    }
    // chassis rail and tub
    roundedRect(cr, -6, 16, 280, 12, 4);
    setColor(cr, Rgb::of(60, 64, 76));
    cairo_fill(cr);
    cairo_new_path(cr);
    moveTo(cr, {2, 24});
    for (Pt p : std::vector<Pt>{{4, 62},
                                {96, 62},
                                {104, 48},
                                {150, 48},
                                {160, 62},
                                {250, 62},
                                {268, 44},
                                {266, 26},
                                {260, 22}}) {
        lineTo(cr, p);
    }
    cairo_close_path(cr);
    paintBody(cr, c.paint, 22, 62);
    // racing number disc and stripes
    for (int i = 0; i < 2; ++i) {
        // Each stripe is 10 px wide and the step is 14, leaving 4 px between them; the tops are
        // shifted 12 px forward.
        polygonPath(cr,
                    {{178.0 + i * 14, 28}, {188.0 + i * 14, 28}, {200.0 + i * 14, 58}, {190.0 + i * 14, 58}});
        setColor(cr, c.trim);
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    cairo_arc(cr, 128, 34, 10, 0, 2 * M_PI);
    setColor(cr, palette::white);
    cairo_fill_preserve(cr);
    strokeColor(cr, palette::navy, 2);
    cairo_new_path(cr);
    star(cr, 128, 34, 7, 3, 5);
    setColor(cr, palette::red);
    cairo_fill(cr);
    // fenders over the big wheels
    for (Pt w : {c.wheelRear, c.wheelFront}) {
        cairo_new_path(cr);
        // The 13 px navy stroke reaches in to 40.5 px, just outside the 40 px wheel radius, so
        // wheel and fender do not overlap. The 8 px stroke on top leaves a 2.5 px navy border on
        // each side.
        cairo_arc(cr, w.x, w.y, 47, 0.25, M_PI - 0.25);
        strokeColor(cr, palette::navy, 13);
        strokeColor(cr, c.paint.darker(0.05), 8);
        cairo_new_path(cr);
    }
    headlight(cr, {262, 50}, 5);
    roundedRect(cr, 262, 18, 12, 12, 3);
    setColor(cr, Rgb::of(60, 64, 76));
    cairo_fill(cr);
}

void drawCarBody(cairo_t* cr, const CarDesign& c) {
    // An id without a case of its own is drawn as the buggy. drawWheel also picks its style by id,
    // so a new car needs entries in both.
    switch (c.id) {
    case 1:
        drawJeep(cr, c);
        break;
    case 2:
        drawPickup(cr, c);
        break;
    default:
        drawBuggy(cr, c);
        break;
    }
}

// Centred on (0, 0), y up; spokes make the turning visible.
void drawWheel(cairo_t* cr, int id, double r) {
    cairo_new_path(cr);
    // The radius is r - 1 because the 2 px outline drawn later adds 1 px, which brings the tyre
    // exactly to the frame's edge.
    cairo_arc(cr, 0, 0, r - 1, 0, 2 * M_PI);
    setColor(cr, kTire);
    cairo_fill(cr);
    int treads = id == 3 ? 14 : 18;
    for (int i = 0; i < treads; ++i) {
        double a = i * 2 * M_PI / treads;
        // The angle is counted from zero each time, so the rotation has to be undone after every
        // block or the angles would add up.
        cairo_save(cr);
        cairo_rotate(cr, a);
        // The block ends at r - 1, flush with the tyre. For the buggy's r = 40 it runs from 32 to
        // 39 and is 7.2 px across, centred on the spoke line.
        cairo_rectangle(cr, r - (id == 3 ? 8 : 5), -r * 0.09, id == 3 ? 7 : 4, r * 0.18);
        setColor(cr, Rgb::of(24, 24, 30));
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, r - 1, 0, 2 * M_PI);
    strokeColor(cr, Rgb::of(16, 16, 20), 2);
    cairo_new_path(cr);
    double rim = r * (id == 3 ? 0.5 : 0.58);
    Rgb rimColor = id == 1 ? kSteel : (id == 2 ? palette::white : palette::gold);
    cairo_arc(cr, 0, 0, rim, 0, 2 * M_PI);
    // The inner circle is moved up and to the left, which puts the highlight there and makes the
    // rim look domed.
    cairo_pattern_t* g = cairo_pattern_create_radial(-rim * 0.3, rim * 0.3, 1, 0, 0, rim);
    Rgb hi = rimColor.lighter(0.3), lo = rimColor.darker(0.3);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so ours can be dropped while the source
    // is still in use.
    cairo_pattern_destroy(g);
    strokeColor(cr, Rgb::of(40, 40, 50), 2);
    cairo_new_path(cr);
    int spokes = id == 2 ? 6 : 5;
    for (int i = 0; i < spokes; ++i) {
        double a = i * 2 * M_PI / spokes;
        cairo_new_path(cr);
        // These are round marks rather than bars. They cover 0.43 to 0.77 of the rim radius, clear
        // of both the hub at 0.25 and the rim's edge.
        cairo_arc(cr, std::cos(a) * rim * 0.6, std::sin(a) * rim * 0.6, rim * 0.17, 0, 2 * M_PI);
        setColor(cr, Rgb::of(60, 62, 72));
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, rim * 0.25, 0, 2 * M_PI);
    setColor(cr, id == 3 ? palette::red : palette::navy);
    cairo_fill(cr);
}

// Driver's torso centred on its anchor, facing right: racing suit, arm reaching for the wheel.
void drawDriverBody(cairo_t* cr) {
    roundedRect(cr, -13, -26, 26, 46, 9);
    // The larger y comes first here too, so the suit is lighter at the shoulders.
    verticalGradient(cr, 20, -26, palette::orange.lighter(0.2), palette::orange.darker(0.2));
    cairo_fill_preserve(cr);
    strokeColor(cr, palette::navy, 2.5);
    cairo_new_path(cr);
    cairo_rectangle(cr, -3, -24, 6, 42);
    setColor(cr, palette::white, 0.9);
    cairo_fill(cr);
    tube(cr, {{2, 12}, {12, -2}, {18, 4}}, 7, palette::orange.darker(0.1)); // arm to the wheel
    cairo_new_path(cr);
    cairo_arc(cr, 18, 5, 4, 0, 2 * M_PI);
    setColor(cr, palette::navy);
    cairo_fill(cr);
    roundedRect(cr, -12, 18, 24, 8, 4); // collar
    setColor(cr, palette::navy);
    cairo_fill(cr);
}

void drawDriverHead(cairo_t* cr) {
    cairo_new_path(cr);
    // With half of its 2.5 px outline the helmet reaches 17.75 px, just inside the 18 px
    // half-width of the frame.
    cairo_arc(cr, 0, 0, 16.5, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(-5, 6, 2, 0, 0, 17);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.85, 0.88, 0.95);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    strokeColor(cr, palette::navy, 2.5);
    cairo_new_path(cr);
    // helmet stripe
    cairo_arc(cr, 0, 0, 15, M_PI * 0.45, M_PI * 0.75);
    // The arc spans 81 to 135 degrees, from the crown towards the back, as the head faces right.
    strokeColor(cr, palette::red, 5);
    cairo_new_path(cr);
    // visor looking forward
    roundedRect(cr, 1, -6, 16, 12, 5);
    verticalGradient(cr, 6, -6, Rgb::of(80, 150, 220), palette::navy);
    cairo_fill_preserve(cr);
    strokeColor(cr, palette::navy, 2);
    cairo_new_path(cr);
    roundedRect(cr, 5, 0, 8, 3, 1.5);
    setColor(cr, palette::white, 0.7);
    cairo_fill(cr);
}

// A surface whose drawing space is y-up with its origin on the given anchor pixel.
cairo_surface_t* pictureAt(int w, int h, Pt anchor, cairo_t** cr) {
    // The caller receives both objects: it has to destroy the context itself and pass the surface
    // on.
    cairo_surface_t* s = newSurface(w, h);
    *cr = cairo_create(s);
    // The anchor is measured from the bottom edge while cairo counts rows from the top, hence h -
    // anchor.y. For the jeep (height 128, anchor 35, 22) the origin lands on (35, 106), and a
    // point at y = 50 on row 56. The translation must precede the flip, otherwise its y offset
    // would be mirrored.
    cairo_translate(*cr, anchor.x, h - anchor.y);
    cairo_scale(*cr, 1, -1);
    return s;
}

void drawWholeCar(cairo_t* cr, const CarDesign& c) {
    // Expects a y-up transform with its origin on the car's anchor. Head, torso, body and wheels
    // follow in that order, so the collar overlaps the helmet and the body hides the driver's
    // lower half.
    double r = c.wheelSize / 2.0;
    cairo_save(cr);
    cairo_translate(cr, c.driverHead.x, c.driverHead.y);
    drawDriverHead(cr);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, c.driverBody.x, c.driverBody.y);
    drawDriverBody(cr);
    cairo_restore(cr);
    // in a group of its own: the body clears its windows, which must not erase the driver behind
    cairo_push_group(cr);
    drawCarBody(cr, c);
    // The finished group becomes the source, and painting it lays the body over the driver, with
    // the cleared window letting him show through.
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    for (Pt w : {c.wheelRear, c.wheelFront}) {
        cairo_save(cr);
        cairo_translate(cr, w.x, w.y);
        drawWheel(cr, c.id, r);
        cairo_restore(cr);
    }
}

cairo_surface_t* menuPicture(const CarDesign& c) {
    const int w = 380, h = 220;
    double left = -c.body.anchorPx.x, right = c.body.frameWidth - c.body.anchorPx.x;
    // Wheels can hang below the body frame: the jeep's rear wheel reaches -6 - 28 = -34, while its
    // frame ends at -22. Measuring from the wheels puts the tyres on the ground.
    double bottom = std::min(c.wheelRear.y, c.wheelFront.y) - c.wheelSize / 2.0;
    double top = c.body.frameHeight - c.body.anchorPx.y;
    // The tighter limit wins, so the proportions are kept. The jeep is 280 wide and 140 high,
    // giving 1.25 against about 1.29, so 1.25 is used.
    double scale = std::min(350 / (right - left), 180 / (top - bottom));
    cairo_surface_t* s = newSurface(w, h);
    cairo_t* cr = cairo_create(s);
    double groundY = h - 16;
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, groundY);
    cairo_scale(cr, (right - left) * scale * 0.55, 10);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // Undoes the ellipse's scaling, which would otherwise also apply to the car drawn below.
    cairo_restore(cr);
    setColor(cr, palette::navy, 0.3);
    cairo_fill(cr);
    // Centres the car and sets its lowest point on the ground line. For the jeep the y offset is
    // 204 - 34 * 1.25 = 161.5, and the flipped scale then takes y = -34 to row 204.
    cairo_translate(cr, w / 2.0 - (left + right) / 2 * scale, groundY + bottom * scale);
    cairo_scale(cr, scale, -scale);
    drawWholeCar(cr, c);
    cairo_destroy(cr);
    return s;
}

} // namespace

void addCarPictures(SpriteSheet& sheet) {
    for (const CarDesign& c : carDesigns()) {
        const std::string n = std::to_string(c.id);
        cairo_t* cr = nullptr;
        cairo_surface_t* s = pictureAt(c.body.frameWidth, c.body.frameHeight, c.body.anchorPx, &cr);
        // The context is destroyed before the surface goes to the sheet, so no drawing is pending
        // on it. The surfaces are not released here after being added.
        drawCarBody(cr, c);
        cairo_destroy(cr);
        // The name without its extension equals the shape's key in the body-shape file, so rename
        // the two together.
        sheet.add("box2d_car" + n + ".png", s);

        // The anchor is the middle of the frame because drawWheel works around (0, 0). Both
        // variables are reused, which is why each picture must be handed over before the next is
        // started.
        s = pictureAt(c.wheelSize, c.wheelSize, {c.wheelSize / 2.0, c.wheelSize / 2.0}, &cr);
        drawWheel(cr, c.id, c.wheelSize / 2.0);
        cairo_destroy(cr);
        sheet.add("wheel" + n + ".png", s);

        sheet.add("car" + n + ".png", menuPicture(c));
    }
    const ShapeDesign& body = driverBodyDesign();
    cairo_t* cr = nullptr;
    cairo_surface_t* s = pictureAt(body.frameWidth, body.frameHeight, body.anchorPx, &cr);
    drawDriverBody(cr);
    cairo_destroy(cr);
    sheet.add("driver_body.png", s);
    const ShapeDesign& head = driverHeadDesign();
    s = pictureAt(head.frameWidth, head.frameHeight, head.anchorPx, &cr);
    drawDriverHead(cr);
    cairo_destroy(cr);
    sheet.add("driver_head.png", s);
}

} // namespace contentgen
