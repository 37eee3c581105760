#pragma once

#include <algorithm>
#include <cmath>

namespace rr {

struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    // Compares the floats exactly, with no tolerance, so results of different calculations may
    // differ in the last digits.
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

// An origin at the minimum corner plus a size. The size is not checked: with a negative width
// getMaxX() lies below getMinX(), and containsPoint() is false for every point.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}

    float getMinX() const { return origin.x; }
    float getMinY() const { return origin.y; }
    float getMaxX() const { return origin.x + size.width; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    // Edges included, as a finger on the border still hits.
    bool containsPoint(Vec2 p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    bool intersectsRect(const Rect& r) const {
        // True unless one rectangle lies wholly to one side of the other. Touching counts: spans
        // 0..10 and 10..20 intersect, because 10 < 10 is false.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    constexpr bool operator==(const Rect&) const = default;
};

// 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }

    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this applied after `inner`: (this * inner)(p) = this(inner(p)).
    AffineTransform operator*(const AffineTransform& inner) const {
        // The inner translation passes through this transform's a, b, c and d before tx and ty are
        // added, so order matters: scaling by 2 applied after a move by 5 gives tx = 10, the other
        // way round tx = 5.
        return {a * inner.a + c * inner.b,        b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,        b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    AffineTransform inverse() const {
        float det = a * d - b * c;
        // A transform that flattens the plane, such as a scale of 0 on one axis, has no inverse;
        // the identity is returned, and the caller cannot tell it from a real result.
        if (det == 0) {
            return {};
        }
        float inv = 1.0f / det;
        // With a = d = 2 and tx = 10, det is 4 and the result has a = 0.5 and tx = -5: 3 maps to
        // 16, and 16 maps back to 3.
        return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
    // Gives the upright box around the four mapped corners, which under rotation can be larger
    // than the shape itself. Taking minimum and maximum keeps the size from going negative when
    // the transform mirrors.
    Rect applyToRect(const Rect& r) const {
        Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                     apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
        float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
        for (const Vec2& q : p) {
            minX = std::min(minX, q.x);
            maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y);
            maxY = std::max(maxY, q.y);
        }
        return {minX, minY, maxX - minX, maxY - minY};
    }
};

// A node's placement in its parent: turned clockwise by `degrees`, then scaled, about the anchor point
// (a fraction of `size`), which lands on `position`. The one formula the scene graph and the simulation's
// pick-up boxes share, so both get the same bits.
struct NodePlacement {
    Vec2 position;
    float degrees = 0;
    float scaleX = 1, scaleY = 1;
    Vec2 anchor;
    Size size;

    static void rotationCosSin(float degrees, float& cs, float& sn) {
        const double radians = degrees * M_PI / 180.0;
        cs = static_cast<float>(std::cos(radians));
        sn = static_cast<float>(std::sin(radians));
    }
    // With the rotation's cosine and sine already worked out.
    AffineTransform transform(float cs, float sn) const {
        AffineTransform t;
        t.a = cs * scaleX;
        t.b = -sn * scaleX;
        t.c = sn * scaleY;
        t.d = cs * scaleY;
        const float ax = anchor.x * size.width;
        const float ay = anchor.y * size.height;
        t.tx = position.x - (t.a * ax + t.c * ay);
        t.ty = position.y - (t.b * ax + t.d * ay);
        return t;
    }
    AffineTransform transform() const {
        float cs = 1, sn = 0;
        rotationCosSin(degrees, cs, sn);
        return transform(cs, sn);
    }
    // The box in the parent's space that holds the node's rectangle.
    Rect boundingBox() const { return transform().applyToRect(Rect(0, 0, size.width, size.height)); }
};

struct Color3B {
    unsigned char r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
};

// Defaults to opaque white; the channels run from 0 to 255.
struct Color4B {
    unsigned char r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color4B&) const = default;
};

} // namespace rr
