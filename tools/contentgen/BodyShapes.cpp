/*
 * Turns the geometry held in CarDesign into a property list of physics fixtures. The shapes of the
 * cars, then the driver's torso and head, are each checked and then appended to one in-memory
 * PlistWriter. The file is written only after every shape has passed, so a refused polygon leaves
 * the file on disk untouched.
 */
#include "BodyShapes.h"

#include "CarDesign.h"
#include "PlistWriter.h"

#include <cstdio>

namespace contentgen {

namespace {

// Serves both anchors, which are fractions of the frame, and polygon vertices, which are pixels
// from the anchor.
std::string point(double x, double y) {
    std::string text = "{";
    text += formatNumber(x) + "," + formatNumber(y) + "}";
    return text;
}

void writeFixture(PlistWriter& w, const FixtureDesign& f) {
    w.beginDict();
    w.key("density");
    w.real(f.density);
    w.key("friction");
    w.real(f.friction);
    w.key("restitution");
    w.real(f.restitution);
    w.key("isSensor");
    w.boolean(false);
    w.key("filter_categoryBits");
    w.integer(1);
    w.key("filter_maskBits");
    w.integer(65535);
    w.key("filter_groupIndex");
    // The designs all keep the default of -1. In Box2D, fixtures with the same negative group
    // never collide, whatever the category and mask bits say.
    w.integer(f.groupIndex);
    // A fixture is written as a circle or as polygons, never both; polygons set on a circle would
    // be dropped.
    if (f.isCircle) {
        w.key("circle");
        w.beginDict();
        w.key("x");
        w.real(f.circleCentre.x);
        w.key("y");
        w.real(f.circleCentre.y);
        w.key("radius");
        w.real(f.circleRadius);
        w.endDict();
    } else {
        w.key("polygons");
        w.beginArray();
        for (const Polygon& p : f.polygons) {
            w.beginArray();
            for (const Pt& v : p) {
                w.string(point(v.x, v.y));
            }
            w.endArray();
        }
        w.endArray();
    }
    w.endDict();
}

// Stops at the first bad polygon and names its shape. A circle has no polygons in its list and so
// passes unchecked.
bool validate(const ShapeDesign& s) {
    for (const FixtureDesign& f : s.fixtures) {
        for (const Polygon& p : f.polygons) {
            std::string problem = polygonProblem(p);
            if (!problem.empty()) {
                std::fprintf(stderr, "contentgen: a polygon of %s %s\n", s.name.c_str(), problem.c_str());
                return false;
            }
        }
    }
    return true;
}

void writeShape(PlistWriter& w, const ShapeDesign& s) {
    w.key(s.name);
    w.beginDict();
    w.key("anchorpoint");
    w.string(point(s.anchorX(), s.anchorY()));
    w.key("fixtures");
    w.beginArray();
    for (const FixtureDesign& f : s.fixtures) {
        writeFixture(w, f);
    }
    w.endArray();
    w.endDict();
}

} // namespace

bool writeBodyShapes(const std::string& path) {
    // Plain pointers are enough because the designs live in function-level statics that last until
    // the program ends.
    std::vector<const ShapeDesign*> shapes;
    for (const CarDesign& c : carDesigns()) {
        shapes.push_back(&c.body);
    }
    shapes.push_back(&driverBodyDesign());
    shapes.push_back(&driverHeadDesign());

    PlistWriter w;
    w.beginDict();
    w.key("bodies");
    w.beginDict();
    for (const ShapeDesign* s : shapes) {
        if (!validate(*s)) {
            // The half-built text is simply dropped with w.
            return false;
        }
        writeShape(w, *s);
    }
    w.endDict();
    w.key("metadata");
    w.beginDict();
    w.key("ptm_ratio");
    w.integer(32);
    w.endDict();
    w.endDict();
    if (!writeTextFile(path, w.finish())) {
        std::fprintf(stderr, "contentgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace contentgen
