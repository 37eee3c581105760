#include "game/MapLayer.h"

#include "game/GroundPicture.h"

#include "engine/base/Random.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "state/DataUtil.h"
#include "state/ReadFileUtil.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace {

// The ground strip reaches down to this y.
constexpr float kGroundFloorY = -262.0f;
constexpr float kSurfaceTextureScale = 0.0078125f; // 1 / 128
constexpr float kSurfaceDepth = 32.0f;
constexpr float kGroundBelowCurve = 16.0f;

// Every ground vertex samples the ground picture laid out in layer space.
rr::Vec2 groundTexCoord(const rr::Vec2& p) {
    return GroundPicture::texCoord(p);
}

rr::Size frameSize(const std::string& name) {
    const rr::SpriteFrame* frame = rr::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    return frame ? frame->getRect().size : rr::Size();
}

} // namespace

rr::RefPtr<MapLayer> MapLayer::createLayerWithWorld(b2World* world) {
    auto terrain = std::make_unique<RunTerrain>();
    RunTerrain::Setup setup;
    setup.world = world;
    setup.mapId = DataUtil::iCurrentMapId;
    setup.keyPoints = ReadFileUtil::readMapPointsData(DataUtil::iCurrentMapId);
    // The pick-ups draw from a copy of the process source; the source moves on by one draw, so the next
    // run lays out differently.
    setup.pickUpSeed = rr::Random::state();
    rr::Random::next();
    setup.sizes = pickUpSizesOfFrames();
    setup.visibleWidth = rr::Director::getInstance()->getVisibleSize().width;
    rr::RefPtr<MapLayer> layer(new MapLayer);
    terrain->init(setup, &layer->m_ownNotices);
    layer->m_ownTerrain = std::move(terrain);
    return layer->initWithTerrain(layer->m_ownTerrain.get()) ? layer : nullptr;
}

rr::RefPtr<MapLayer> MapLayer::createLayerWithTerrain(RunTerrain& terrain) {
    rr::RefPtr<MapLayer> layer(new MapLayer);
    return layer->initWithTerrain(&terrain) ? layer : nullptr;
}

RunTerrain::PickUpSizes MapLayer::pickUpSizesOfFrames() {
    RunTerrain::PickUpSizes sizes;
    for (int kind = 1; kind <= 4; ++kind) {
        sizes.coin[kind - 1] = frameSize("coin_" + std::to_string(kind) + ".png");
    }
    sizes.canister = frameSize("fuel_canister.png");
    return sizes;
}

// The ground body belongs to the world, which the scene destroys with everything in it.
MapLayer::~MapLayer() = default;

bool MapLayer::initWithTerrain(RunTerrain* terrain) {
    if (!rr::Layer::init()) {
        return false;
    }
    m_pTerrain = terrain;
    if (rr::Renderer* renderer = rr::Director::getInstance()->getRenderer()) {
        m_pShader = renderer->texturedPositionShader();
    }
    m_drawCommand.callback = [this](const rr::AffineTransform& transform) { onDraw(transform, 0); };
    m_fGroundFloorY = kGroundFloorY;
    preparePickUpSprites();
    // The pick-ups laid so far, in the order they were laid.
    for (int list = 0; list < kPickUpListCount; ++list) {
        for (size_t i = 0; i < m_pTerrain->pickUps(list).size(); ++i) {
            RunNotice laid{RunNotice::Kind::PickUpPlaced};
            laid.list = static_cast<uint8_t>(list);
            laid.index = static_cast<int>(i);
            laid.at = {m_pTerrain->pickUps(list)[i].x, m_pTerrain->pickUps(list)[i].y};
            showPickUpNotice(laid);
        }
    }
    m_ownNotices.clear();
    resetHillVertices();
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
    if (m_ownTerrain) {
        m_ownTerrain->follow(v.x, visibleWidth, scale);
        showOwnNotices();
    }
    float y = 200.0f - v.y * kPixelsPerMetre;
    if (y > 260.0f) {
        y = 260.0f;
    }
    float x = visibleLeft + visibleWidth * 0.125f - static_cast<float>(getOffsetX()) * scale;
    if (x > visibleLeft) {
        x = visibleLeft;
    }
    setPosition(x, y);
    resetHillVertices();
    fitGroundFloor();
}

void MapLayer::showOwnNotices() {
    for (const RunNotice& notice : m_ownNotices) {
        showPickUpNotice(notice);
    }
    m_ownNotices.clear();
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

void MapLayer::resetHillVertices() {
    if (m_pTerrain->getRebuildCount() == m_nShownRebuilds) {
        return;
    }
    m_nShownRebuilds = m_pTerrain->getRebuildCount();
    buildCurve();
    attachPickUpsNearWindow();
}

void MapLayer::buildCurve() {
    rr::FrameDirty::mark();
    m_nHillVertices = 0;
    const HillCurve::KeyPoints& points = m_pTerrain->getHillKeyPoints();
    if (points.empty()) {
        return;
    }
    HillCurve::trace(
        points, getFromKeyPointIndex(), getToKeyPointIndex(), static_cast<float>(getHillSegmentWidth()),
        [](const rr::Vec2&) {}, [this](const rr::Vec2& p) { appendStripPoint(p); });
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
