/*
 * Reads physics shapes from a property list, checks them against what Box2D accepts, and adds them
 * to bodies as fixtures. addShapesWithFile hands each entry to readShape, which reads the fixtures
 * one by one and then tests the mass of the whole shape; only a shape that passes everything is
 * stored under its name. The checks happen at load time, so addFixturesToBody relies on them and
 * does not repeat them. Lengths are divided by the file's ptm_ratio while reading, so the stored
 * geometry is in Box2D's units.
 */
#include "game/BodyShapeCache.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kTag = "BodyShapeCache";

// Null tells a missing key from one that holds a zero or empty value. The pointer leads into the
// map and lasts no longer than the entry.
const rr::Value* find(const rr::ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

float floatOr(const rr::ValueMap& map, const char* key, float fallback) {
    const rr::Value* value = find(map, key);
    // The fallback covers a missing key only; a value that is present is converted, whatever its
    // type.
    return value ? value->asFloat() : fallback;
}

// A point written "{x,y}" (or an array of two numbers); false when it is neither.
bool readPoint(const rr::Value& value, b2Vec2& point) {
    if (value.getType() == rr::Value::Type::Vector) {
        const rr::ValueVector& v = value.asValueVector();
        if (v.size() < 2) {
            return false;
        }
        point.Set(v[0].asFloat(), v[1].asFloat());
        return std::isfinite(point.x) && std::isfinite(point.y);
    }
    float x = 0, y = 0;
    // A blank in the format matches any amount of white space, even none, so "{1,2}" and "{ 1 , 2
    // }" both give (1, 2).
    if (std::sscanf(value.asString().c_str(), " { %f , %f }", &x, &y) != 2) {
        return false;
    }
    point.Set(x, y);
    // sscanf also accepts "nan" and "inf", which must not reach the geometry.
    return std::isfinite(x) && std::isfinite(y);
}

// Positive when b turns counter-clockwise from a: (1, 0) and (0, 1) give 1.
float cross(const b2Vec2& a, const b2Vec2& b) {
    return a.x * b.y - a.y * b.x;
}

} // namespace

BodyShapeCache* BodyShapeCache::getInstance() {
    // Created on the first call and never deleted, so it can still be used while other statics are
    // destroyed at exit.
    static BodyShapeCache* instance = new BodyShapeCache;
    return instance;
}

// The order of the tests matters: the distance test comes first, so that every edge has a length
// before the turns are measured against it. Vertices may run either way round.
bool BodyShapeCache::isValidPolygon(const std::vector<b2Vec2>& vertices) {
    const size_t n = vertices.size();
    if (n < 3 || n > b2_maxPolygonVertices) {
        return false;
    }
    // Every pair is compared, not just neighbours, as a path may also come back to an earlier
    // vertex.
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            if (b2Distance(vertices[i], vertices[j]) < b2_linearSlop) {
                return false;
            }
        }
    }
    // Strict convexity: every turn the same way, and none so flat that the hull would drop a vertex.
    float sign = 0;
    for (size_t i = 0; i < n; ++i) {
        const b2Vec2& a = vertices[i];
        const b2Vec2& b = vertices[(i + 1) % n];
        const b2Vec2& c = vertices[(i + 2) % n];
        const b2Vec2 e1 = b - a;
        const b2Vec2 e2 = c - b;
        const float turn = cross(e1, e2);
        // The turn relative to the edge lengths: the sine of the angle between the edges.
        if (std::fabs(turn) <= 1e-3f * e1.Length() * e2.Length()) {
            return false;
        }
        // Zero turns were rejected above, so sign is 0 only at the first vertex, whose turn sets
        // the direction for the rest.
        if (sign == 0) {
            sign = turn;
        } else if ((sign > 0) != (turn > 0)) {
            return false;
        }
    }
    // Turning the same way at every vertex still allows a star that winds twice: the turns must add to
    // one full circle.
    float total = 0;
    for (size_t i = 0; i < n; ++i) {
        const b2Vec2 e1 = vertices[(i + 1) % n] - vertices[i];
        const b2Vec2 e2 = vertices[(i + 2) % n] - vertices[(i + 1) % n];
        // The signed angle between two edges. A square adds four times 90 degrees and passes; a
        // five-pointed star drawn in one stroke adds five times 144, which is 720, and fails.
        total += std::atan2(cross(e1, e2), b2Dot(e1, e2));
    }
    if (std::fabs(std::fabs(total) - 2.0f * b2_pi) > 0.01f) {
        return false;
    }
    // Box2D's centroid asserts on a vanishing area.
    float twiceArea = 0;
    for (size_t i = 0; i < n; ++i) {
        twiceArea += cross(vertices[i], vertices[(i + 1) % n]);
    }
    // The sum of cross products is twice the signed area, hence the factor 2: the area itself must
    // exceed the square of b2_linearSlop.
    return std::fabs(twiceArea) > 2.0f * b2_linearSlop * b2_linearSlop;
}

