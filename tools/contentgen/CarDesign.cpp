/*
 * Holds the measurements, physical values and colours of the three cars and the driver, and tests
 * whether a polygon is acceptable as a fixture. Each table is built on its first request and
 * handed out by const reference, so pointers into it stay valid. The picture code and the
 * body-shape writer read the same anchors and frame sizes. The car outlines are drawn from
 * separate coordinates in Cars.cpp, so a changed hull needs a matching edit there.
 */
#include "CarDesign.h"

#include <cmath>

namespace contentgen {

namespace {

// Gives the car bodies one friction and bounce; only density and outline differ between them.
FixtureDesign hull(double density, std::vector<Polygon> polygons) {
    FixtureDesign f;
    f.density = density;
    f.friction = 0.5;
    f.restitution = 0.1;
    f.polygons = std::move(polygons);
    return f;
}

CarDesign jeep() {
    CarDesign c;
    c.id = 1;
    // A 280 x 128 frame with its anchor at (35, 22) covers x from -35 to 245 and y from -22 to
    // 106, and the polygons have to stay within that to lie on the sprite.
    c.body = {"box2d_car1", 280, 128, {35, 22}, {}};
    c.body.fixtures.push_back(hull(
        1.0, {{{-30, 2}, {242, 4}, {244, 40}, {-30, 44}}, {{140, 40}, {242, 40}, {240, 54}, {150, 56}}}));
    c.wheelSize = 56;
    c.front = {215, 30};
    c.wheelRear = {40, -6};
    c.wheelFront = {177, -5};
    c.driverBody = {107, 28};
    c.driverHead = {110, 68};
    c.paint = palette::red;
    c.trim = palette::cream;
    return c;
}

CarDesign pickup() {
    CarDesign c;
    c.id = 2;
    c.body = {"box2d_car2", 320, 160, {40, 4}, {}};
    c.body.fixtures.push_back(
        hull(0.8, {{{-36, 14}, {272, 14}, {278, 22}, {278, 90}, {272, 96}, {-36, 82}}}));
    c.wheelSize = 64;
    c.front = {240, 90};
    c.wheelRear = {45, 25};
    c.wheelFront = {218, 28};
    c.driverBody = {118, 78};
    c.driverHead = {121, 118};
    c.paint = Rgb::of(52, 120, 222);
    c.trim = palette::white;
    return c;
}

CarDesign buggy() {
    CarDesign c;
    c.id = 3;
    c.body = {"box2d_car3", 280, 128, {10, 4}, {}};
    c.body.fixtures.push_back(hull(0.8, {{{0, 22}, {262, 24}, {268, 40}, {262, 60}, {4, 62}}}));
    c.wheelSize = 80;
    c.front = {245, 45};
    c.wheelRear = {62, 30};
    c.wheelFront = {195, 30};
    c.driverBody = {117, 40};
    c.driverHead = {120, 80};
    c.paint = palette::gold;
    c.trim = palette::navy;
    return c;
}

} // namespace

const std::vector<CarDesign>& carDesigns() {
    static const std::vector<CarDesign> cars{jeep(), pickup(), buggy()};
    return cars;
}

const ShapeDesign& driverBodyDesign() {
    static const ShapeDesign d = [] {
        ShapeDesign s{"driver_body", 40, 56, {20, 28}, {}};
        FixtureDesign f;
        f.density = 0.5;
        f.friction = 0.5;
        f.restitution = 0.1;
        f.polygons = {{{-14, -26}, {14, -26}, {14, 22}, {-14, 22}}};
        s.fixtures.push_back(f);
        return s;
    }();
    return d;
}

const ShapeDesign& driverHeadDesign() {
    static const ShapeDesign d = [] {
        ShapeDesign s{"driver_head", 36, 36, {18, 18}, {}};
        FixtureDesign f;
        f.density = 0.5;
        f.friction = 0.5;
        f.restitution = 0.2;
        f.isCircle = true;
        // The centre stays at its default (0, 0), the middle of the 36 px frame, which leaves 2 px
        // around the circle.
        f.circleRadius = 16;
        s.fixtures.push_back(f);
        return s;
    }();
    return d;
}

// The result is the tail of a sentence, since the caller prints it after the shape's name. Only
// the first problem found is returned.
std::string polygonProblem(const Polygon& p) {
    if (p.size() < 3 || p.size() > 8) {
        return "needs 3 to 8 vertices";
    }
    // Comes to 0.32 px.
    const double minEdge = 0.5 * 32 * 0.005 * 4; // well above the library's weld distance
    for (size_t i = 0; i < p.size(); ++i) {
        const Pt& a = p[i];
        const Pt& b = p[(i + 1) % p.size()];
        // The modulo wraps round, so the corners at the last and first points are tested too.
        const Pt& c = p[(i + 2) % p.size()];
        if (std::hypot(b.x - a.x, b.y - a.y) < minEdge) {
            return "has nearly coincident points";
        }
        // Positive for a left turn. At the torso's lower right corner the edges are (28, 0) and
        // (0, 48), giving 1344; listed clockwise, the same box gives -1344 and fails. Points in a
        // straight line give 0, which the 0.5 margin rejects.
        double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (cross <= 1e-6 * std::hypot(b.x - a.x, b.y - a.y) * std::hypot(c.x - b.x, c.y - b.y) + 0.5) {
            return "is not strictly convex and counter-clockwise";
        }
    }
    return "";
}

} // namespace contentgen
