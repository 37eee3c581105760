#include "engine/base/Log.h"
#include "game/run/RunTerrain.h"
#include "state/DesignTables.h"

#include <algorithm>

namespace {

constexpr const char* kTag = "RunTerrain";
constexpr float kGasSpacing = 10000.0f;
constexpr float kCoinGroupSpacing = 3000.0f;
constexpr float kCoinSpacing = 60.0f;
constexpr float kCoinHeight = 60.0f;
constexpr float kGasHeight = 50.0f;

// The box of an upright picture of `size` centred on (x, y), as the scene graph works it out.
rr::Rect uprightBox(float x, float y, const rr::Size& size) {
    return rr::NodePlacement{{x, y}, 0, 1, 1, {0.5f, 0.5f}, size}.boundingBox();
}

} // namespace

void RunTerrain::placePickUps() {
    if (m_vecHillKeyPoints.empty()) {
        return;
    }
    // m_iToKeyPointI equals m_iFromKeyPointI when the window holds a single key point.
    const float last = static_cast<float>(m_vecHillKeyPoints[m_iToKeyPointI].first);
    // Nothing is placed at or beyond this x: it lies just before the end station.
    const float limit = Course::pickUpLimitTerrainX(m_iMapId);
    if (last - m_fLastGasX > kGasSpacing && last < limit) {
        addGasStation();
    }
    if (last - m_fLastCoinX > kCoinGroupSpacing && last < limit) {
        addCoins();
    }
}

void RunTerrain::addGasStation() {
    if (m_nBorderVertices == 0) {
        return;
    }
    const rr::Vec2 b = m_borderVertices[m_nBorderVertices - 1];
    m_fLastGasX = b.x;
    if (m_sizes.canister.width <= 0) {
        rr::Log::error(kTag, "the canister picture is missing; canister not placed");
        return;
    }
    placePickUp(kCanisterList, b.x, b.y + kGasHeight);
}

void RunTerrain::addCoins() {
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
        if (m_sizes.coin[kind - 1].width <= 0) {
            rr::Log::error(kTag, "coin frame coin_%d.png is missing; coin not placed", kind);
            continue;
        }
        placePickUp(kind - 1, m_borderVertices[k].x, m_borderVertices[k].y + kCoinHeight);
    }
}

void RunTerrain::reservePickUps() {
    if (m_vecHillKeyPoints.empty()) {
        return;
    }
    // Pick-ups are laid up to the limit or the road's end; coin groups at least kCoinGroupSpacing apart
    // less a group's own width, canisters kGasSpacing apart; one more of each for the start.
    const float road =
        std::min(Course::pickUpLimitTerrainX(m_iMapId), static_cast<float>(m_vecHillKeyPoints.back().first));
    const size_t coins =
        road > 0 ? 4 * (static_cast<size_t>(road / (kCoinGroupSpacing - 4 * kCoinSpacing)) + 2) : 4;
    const size_t canisters = road > 0 ? static_cast<size_t>(road / kGasSpacing) + 2 : 1;
    for (int list = 0; list < kCanisterList; ++list) {
        m_pickUps[list].reserve(coins);
    }
    m_pickUps[kCanisterList].reserve(canisters);
}

void RunTerrain::placePickUp(int list, float x, float y) {
    const rr::Rect box = uprightBox(x, y, list == kCanisterList ? m_sizes.canister : m_sizes.coin[list]);
    m_fPickUpReach = std::max({m_fPickUpReach, x - box.getMinX(), box.getMaxX() - x});
    // A group's coins are placed right to left, each before the ones at the same x: the pick-up test walks
    // the candidates left to right, in the order the game has always taken them.
    PickUpList& pickUps = m_pickUps[list];
    auto at =
        std::lower_bound(pickUps.begin(), pickUps.end(), x, [](const PickUp& p, float v) { return p.x < v; });
    const size_t index = static_cast<size_t>(at - pickUps.begin());
    pickUps.insert(at, PickUp{x, y, box});
    if (m_pNotices) {
        RunNotice notice{RunNotice::Kind::PickUpPlaced};
        notice.list = static_cast<uint8_t>(list);
        notice.index = static_cast<int>(index);
        notice.at = {x, y};
        m_pNotices->push_back(notice);
    }
}

std::pair<size_t, size_t> RunTerrain::pickUpsNear(const PickUpList& list, float minX, float maxX) const {
    // A little beyond the reach, so that rounding in a box never leaves out one that touches.
    const float reach = m_fPickUpReach * 1.001f + 1.0f;
    auto first = std::lower_bound(list.begin(), list.end(), minX - reach,
                                  [](const PickUp& p, float v) { return p.x < v; });
    auto last =
        std::upper_bound(first, list.end(), maxX + reach, [](float v, const PickUp& p) { return v < p.x; });
    return {static_cast<size_t>(first - list.begin()), static_cast<size_t>(last - list.begin())};
}

void RunTerrain::removePickUp(int list, size_t index) {
    PickUpList& pickUps = m_pickUps[list];
    if (index < pickUps.size()) {
        pickUps.erase(pickUps.begin() + static_cast<std::ptrdiff_t>(index));
    }
}