// On failure data may be partly filled; readShape then drops it.
bool BodyShapeCache::readFixture(const std::string& name, const rr::ValueMap& fixture, float ptmRatio,
                                 FixtureData& data) {
    // Without a density the fixture adds no mass to its body.
    data.density = floatOr(fixture, "density", 0.0f);
    data.friction = floatOr(fixture, "friction", 0.2f);
    data.restitution = floatOr(fixture, "restitution", 0.0f);
    // A negative density makes Box2D abort on the body's mass; a negative or non-finite friction turns
    // the contact impulses into NaN.
    for (float material : {data.density, data.friction, data.restitution}) {
        // Written as a negated comparison so that NaN fails too; isfinite then catches infinity.
        if (!(material >= 0) || !std::isfinite(material)) {
            rr::Log::error(kTag,
                           "shape %s: density, friction and restitution must be finite and not negative",
                           name.c_str());
            return false;
        }
    }
    if (const rr::Value* sensor = find(fixture, "isSensor")) {
        data.isSensor = sensor->asBool();
    }
    if (const rr::Value* v = find(fixture, "filter_categoryBits")) {
        data.filter.categoryBits = static_cast<uint16>(v->asInt());
    }
    if (const rr::Value* v = find(fixture, "filter_maskBits")) {
        // The cast keeps the low 16 bits, so -1 in the file becomes 65535, a mask that matches
        // every category. Keys that are missing leave the defaults of FixtureData.
        data.filter.maskBits = static_cast<uint16>(v->asInt());
    }
    if (const rr::Value* v = find(fixture, "filter_groupIndex")) {
        data.filter.groupIndex = static_cast<int16>(v->asInt());
    }
    // A fixture is a circle when it has one (or says so); otherwise it is made of polygons.
    const rr::Value* type = find(fixture, "fixture_type");
    // A stated type wins over the presence of a "circle" entry.
    const std::string typeName = type ? type->asString() : (find(fixture, "circle") ? "CIRCLE" : "POLYGON");
    if (typeName == "CIRCLE") {
        const rr::Value* circleValue = find(fixture, "circle");
        // Without a circle entry an empty map stands in, kept alive by the const reference. The
        // radius then reads as 0 and is rejected below.
        const rr::ValueMap& circle = circleValue ? circleValue->asValueMap() : rr::ValueMap();
        data.isCircle = true;
        data.radius = floatOr(circle, "radius", 0.0f) / ptmRatio;
        data.center.Set(floatOr(circle, "x", 0.0f), floatOr(circle, "y", 0.0f));
        // A position entry overrides separate x and y values; an unreadable one is an error and
        // does not fall back to them.
        if (const rr::Value* position = find(circle, "position");
            position && !readPoint(*position, data.center)) {
            rr::Log::error(kTag, "shape %s: a circle's position is unreadable", name.c_str());
            return false;
        }
        // Scaled once, after either source has filled it: with a ratio of 32, (64, 16) becomes (2,
        // 0.5).
        data.center *= 1.0f / ptmRatio;
        // The negated comparison also rejects a NaN radius.
        if (!(data.radius > b2_linearSlop) || !std::isfinite(data.radius) || !data.center.IsValid()) {
            rr::Log::error(kTag, "shape %s: a circle's radius is not positive", name.c_str());
            return false;
        }
        return true;
    }
    if (typeName != "POLYGON") {
        rr::Log::error(kTag, "shape %s: unknown fixture type %s", name.c_str(), typeName.c_str());
        return false;
    }
    const rr::Value* polygons = find(fixture, "polygons");
    if (!polygons || polygons->asValueVector().empty()) {
        rr::Log::error(kTag, "shape %s: a polygon fixture has no polygons", name.c_str());
        return false;
    }
    // One bad polygon rejects the whole fixture, so a body never gets a shape with a piece left
    // out.
    for (const rr::Value& polygon : polygons->asValueVector()) {
        std::vector<b2Vec2> vertices;
        for (const rr::Value& point : polygon.asValueVector()) {
            b2Vec2 p;
            if (!readPoint(point, p)) {
                rr::Log::error(kTag, "shape %s: a polygon vertex is unreadable", name.c_str());
                return false;
            }
            // Scaled before the check, because Box2D's tolerances are meant for its own units: one
            // pixel at a ratio of 32 is 0.03125.
            vertices.push_back((1.0f / ptmRatio) * p);
        }
        // The message numbers polygons from 0, as only those already accepted have been counted.
        if (!isValidPolygon(vertices)) {
            rr::Log::error(
                kTag,
                "shape %s: polygon %zu of %zu vertices is not a convex polygon of 3 to 8 distinct, "
                "non-collinear vertices",
                name.c_str(), data.polygons.size(), vertices.size());
            return false;
        }
        data.polygons.push_back(std::move(vertices));
    }
    return true;
}

