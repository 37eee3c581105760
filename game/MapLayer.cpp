#include "game/MapLayer.h"

#include "game/GroundPicture.h"

#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "state/DataUtil.h"
#include "state/ReadFileUtil.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The ground strip reaches down to this y.
constexpr float kGroundFloorY = -262.0f;
constexpr float kSurfaceTextureScale = 0.0078125f; // 1 / 128
constexpr float kSurfaceDepth = 32.0f;
constexpr float kGroundBelowCurve = 16.0f;
// The physical ground lies this far below the drawn curve.
constexpr float kEdgeBelowCurve = 8.0f;

// Every ground vertex samples the ground picture laid out in layer space.
rr::Vec2 groundTexCoord(const rr::Vec2& p) {
    return GroundPicture::texCoord(p);
}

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

// Curve steps of a stretch: floor(width / segment width) in single precision. A wild key point can ask
// for billions of steps; the loop stops once the arrays are full, so the count only has to stay defined.
long long stepCount(float stretchWidth, float segmentWidth) {
    const float n = std::floor(stretchWidth / segmentWidth);
    if (!(n > 0.0f)) {
        return 0;
    }
    return n > 1e15f ? static_cast<long long>(1e15) : static_cast<long long>(n);
}

} // namespace

rr::RefPtr<MapLayer> MapLayer::createLayerWithWorld(b2World* world) {
    rr::RefPtr<MapLayer> layer(new MapLayer);
    return layer->initWithWorld(world) ? layer : nullptr;
}

// The ground body belongs to the world, which the scene destroys with everything in it.
MapLayer::~MapLayer() = default;

bool MapLayer::initWithWorld(b2World* world) {
    if (!rr::Layer::init()) {
        return false;
    }
    m_pWorld = world;
    // The run's pick-ups draw from a copy of the process source; the source moves on by one draw, so the
    // next run lays out differently.
    m_random = rr::RandomStream(rr::Random::state());
    m_uRandomSeed = m_random.state();
    rr::Random::next();
    if (rr::Renderer* renderer = rr::Director::getInstance()->getRenderer()) {
        m_pShader = renderer->texturedPositionShader();
    }
    m_drawCommand.callback = [this](const rr::AffineTransform& transform) { onDraw(transform, 0); };
    m_vecHillKeyPoints = ReadFileUtil::readMapPointsData(DataUtil::iCurrentMapId);
    // The window is found by binary search as far as the key points run left to right (all of them in
    // the game's maps), so the search does not grow with the distance driven.
    m_nSortedKeyPoints = m_vecHillKeyPoints.empty() ? 0 : 1;
    while (m_nSortedKeyPoints < static_cast<int>(m_vecHillKeyPoints.size()) &&
           m_vecHillKeyPoints[m_nSortedKeyPoints - 1].first <= m_vecHillKeyPoints[m_nSortedKeyPoints].first) {
        ++m_nSortedKeyPoints;
    }
    m_fGroundFloorY = kGroundFloorY;
    preparePickUpSprites();
    resetHillVertices();
    addCoins();
    return true;
}

void MapLayer::setSurface(rr::Sprite* sprite) {
    if (m_pSurface.get() != sprite) {
        m_pSurface = sprite;
    }
}

void MapLayer::setGround(rr::Sprite* sprite) {
    if (m_pGround.get() == sprite) {
        return;
    }
    m_pGround = sprite;
    if (rr::Texture* texture = sprite ? sprite->getTexture() : nullptr) {
        texture->setTexParameters(GroundPicture::texParams());
    }
}

