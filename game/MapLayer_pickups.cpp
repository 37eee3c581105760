#include "game/MapLayer.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kTag = "MapLayer";
// Made with the program, not in a frame: the names of the pick-ups' pictures, by list.
const std::string kPickUpFrames[kPickUpListCount] = {"coin_1.png", "coin_2.png", "coin_3.png", "coin_4.png",
                                                     "fuel_canister.png"};

} // namespace

MapLayer::SpriteList& MapLayer::spritesOfList(int list) {
    switch (list) {
    case 0:
        return m_pCoin1Array;
    case 1:
        return m_pCoin2Array;
    case 2:
        return m_pCoin3Array;
    case 3:
        return m_pCoin4Array;
    default:
        return m_pGasArray;
    }
}

rr::Sprite* MapLayer::showPickUpNotice(const RunNotice& notice) {
    if (notice.list >= kPickUpListCount || notice.index < 0) {
        return nullptr;
    }
    SpriteList& sprites = spritesOfList(notice.list);
    const size_t index = static_cast<size_t>(notice.index);
    switch (notice.kind) {
    case RunNotice::Kind::PickUpPlaced: {
        rr::RefPtr<rr::Sprite> sprite = newPickUpSprite(kPickUpFrames[notice.list]);
        sprite->setPosition(notice.at);
        sprites.insert(sprites.begin() + static_cast<std::ptrdiff_t>(std::min(index, sprites.size())),
                       sprite);
        if (isNearWindow(notice.at.x) && sprite->getParent() != this) {
            addChild(sprite, 0);
        }
        return nullptr;
    }
    case RunNotice::Kind::PickUpTaken:
        if (index < sprites.size()) {
            rr::RefPtr<rr::Sprite> taken = sprites[index];
            sprites.erase(sprites.begin() + static_cast<std::ptrdiff_t>(index));
            // Taken near the car, so it is a child; it stays one while it shows its taking.
            if (taken->getParent() != this) {
                addChild(taken, 0);
            }
            return taken.get();
        }
        return nullptr;
    default:
        return nullptr;
    }
}

void MapLayer::preparePickUpSprites() {
    const HillCurve::KeyPoints& points = m_pTerrain->getHillKeyPoints();
    if (points.empty()) {
        return;
    }
    size_t room = 0;
    for (int list = 0; list < kPickUpListCount; ++list) {
        const size_t capacity = m_pTerrain->pickUps(list).capacity();
        spritesOfList(list).reserve(capacity);
        // The coin lists each have room for every coin; the sprites are shared among them.
        room = std::max(room, capacity);
    }
    const size_t total = room + m_pTerrain->pickUps(kCanisterList).capacity();
    m_unusedSprites.reserve(total);
    while (m_unusedSprites.size() < total) {
        m_unusedSprites.push_back(rr::Sprite::create());
    }
    // Those near the window are children besides the car's parts and the layer's own.
    reserveChildren(getChildrenCount() + total + 32);
}

rr::RefPtr<rr::Sprite> MapLayer::newPickUpSprite(const std::string& frameName) {
    rr::RefPtr<rr::Sprite> sprite;
    if (!m_unusedSprites.empty()) {
        sprite = std::move(m_unusedSprites.back());
        m_unusedSprites.pop_back();
    } else {
        sprite = rr::Sprite::create();
    }
    if (!sprite->setSpriteFrame(frameName)) {
        rr::Log::error(kTag, "pick-up frame %s is missing; the pick-up is invisible", frameName.c_str());
    }
    return sprite;
}

std::pair<size_t, size_t> MapLayer::pickUpsNear(const SpriteList& list, float minX, float maxX) const {
    // A little beyond the reach, so that rounding in a box never leaves out one that touches.
    const float reach = m_pTerrain->pickUpReach() * 1.001f + 1.0f;
    auto xOf = [](const rr::RefPtr<rr::Sprite>& s) { return s->getPositionX(); };
    auto first = std::lower_bound(list.begin(), list.end(), minX - reach,
                                  [&](const rr::RefPtr<rr::Sprite>& s, float v) { return xOf(s) < v; });
    auto last = std::upper_bound(first, list.end(), maxX + reach,
                                 [&](float v, const rr::RefPtr<rr::Sprite>& s) { return v < xOf(s); });
    return {static_cast<size_t>(first - list.begin()), static_cast<size_t>(last - list.begin())};
}

void MapLayer::attachPickUpsNearWindow() {
    const HillCurve::KeyPoints& points = m_pTerrain->getHillKeyPoints();
    if (points.empty()) {
        return;
    }
    // The window of key points covers the screen; at the very start, where the layer stops scrolling,
    // the screen can reach past it, so its span counts too, and a quarter screen more on either side.
    const rr::Director* director = rr::Director::getInstance();
    const float scale = getScale() > 0 ? getScale() : 1.0f;
    const float screenLeft = (director->getVisibleOrigin().x - getPositionX()) / scale;
    const float screenWidth = director->getVisibleSize().width / scale;
    const float margin = m_pTerrain->pickUpReach() + screenWidth * 0.25f;
    const float from =
        std::min(static_cast<float>(points[getFromKeyPointIndex()].first), screenLeft) - margin;
    const float to =
        std::max(static_cast<float>(points[getToKeyPointIndex()].first), screenLeft + screenWidth) + margin;
    const float oldFrom = m_fAttachedFromX, oldTo = m_fAttachedToX;
    m_fAttachedFromX = from;
    m_fAttachedToX = to;
    for (SpriteList* list : {&m_pCoin1Array, &m_pCoin2Array, &m_pCoin3Array, &m_pCoin4Array, &m_pGasArray}) {
        // Those that were near and no longer are leave the layer; those now near join it.
        if (oldFrom <= oldTo) {
            const auto [first, last] = pickUpsNear(*list, oldFrom, oldTo);
            for (size_t i = first; i < last; ++i) {
                rr::Sprite* sprite = (*list)[i].get();
                if (!isNearWindow(sprite->getPositionX()) && sprite->getParent() == this) {
                    removeChild(sprite);
                }
            }
        }
        const auto [first, last] = pickUpsNear(*list, from, to);
        for (size_t i = first; i < last; ++i) {
            rr::Sprite* sprite = (*list)[i].get();
            if (isNearWindow(sprite->getPositionX()) && sprite->getParent() != this) {
                addChild(sprite, 0);
            }
        }
    }
}
