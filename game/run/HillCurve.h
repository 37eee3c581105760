#pragma once

#include "engine/base/Geometry.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

// Capacity of each of the terrain's point arrays; they live inside their owners, so no rebuild allocates.
constexpr int kMaxHillVertices = 10000;

// The road between key points: a half-cosine from each key point to the next in steps of about the segment
// width. The physical ground follows its vertices (the border), the drawn strips its points (two vertices
// each: floor and top). Both come from one walk, so the ground and the picture of it never part, and both
// stop at the same place when the arrays fill.
namespace HillCurve {

using KeyPoints = std::vector<std::pair<int, int>>;

// Curve steps of a stretch: floor(width / segment width) in single precision. A wild key point can ask
// for billions of steps; the walk stops once the arrays are full, so the count only has to stay defined.
inline long long stepCount(float stretchWidth, float segmentWidth) {
    const float n = std::floor(stretchWidth / segmentWidth);
    if (!(n > 0.0f)) {
        return 0;
    }
    return n > 1e15f ? static_cast<long long>(1e15) : static_cast<long long>(n);
}

// Calls border(p) for each border vertex and strip(p) for each strip point of key points [from, to], in
// order along the road, as many as kMaxHillVertices border vertices and strip vertices hold.
template <class Border, class Strip>
void trace(const KeyPoints& points, int from, int to, float segmentWidth, Border border, Strip strip) {
    int borderCount = 0;
    int stripVertices = 0;
    rr::Vec2 lastTop;
    auto addBorder = [&](const rr::Vec2& p) {
        if (borderCount < kMaxHillVertices) {
            ++borderCount;
            border(p);
        }
    };
    // Each step is one quad of both strips; a step that does not start where the strip ends (the first
    // one) brings its start point too.
    auto addStripStep = [&](const rr::Vec2& pt0, const rr::Vec2& pt1) {
        const bool continues = stripVertices >= 2 && lastTop == pt0;
        if (stripVertices + (continues ? 2 : 4) > kMaxHillVertices) {
            return;
        }
        if (!continues) {
            strip(pt0);
            stripVertices += 2;
        }
        strip(pt1);
        stripVertices += 2;
        lastTop = pt1;
    };
    auto isFull = [&] { return borderCount >= kMaxHillVertices && stripVertices + 4 > kMaxHillVertices; };
    auto keyPoint = [&points](int index) {
        return rr::Vec2(static_cast<float>(points[index].first), static_cast<float>(points[index].second));
    };
    rr::Vec2 p0 = keyPoint(from);
    for (int k = from + 1; k <= to; ++k) {
        const rr::Vec2 p1 = keyPoint(k);
        addBorder(p0);
        const long long n = stepCount(p1.x - p0.x, segmentWidth);
        if (n > 0) {
            const float dx = (p1.x - p0.x) / static_cast<float>(n);
            const float da = static_cast<float>(std::numbers::pi / static_cast<double>(n));
            const float ymid = (p0.y + p1.y) / 2.0f;
            const float ampl = (p0.y - p1.y) / 2.0f;
            rr::Vec2 pt0 = p0;
            for (long long j = 1; j <= n && !isFull(); ++j) {
                const rr::Vec2 pt1(p0.x + static_cast<float>(j) * dx,
                                   ymid + ampl * std::cos(da * static_cast<float>(j)));
                addBorder(pt1);
                addStripStep(pt0, pt1);
                pt0 = pt1;
            }
        }
        p0 = p1;
    }
}

} // namespace HillCurve