void MapLayer::setOffsetX(const rr::Vec2& v) {
    const float visibleWidth = rr::Director::getInstance()->getVisibleSize().width;
    // The screen's left edge is the visible area's, which on a screen narrower than 16:9 lies right
    // of the design area's (x 120 at 4:3): the eighth and the start position are measured from it.
    const float visibleLeft = rr::Director::getInstance()->getVisibleOrigin().x;
    const float scale = getScale();
    m_iOffsetX = truncateToInt(v.x * kPixelsPerMetre);
    float y = 200.0f - v.y * kPixelsPerMetre;
    if (y > 260.0f) {
        y = 260.0f;
    }
    float x = visibleLeft + visibleWidth * 0.125f - static_cast<float>(m_iOffsetX) * scale;
    if (x > visibleLeft) {
        x = visibleLeft;
    }
    setPosition(x, y);
    resetHillVertices();
    fitGroundFloor();
}

void MapLayer::fitGroundFloor() {
    // The layer sits at most this high; a visible area reaching below the usual floor (an upright
    // window) gets ground down to its bottom edge instead of a band of backdrop under the earth.
    constexpr float kHighestLayerY = 260.0f;
    const float scale = getScale();
    if (scale <= 0) {
        return;
    }
    const float visibleBottom = rr::Director::getInstance()->getVisibleOrigin().y;
    const float floorY = std::min(kGroundFloorY, (visibleBottom - kHighestLayerY) / scale - 2.0f);
    if (floorY == m_fGroundFloorY) {
        return;
    }
    m_fGroundFloorY = floorY;
    for (int i = 0; i < m_nHillVertices; i += 2) {
        m_hillVertices[i].y = floorY;
        m_hillTexCoords[i] = groundTexCoord(m_hillVertices[i]);
    }
    rr::FrameDirty::mark();
}

void MapLayer::updateWindow(float visibleWidth, float scale) {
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

void MapLayer::resetHillVertices() {
    updateWindow(rr::Director::getInstance()->getVisibleSize().width, getScale());
    if (m_iFromKeyPointI == m_iPrevFromKeyPointI && m_iToKeyPointI == m_iPrevToKeyPointI) {
        return;
    }
    ++m_nRebuilds;
    buildCurve();
    m_iPrevFromKeyPointI = m_iFromKeyPointI;
    m_iPrevToKeyPointI = m_iToKeyPointI;
    resetBox2DBody();
    attachPickUpsNearWindow();
    placePickUps();
}

void MapLayer::buildCurve() {
    rr::FrameDirty::mark();
    m_nHillVertices = 0;
    m_nBorderVertices = 0;
    if (m_vecHillKeyPoints.empty()) {
        return;
    }
    m_iHillSegmentWidth = (m_vecHillKeyPoints[m_iToKeyPointI].first / 10000) * 3 + 20;
    const float segmentWidth = static_cast<float>(m_iHillSegmentWidth);
    auto keyPoint = [this](int index) {
        const std::pair<int, int>& p = m_vecHillKeyPoints[index];
        return rr::Vec2(static_cast<float>(p.first), static_cast<float>(p.second));
    };
    rr::Vec2 p0 = keyPoint(m_iFromKeyPointI);
    for (int k = m_iFromKeyPointI + 1; k <= m_iToKeyPointI; ++k) {
        const rr::Vec2 p1 = keyPoint(k);
        if (m_nBorderVertices < kMaxHillVertices) {
            m_borderVertices[m_nBorderVertices++] = p0;
        }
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
                if (m_nBorderVertices < kMaxHillVertices) {
                    m_borderVertices[m_nBorderVertices++] = pt1;
                }
                appendStripStep(pt0, pt1);
                pt0 = pt1;
            }
        }
        p0 = p1;
    }
}

bool MapLayer::isFull() const {
    return m_nBorderVertices >= kMaxHillVertices && m_nHillVertices + 4 > kMaxHillVertices;
}

