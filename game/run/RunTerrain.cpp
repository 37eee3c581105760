#include "game/run/RunTerrain.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <limits>

namespace {

// The physical ground lies this far below the drawn curve.
constexpr float kEdgeBelowCurve = 8.0f;

// Truncation toward zero that stays defined for NaN and out-of-range positions (a car flung far away).
int truncateToInt(float value) {
    if (!(value > static_cast<float>(std::numeric_limits<int>::min()))) {
        return value != value ? 0 : std::numeric_limits<int>::min();
    }
    if (value >= static_cast<float>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}

bool sameEdge(const RunTerrain::GroundEdge& a, const RunTerrain::GroundEdge& b) {
    return a.v1 == b.v1 && a.v2 == b.v2;
}

// The longest run of edges from `first` on that equals a run of `other` from `otherFirst` on.
int matchingRun(const RunTerrain::GroundEdge* edges, int count, int first,
                const RunTerrain::GroundEdge* other, int otherCount, int otherFirst) {
    int n = 0;
    while (first + n < count && otherFirst + n < otherCount &&
           sameEdge(edges[first + n], other[otherFirst + n])) {
        ++n;
    }
    return n;
}

} // namespace

void RunTerrain::init(const Setup& setup, std::vector<RunNotice>* notices) {
    m_pWorld = setup.world;
    m_pNotices = notices;
    m_sizes = setup.sizes;
    m_iMapId = setup.mapId;
    m_random = rr::RandomStream(setup.pickUpSeed);
    m_uRandomSeed = setup.pickUpSeed;
    m_vecHillKeyPoints = setup.keyPoints;
    // The window is found by binary search as far as the key points run left to right (all of them in
    // the game's maps), so the search does not grow with the distance driven.
    m_nSortedKeyPoints = m_vecHillKeyPoints.empty() ? 0 : 1;
    while (m_nSortedKeyPoints < static_cast<int>(m_vecHillKeyPoints.size()) &&
           m_vecHillKeyPoints[m_nSortedKeyPoints - 1].first <= m_vecHillKeyPoints[m_nSortedKeyPoints].first) {
        ++m_nSortedKeyPoints;
    }
    reservePickUps();
    updateWindow(setup.visibleWidth, setup.scale);
    if (m_iFromKeyPointI != m_iPrevFromKeyPointI || m_iToKeyPointI != m_iPrevToKeyPointI) {
        rebuild();
    }
    addCoins();
}

void RunTerrain::follow(float offsetMetres, float visibleWidth, float scale) {
    m_iOffsetX = truncateToInt(offsetMetres * kPixelsPerMetre);
    updateWindow(visibleWidth, scale);
    if (m_iFromKeyPointI != m_iPrevFromKeyPointI || m_iToKeyPointI != m_iPrevToKeyPointI) {
        rebuild();
    }
}

void RunTerrain::rebuild() {
    ++m_nRebuilds;
    buildBorder();
    m_iPrevFromKeyPointI = m_iFromKeyPointI;
    m_iPrevToKeyPointI = m_iToKeyPointI;
    resetBox2DBody();
    placePickUps();
}

void RunTerrain::updateWindow(float visibleWidth, float scale) {
    m_iFromKeyPointI = 0;
    m_iToKeyPointI = 0;
    const int last = static_cast<int>(m_vecHillKeyPoints.size()) - 1;
    if (last < 0) {
        return;
    }
    const float left = static_cast<float>(m_iOffsetX) - visibleWidth * 0.125f / scale;
    const float right = static_cast<float>(m_iOffsetX) + visibleWidth * 9.0f * 0.125f / scale;
    // Each index is the first one at which its walk from 0 would stop; over the sorted run of key points
    // that is where a binary search lands, and from there the walk goes on as before.
    auto xBelow = [](const std::pair<int, int>& p, float bound) {
        return static_cast<float>(p.first) < bound;
    };
    const auto sortedEnd = m_vecHillKeyPoints.begin() + m_nSortedKeyPoints;
    if (m_nSortedKeyPoints > 1) {
        m_iFromKeyPointI = std::min(
            last, static_cast<int>(std::lower_bound(m_vecHillKeyPoints.begin() + 1, sortedEnd, left, xBelow) -
                                   m_vecHillKeyPoints.begin()) -
                      1);
    }
    m_iToKeyPointI = std::min(
        last, static_cast<int>(std::lower_bound(m_vecHillKeyPoints.begin(), sortedEnd, right, xBelow) -
                               m_vecHillKeyPoints.begin()));
    while (m_iFromKeyPointI < last &&
           static_cast<float>(m_vecHillKeyPoints[m_iFromKeyPointI + 1].first) < left) {
        ++m_iFromKeyPointI;
    }
    while (m_iToKeyPointI < last && static_cast<float>(m_vecHillKeyPoints[m_iToKeyPointI].first) < right) {
        ++m_iToKeyPointI;
    }
}

void RunTerrain::buildBorder() {
    m_nBorderVertices = 0;
    if (m_vecHillKeyPoints.empty()) {
        return;
    }
    m_iHillSegmentWidth = (m_vecHillKeyPoints[m_iToKeyPointI].first / 10000) * 3 + 20;
    HillCurve::trace(
        m_vecHillKeyPoints, m_iFromKeyPointI, m_iToKeyPointI, static_cast<float>(m_iHillSegmentWidth),
        [this](const rr::Vec2& p) { m_borderVertices[m_nBorderVertices++] = p; }, [](const rr::Vec2&) {});
}

int RunTerrain::collectGroundEdges(GroundEdge* edges) const {
    int count = 0;
    for (int i = 0; i + 1 < m_nBorderVertices; ++i) {
        const b2Vec2 v1(m_borderVertices[i].x / kPixelsPerMetre,
                        (m_borderVertices[i].y - kEdgeBelowCurve) / kPixelsPerMetre);
        const b2Vec2 v2(m_borderVertices[i + 1].x / kPixelsPerMetre,
                        (m_borderVertices[i + 1].y - kEdgeBelowCurve) / kPixelsPerMetre);
        // Each inner key point occurs twice in a row; such zero-length edges only upset the solver.
        if ((v2 - v1).Length() < b2_linearSlop) {
            continue;
        }
        edges[count++] = {v1, v2, nullptr};
    }
    return count;
}

void RunTerrain::resetBox2DBody() {
    if (!m_pWorld) {
        return;
    }
    if (!m_pGroundBody) {
        b2BodyDef bodyDef;
        m_pGroundBody = m_pWorld->CreateBody(&bodyDef);
    }
    const int count = collectGroundEdges(m_nextGroundEdges);
    // The window slides a key point at a time, so the new edges are the old ones with some dropped at one
    // end and some added at the other. The edges both share keep their fixtures, their broad-phase
    // proxies and their contacts with the car; only the rest are made or destroyed.
    int keptOld = 0, keptNew = 0, kept = 0;
    for (int i = 0; i < m_nGroundEdges && kept == 0 && count > 0; ++i) {
        if (sameEdge(m_groundEdges[i], m_nextGroundEdges[0])) {
            keptOld = i;
            kept = matchingRun(m_groundEdges, m_nGroundEdges, i, m_nextGroundEdges, count, 0);
        }
    }
    for (int i = 1; i < count && kept == 0 && m_nGroundEdges > 0; ++i) {
        if (sameEdge(m_nextGroundEdges[i], m_groundEdges[0])) {
            keptNew = i;
            kept = matchingRun(m_nextGroundEdges, count, i, m_groundEdges, m_nGroundEdges, 0);
        }
    }
    for (int i = 0; i < m_nGroundEdges; ++i) {
        if (i < keptOld || i >= keptOld + kept) {
            m_pGroundBody->DestroyFixture(m_groundEdges[i].fixture);
        }
    }
    b2EdgeShape edge;
    b2FixtureDef fixtureDef;
    fixtureDef.shape = &edge;
    fixtureDef.friction = 1.0f;
    for (int i = 0; i < count; ++i) {
        GroundEdge& next = m_nextGroundEdges[i];
        if (i >= keptNew && i < keptNew + kept) {
            next.fixture = m_groundEdges[keptOld + i - keptNew].fixture;
            continue;
        }
        edge.SetTwoSided(next.v1, next.v2);
        next.fixture = m_pGroundBody->CreateFixture(&fixtureDef);
    }
    std::copy(m_nextGroundEdges, m_nextGroundEdges + count, m_groundEdges);
    m_nGroundEdges = count;
}
