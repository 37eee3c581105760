#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Value.h"

#include <box2d/box2d.h>

#include <string>
#include <unordered_map>
#include <vector>

// Named body shapes loaded from a shape file ("physics/physics.plist"): for each shape an anchor point
// (in the sprite's normalised anchor space) and its fixtures, convex polygons or circles in metres
// relative to the anchor. Every polygon is checked before it can reach Box2D, whose assertions abort the
// process on a polygon of more than 8 vertices or with collinear or nearly coincident points; a shape
// with one bad fixture is rejected as a whole, with a log line naming it.
//
// The file's layout is in docs/content-formats.md: "bodies" maps names to an "anchorpoint" ("{x,y}")
// and "fixtures", each with its physical values and either "polygons" (arrays of "{x,y}") or a
// "circle" (x, y, radius), in pixels relative to the anchor, y up; "metadata"/"ptm_ratio" converts them.
class BodyShapeCache {
public:
    // Created on the first call, never destroyed.
    static BodyShapeCache* getInstance();

    // Loads (or reloads) the shapes of a file; the other files' shapes stay. False when the file
    // gave no usable shape.
    bool addShapesWithFile(const std::string& plist);
    // Adds the named shape's fixtures to the body; false (and a log line) for an unknown shape.
    bool addFixturesToBody(b2Body* body, const std::string& shape) const;
    // The named shape's anchor point; (0.5, 0.5) and a log line for an unknown shape.
    rr::Vec2 anchorPointForShape(const std::string& shape) const;
    bool hasShape(const std::string& shape) const { return m_shapes.count(shape) > 0; }
    void removeAllShapes() { m_shapes.clear(); }

    // The check done on every polygon (metres): 3 to 8 vertices, strictly convex, no two vertices
    // closer than b2_linearSlop, no three collinear.
    static bool isValidPolygon(const std::vector<b2Vec2>& vertices);

private:
    struct FixtureData {
        float density = 0;
        float friction = 0.2f;
        float restitution = 0;
        bool isSensor = false;
        b2Filter filter;
        bool isCircle = false;
        b2Vec2 center{0, 0};
        float radius = 0;
        std::vector<std::vector<b2Vec2>> polygons;
    };
    struct Shape {
        rr::Vec2 anchorPoint{0.5f, 0.5f};
        std::vector<FixtureData> fixtures;
    };

    static bool keepsPositiveInertia(const Shape& shape);

    BodyShapeCache() = default;
    static bool readShape(const std::string& name, const rr::ValueMap& body, float ptmRatio, Shape& shape);
    static bool readFixture(const std::string& name, const rr::ValueMap& fixture, float ptmRatio,
                            FixtureData& data);

    std::unordered_map<std::string, Shape> m_shapes;
};