// Box2D sums a body's mass again after every fixture added and aborts when the rotational inertia about
// the centre of mass comes out not positive (a far-off sliver cancels in float). The same sums, in the
// same order and precision, tell beforehand whether a shape would do that.
bool BodyShapeCache::keepsPositiveInertia(const Shape& shape) {
    float mass = 0, inertia = 0;
    b2Vec2 weightedCenter(0, 0);
    auto add = [&](const b2Shape& part, float density) {
        // A part without density adds neither mass nor inertia and cannot change the result.
        if (density == 0) {
            return true;
        }
        b2MassData partMass;
        part.ComputeMass(&partMass, density);
        mass += partMass.mass;
        weightedCenter += partMass.mass * partMass.center;
        // Box2D gives a part's inertia about the body's origin, not about the part's own centre,
        // so the values can simply be added.
        inertia += partMass.I;
        b2Vec2 center = weightedCenter;
        if (mass > 0) {
            center *= 1.0f / mass;
        }
        // Moves the inertia from the origin to the centre of mass by taking off mass times squared
        // distance. Mass 2 centred at (3, 0) with inertia 19 leaves 19 - 18 = 1 and passes; far
        // from the origin both terms are huge and rounding can leave 0 or less. A sum that is not
        // positive passes, since Box2D then sets the inertia to zero without this subtraction.
        return !(inertia > 0) || inertia - mass * b2Dot(center, center) > 0;
    };
    for (const FixtureData& data : shape.fixtures) {
        if (data.isCircle) {
            b2CircleShape circle;
            circle.m_p = data.center;
            circle.m_radius = data.radius;
            if (!add(circle, data.density)) {
                return false;
            }
            continue;
        }
        for (const std::vector<b2Vec2>& vertices : data.polygons) {
            // Set needs vertices that isValidPolygon has accepted, so this must run after
            // readFixture.
            b2PolygonShape polygon;
            polygon.Set(vertices.data(), static_cast<int32>(vertices.size()));
            if (!add(polygon, data.density)) {
                return false;
            }
        }
    }
    return true;
}

bool BodyShapeCache::readShape(const std::string& name, const rr::ValueMap& body, float ptmRatio,
                               Shape& shape) {
    // The combined entry wins over anchorX and anchorY, which count only when both are there;
    // otherwise the default of Shape stays. The anchor is stored as read, without the ratio.
    if (const rr::Value* anchor = find(body, "anchorpoint")) {
        b2Vec2 p;
        if (!readPoint(*anchor, p)) {
            rr::Log::error(kTag, "shape %s: the anchor point is unreadable", name.c_str());
            return false;
        }
        shape.anchorPoint = {p.x, p.y};
    } else if (find(body, "anchorX") && find(body, "anchorY")) {
        shape.anchorPoint = {floatOr(body, "anchorX", 0.5f), floatOr(body, "anchorY", 0.5f)};
    }
    const rr::Value* fixtures = find(body, "fixtures");
    if (!fixtures || fixtures->asValueVector().empty()) {
        rr::Log::error(kTag, "shape %s has no fixtures", name.c_str());
        return false;
    }
    for (const rr::Value& fixture : fixtures->asValueVector()) {
        FixtureData data;
        if (!readFixture(name, fixture.asValueMap(), ptmRatio, data)) {
            return false;
        }
        shape.fixtures.push_back(std::move(data));
    }
    // Needs the complete list of fixtures, since each may be fine alone and fail only together.
    if (!keepsPositiveInertia(shape)) {
        rr::Log::error(kTag, "shape %s: its mass does not resist rotation (parts too far out or too thin)",
                       name.c_str());
        return false;
    }
    return true;
}