void MapLayer::appendStripPoint(const rr::Vec2& pt) {
    const rr::Vec2 ground[2] = {{pt.x, m_fGroundFloorY}, {pt.x, pt.y - kGroundBelowCurve}};
    const rr::Vec2 surface[2] = {{pt.x, pt.y - kSurfaceDepth}, pt};
    const rr::Vec2 surfaceTex[2] = {{pt.x * kSurfaceTextureScale, 1.0f}, {pt.x * kSurfaceTextureScale, 0.0f}};
    for (int i = 0; i < 2; ++i) {
        m_hillVertices[m_nHillVertices] = ground[i];
        m_hillTexCoords[m_nHillVertices] = groundTexCoord(ground[i]);
        m_surfaceVertices[m_nHillVertices] = surface[i];
        m_surfaceTexCoords[m_nHillVertices] = surfaceTex[i];
        ++m_nHillVertices;
    }
}

void MapLayer::appendStripStep(const rr::Vec2& pt0, const rr::Vec2& pt1) {
    // Both strips share one count and take two vertices (floor, top) per curve point, so each step is one
    // quad drawn once and the strips fill up together. A step that does not start where the strip ends
    // (the first one) brings its start point too.
    const bool continues = m_nHillVertices >= 2 && m_surfaceVertices[m_nHillVertices - 1] == pt0;
    if (m_nHillVertices + (continues ? 2 : 4) > kMaxHillVertices) {
        return;
    }
    if (!continues) {
        appendStripPoint(pt0);
    }
    appendStripPoint(pt1);
}

