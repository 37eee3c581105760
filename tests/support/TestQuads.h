#pragma once

#include "engine/render/Renderer.h"

namespace rr::test {

// A quad with its corners where the render queue expects them (bottom-left, bottom-right, top-left,
// top-right) and the whole texture on it.
inline Quad quadOf(Vec2 bottomLeft, Vec2 bottomRight, Vec2 topLeft, Vec2 topRight) {
    Quad quad;
    quad.corners[0] = {bottomLeft.x, bottomLeft.y, 0, 1};
    quad.corners[1] = {bottomRight.x, bottomRight.y, 1, 1};
    quad.corners[2] = {topLeft.x, topLeft.y, 0, 0};
    quad.corners[3] = {topRight.x, topRight.y, 1, 0};
    return quad;
}

inline Quad rectQuad(float x, float y, float width, float height) {
    return quadOf({x, y}, {x + width, y}, {x, y + height}, {x + width, y + height});
}

} // namespace rr::test
