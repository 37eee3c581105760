#include "game/MapLayer.h"

#include "engine/base/Log.h"
#include "state/DataUtil.h"
#include "state/DesignTables.h"

#include <string>

namespace {

constexpr const char* kTag = "MapLayer";
constexpr float kGasSpacing = 10000.0f;
constexpr float kCoinGroupSpacing = 3000.0f;
constexpr float kCoinSpacing = 60.0f;
constexpr float kCoinHeight = 60.0f;
constexpr float kGasHeight = 50.0f;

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
    rr::RefPtr<rr::Sprite> canister = rr::Sprite::createWithSpriteFrameName("fuel_canister.png");
    if (!canister) {
        return;
    }
    canister->setPosition(b.x, b.y + kGasHeight);
    addChild(canister, 0);
    m_pGasArray.push_back(canister);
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
        rr::RefPtr<rr::Sprite> coin = rr::Sprite::createWithSpriteFrameName(frame);
        if (!coin) {
            rr::Log::error(kTag, "coin frame %s is missing; coin not placed", frame.c_str());
            continue;
        }
        coin->setPosition(m_borderVertices[k].x, m_borderVertices[k].y + kCoinHeight);
        addChild(coin, 0);
        coinListOfKind(kind)->push_back(coin);
    }
}
