#include "game/MapLayer.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "state/DataUtil.h"
#include "state/DesignTables.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kTag = "MapLayer";
constexpr float kGasSpacing = 10000.0f;
constexpr float kCoinGroupSpacing = 3000.0f;
constexpr float kCoinSpacing = 60.0f;
constexpr float kCoinHeight = 60.0f;
constexpr float kGasHeight = 50.0f;
const std::string kCanisterFrame = "fuel_canister.png"; // made with the program, not in a frame

// Nothing is placed at or beyond this x: it lies just before the end station.
float pickUpLimit() {
    return Course::pickUpLimitTerrainX(DataUtil::iCurrentMapId);
}

} // namespace

void MapLayer::placePickUps() {
    if (m_vecHillKeyPoints.empty()) {
        return;
    }
    // m_iToKeyPointI equals m_iFromKeyPointI when the window holds a single key point.
    const float last = static_cast<float>(m_vecHillKeyPoints[m_iToKeyPointI].first);
    const float limit = pickUpLimit();
    if (last - m_fLastGasX > kGasSpacing && last < limit) {
        addGasStation();
    }
    if (last - m_fLastCoinX > kCoinGroupSpacing && last < limit) {
        addCoins();
    }
}

void MapLayer::addGasStation() {
    if (m_nBorderVertices == 0) {
        return;
    }
    const rr::Vec2 b = m_borderVertices[m_nBorderVertices - 1];
    m_fLastGasX = b.x;
    rr::RefPtr<rr::Sprite> canister = newPickUpSprite(kCanisterFrame);
    if (!canister) {
        return;
    }
    canister->setPosition(b.x, b.y + kGasHeight);
    placePickUp(m_pGasArray, canister.get());
}

MapLayer::SpriteList* MapLayer::coinListOfKind(int kind) {
    switch (kind) {
    case 1:
        return &m_pCoin1Array;
    case 2:
        return &m_pCoin2Array;
    case 3:
        return &m_pCoin3Array;
    default:
        return &m_pCoin4Array;
    }
}

void MapLayer::addCoins() {
    if (m_nBorderVertices == 0) {
        return;
    }
    const int count = m_random.next() % 3 + 2;
    int k = m_nBorderVertices - 1;
    m_fLastCoinX = m_borderVertices[k].x;
    for (int c = 0; c < count; ++c) {
        // A second draw for kind 4 makes the 500-coin kind rare (1/16).
        int kind = m_random.next() % 4 + 1;
        if (kind == 4) {
            kind = m_random.next() % 4 + 1;
        }
        for (int i = k - 1; i >= 1; --i) {
            if (m_borderVertices[i].x < m_fLastCoinX - kCoinSpacing) {
                k = i;
                m_fLastCoinX = m_borderVertices[i].x;
                break;
            }
        }
        const std::string frame = "coin_" + std::to_string(kind) + ".png";
        rr::RefPtr<rr::Sprite> coin = newPickUpSprite(frame);
        if (!coin) {
            rr::Log::error(kTag, "coin frame %s is missing; coin not placed", frame.c_str());
            continue;
        }
        coin->setPosition(m_borderVertices[k].x, m_borderVertices[k].y + kCoinHeight);
        placePickUp(*coinListOfKind(kind), coin.get());
    }
}