bool BodyShapeCache::addShapesWithFile(const std::string& plist) {
    // This local map has to outlive the loop: metadata, bodies and the fixtures read below are all
    // reached through pointers or references into it.
    const rr::ValueMap root = rr::FileUtils::getInstance()->getValueMapFromFile(plist);
    const rr::Value* metadata = find(root, "metadata");
    float ptmRatio = metadata ? floatOr(metadata->asValueMap(), "ptm_ratio", 32.0f) : 32.0f;
    // A missing ratio means 32 without a message; one that is zero, negative or not finite is
    // logged and replaced, as all lengths are divided by it.
    if (!(ptmRatio > 0) || !std::isfinite(ptmRatio)) {
        rr::Log::error(kTag, "%s: ptm_ratio %f is not positive; 32 used", plist.c_str(), ptmRatio);
        ptmRatio = 32.0f;
    }
    const rr::Value* bodies = find(root, "bodies");
    if (!bodies || bodies->asValueMap().empty()) {
        rr::Log::error(kTag, "%s holds no bodies", plist.c_str());
        return false;
    }
    int loaded = 0;
    for (const auto& [name, body] : bodies->asValueMap()) {
        Shape shape;
        if (!readShape(name, body.asValueMap(), ptmRatio, shape)) {
            rr::Log::error(kTag, "%s: shape %s rejected", plist.c_str(), name.c_str());
            // Also removes a shape of the same name loaded earlier, so a rejected entry does not
            // leave old geometry in use.
            m_shapes.erase(name);
            continue;
        }
        m_shapes[name] = std::move(shape);
        ++loaded;
    }
    // True when at least one shape was accepted; rejected ones are only logged and do not stop the
    // others.
    return loaded > 0;
}

// The body must not be null, and its world must not be in the middle of a step, when Box2D does
// not allow fixtures to be created.
bool BodyShapeCache::addFixturesToBody(b2Body* body, const std::string& shapeName) const {
    auto it = m_shapes.find(shapeName);
    if (it == m_shapes.end()) {
        rr::Log::error(kTag, "shape %s is not loaded; the body gets no fixtures", shapeName.c_str());
        return false;
    }
    for (const FixtureData& data : it->second.fixtures) {
        b2FixtureDef def;
        def.density = data.density;
        def.friction = data.friction;
        def.restitution = data.restitution;
        def.isSensor = data.isSensor;
        def.filter = data.filter;
        if (data.isCircle) {
            b2CircleShape circle;
            circle.m_p = data.center;
            circle.m_radius = data.radius;
            // CreateFixture clones the shape, so a pointer to this local is enough.
            def.shape = &circle;
            body->CreateFixture(&def);
            continue;
        }
        // Each polygon becomes a Box2D fixture of its own with the same material and filter: an
        // entry with three polygons yields three fixtures, and contacts are reported for each.
        for (const std::vector<b2Vec2>& vertices : data.polygons) {
            b2PolygonShape polygon;
            polygon.Set(vertices.data(), static_cast<int32>(vertices.size()));
            def.shape = &polygon;
            body->CreateFixture(&def);
        }
    }
    return true;
}

rr::Vec2 BodyShapeCache::anchorPointForShape(const std::string& shapeName) const {
    auto it = m_shapes.find(shapeName);
    if (it == m_shapes.end()) {
        // The centre is returned with a log line, so a caller can still place its sprite; there is
        // no other sign that the shape is unknown.
        rr::Log::error(kTag, "shape %s is not loaded; anchor (0.5, 0.5) used", shapeName.c_str());
        return {0.5f, 0.5f};
    }
    return it->second.anchorPoint;
}