int MapLayer::collectGroundEdges(GroundEdge* edges) const {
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

namespace {

bool sameEdge(const MapLayer::GroundEdge& a, const MapLayer::GroundEdge& b) {
    return a.v1 == b.v1 && a.v2 == b.v2;
}

// The longest run of edges from `first` on that equals a run of `other` from `otherFirst` on.
int matchingRun(const MapLayer::GroundEdge* edges, int count, int first, const MapLayer::GroundEdge* other,
                int otherCount, int otherFirst) {
    int n = 0;
    while (first + n < count && otherFirst + n < otherCount &&
           sameEdge(edges[first + n], other[otherFirst + n])) {
        ++n;
    }
    return n;
}

} // namespace

void MapLayer::resetBox2DBody() {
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

void MapLayer::draw(rr::Renderer* renderer, const rr::AffineTransform& transform, uint32_t flags) {
    rr::Layer::draw(renderer, transform, flags);
    m_pShader = renderer->texturedPositionShader();
    m_drawCommand.globalZOrder = getGlobalZOrder();
    m_drawCommand.transform = transform;
    m_visibleGround = visibleGroundSpan(transform);
    addGroundOccluder(renderer, transform, m_visibleGround);
    renderer->addCommand(&m_drawCommand);
}

MapLayer::GroundSpan MapLayer::visibleGroundSpan(const rr::AffineTransform& transform) const {
    GroundSpan span;
    if (transform.b != 0 || transform.c != 0 || transform.a <= 0 || transform.d <= 0 || m_nHillVertices < 4) {
        return span;
    }
    const rr::Director* director = rr::Director::getInstance();
    const float left = (director->getVisibleOrigin().x - transform.tx) / transform.a;
    const float right = left + director->getVisibleSize().width / transform.a;
    // Vertices come in pairs, floor then top, from left to right; the strip must reach past both edges.
    if (m_hillVertices[1].x > left || m_hillVertices[m_nHillVertices - 1].x < right) {
        return span;
    }
    span.lowestTop = std::numeric_limits<float>::infinity();
    for (int i = 3; i < m_nHillVertices; i += 2) {
        const rr::Vec2& a = m_hillVertices[i - 2];
        const rr::Vec2& b = m_hillVertices[i];
        // A road stepping back (or broken) has no single lowest top across the screen.
        if (!(b.x >= a.x)) {
            return GroundSpan{};
        }
        if (a.x > right) {
            break;
        }
        if (b.x >= left) {
            span.first = span.last < 0 ? i - 3 : span.first;
            span.last = i - 1;
            span.lowestTop = std::min({span.lowestTop, a.y, b.y});
        }
    }
    return std::isfinite(span.lowestTop) ? span : GroundSpan{};
}

void MapLayer::addGroundOccluder(rr::Renderer* renderer, const rr::AffineTransform& transform,
                                 const GroundSpan& span) const {
    // The ground picture is solid earth: below the lowest point of its top edge on screen it hides the
    // background wholly, so the background need not be drawn there. Only for a picture known to have no
    // see-through pixel.
    rr::Texture* ground = m_pGround ? m_pGround->getTexture() : nullptr;
    if (!ground || !ground->isOpaque() || span.empty()) {
        return;
    }
    const rr::Director* director = rr::Director::getInstance();
    const rr::Vec2 origin = director->getVisibleOrigin();
    const rr::Size size = director->getVisibleSize();
    const rr::Vec2 floor = transform.apply(m_hillVertices[0]);
    if (floor.y > origin.y) {
        return;
    }
    // Two units short of the edge, so that the pixels the edge crosses are still drawn under it.
    const float top = transform.apply(rr::Vec2(0, span.lowestTop)).y - 2.0f;
    if (top > origin.y) {
        renderer->addOccluder(rr::Rect(origin.x, floor.y, size.width, top - floor.y),
                              m_drawCommand.globalZOrder);
    }
}

int MapLayer::layGroundDrawStrip(const GroundSpan& span) {
    // A block from the floor up to the lowest top on screen, then the strip above it, joined by two
    // repeated vertices into one strip. Both parts sample the picture at the same layer positions.
    const float top = span.lowestTop;
    const float x0 = m_hillVertices[span.first].x, x1 = m_hillVertices[span.last].x;
    const rr::Vec2 block[6] = {{x0, m_fGroundFloorY},
                               {x1, m_fGroundFloorY},
                               {x0, top},
                               {x1, top},
                               {x1, top},
                               {m_hillVertices[0].x, std::min(top, m_hillVertices[1].y)}};
    int n = 0;
    for (const rr::Vec2& corner : block) {
        m_groundDrawVertices[n] = corner;
        m_groundDrawTexCoords[n++] = groundTexCoord(corner);
    }
    // Off screen a top may lie below the block's: that column shrinks to nothing instead of turning over.
    for (int i = 0; i + 1 < m_nHillVertices; i += 2) {
        const rr::Vec2& columnTop = m_hillVertices[i + 1];
        const rr::Vec2 columnFloor(m_hillVertices[i].x, std::min(top, columnTop.y));
        m_groundDrawVertices[n] = columnFloor;
        m_groundDrawTexCoords[n++] = groundTexCoord(columnFloor);
        m_groundDrawVertices[n] = columnTop;
        m_groundDrawTexCoords[n++] = m_hillTexCoords[i + 1];
    }
    return n;
}

void MapLayer::onDraw(const rr::AffineTransform& transform, uint32_t) {
    if (!m_pShader || m_nHillVertices == 0) {
        return;
    }
    m_pShader->use(transform);
    m_pShader->setColor(rr::Color4B{255, 255, 255, 255});
    if (rr::Texture* ground = m_pGround ? m_pGround->getTexture() : nullptr) {
        m_pShader->bindTexture(ground);
        // Across the screen the strip's columns are drawn as one block under the lowest top and short
        // columns above it: a software rasteriser bins and shades the tall thin columns' edges dearly.
        if (!m_visibleGround.empty() && m_visibleGround.lowestTop > m_fGroundFloorY) {
            m_pShader->drawTriangleStrip(m_groundDrawVertices, m_groundDrawTexCoords,
                                         layGroundDrawStrip(m_visibleGround));
        } else {
            m_pShader->drawTriangleStrip(m_hillVertices, m_hillTexCoords, m_nHillVertices);
        }
    }
    if (rr::Texture* surface = m_pSurface ? m_pSurface->getTexture() : nullptr) {
        m_pShader->bindTexture(surface);
        m_pShader->drawTriangleStrip(m_surfaceVertices, m_surfaceTexCoords, m_nHillVertices);
    }
}