void MapLayer::preparePickUpSprites() {
    if (m_vecHillKeyPoints.empty()) {
        return;
    }
    // Pick-ups are laid up to the limit or the road's end; coin groups at least kCoinGroupSpacing apart
    // less a group's own width, canisters kGasSpacing apart; one more of each for the start.
    const float road = std::min(pickUpLimit(), static_cast<float>(m_vecHillKeyPoints.back().first));
    const size_t coins =
        road > 0 ? 4 * (static_cast<size_t>(road / (kCoinGroupSpacing - 4 * kCoinSpacing)) + 2) : 4;
    const size_t canisters = road > 0 ? static_cast<size_t>(road / kGasSpacing) + 2 : 1;
    m_unusedSprites.reserve(coins + canisters);
    while (m_unusedSprites.size() < coins + canisters) {
        m_unusedSprites.push_back(rr::Sprite::create());
    }
    for (SpriteList* list : {&m_pCoin1Array, &m_pCoin2Array, &m_pCoin3Array, &m_pCoin4Array}) {
        list->reserve(coins);
    }
    m_pGasArray.reserve(canisters);
    // Those near the window are children besides the car's parts and the layer's own.
    reserveChildren(getChildrenCount() + coins + canisters + 32);
}

rr::RefPtr<rr::Sprite> MapLayer::newPickUpSprite(const std::string& frameName) {
    if (m_unusedSprites.empty()) {
        return rr::Sprite::createWithSpriteFrameName(frameName);
    }
    rr::RefPtr<rr::Sprite> sprite = std::move(m_unusedSprites.back());
    m_unusedSprites.pop_back();
    if (!sprite->setSpriteFrame(frameName)) {
        m_unusedSprites.push_back(std::move(sprite)); // still unused: the frame does not exist
        return nullptr;
    }
    return sprite;
}

void MapLayer::placePickUp(SpriteList& list, rr::Sprite* sprite) {
    if (!sprite) {
        return;
    }
    const float x = sprite->getPositionX();
    const rr::Rect box = sprite->getBoundingBox();
    m_fPickUpReach = std::max({m_fPickUpReach, x - box.getMinX(), box.getMaxX() - x});
    // A group's coins are placed right to left, each before the ones at the same x: the pick-up test walks
    // the candidates left to right, in the order the game has always taken them.
    auto at = std::lower_bound(list.begin(), list.end(), x, [](const rr::RefPtr<rr::Sprite>& s, float v) {
        return s->getPositionX() < v;
    });
    list.insert(at, rr::RefPtr<rr::Sprite>(sprite));
    if (isNearWindow(x) && sprite->getParent() != this) {
        addChild(sprite, 0);
    }
}

std::pair<size_t, size_t> MapLayer::pickUpsNear(const SpriteList& list, float minX, float maxX) const {
    // A little beyond the reach, so that rounding in a box never leaves out one that touches.
    const float reach = m_fPickUpReach * 1.001f + 1.0f;
    auto xOf = [](const rr::RefPtr<rr::Sprite>& s) { return s->getPositionX(); };
    auto first = std::lower_bound(list.begin(), list.end(), minX - reach,
                                  [&](const rr::RefPtr<rr::Sprite>& s, float v) { return xOf(s) < v; });
    auto last = std::upper_bound(first, list.end(), maxX + reach,
                                 [&](float v, const rr::RefPtr<rr::Sprite>& s) { return v < xOf(s); });
    return {static_cast<size_t>(first - list.begin()), static_cast<size_t>(last - list.begin())};
}

void MapLayer::attachPickUpsNearWindow() {
    if (m_vecHillKeyPoints.empty()) {
        return;
    }
    // The window of key points covers the screen; at the very start, where the layer stops scrolling,
    // the screen can reach past it, so its span counts too, and a quarter screen more on either side.
    const rr::Director* director = rr::Director::getInstance();
    const float scale = getScale() > 0 ? getScale() : 1.0f;
    const float screenLeft = (director->getVisibleOrigin().x - getPositionX()) / scale;
    const float screenWidth = director->getVisibleSize().width / scale;
    const float margin = m_fPickUpReach + screenWidth * 0.25f;
    const float from =
        std::min(static_cast<float>(m_vecHillKeyPoints[m_iFromKeyPointI].first), screenLeft) - margin;
    const float to =
        std::max(static_cast<float>(m_vecHillKeyPoints[m_iToKeyPointI].first), screenLeft + screenWidth) +
        margin;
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
