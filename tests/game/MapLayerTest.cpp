/*
 * Checks the road layer: which key points its scrolling window spans, and the curve, ground edges,
 * textured strips, coins and canisters it builds from them. The fixture writes a terrain of chosen
 * key points and creates the layer in a Box2D world of its own. Tests then scroll with setOffsetX,
 * which moves the window and can rebuild the road and add pick-ups, and read the layer's arrays
 * and lists. Coins come from the shared random source, so it has to be seeded before the layer is
 * created. Layer positions are in pixels; Box2D and the scroll input use metres, at 32 pixels
 * each.
 */
#include "game/MapLayer.h"
#include "GameTestSupport.h"
#include "engine/base/Random.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "support/ContentDirFixture.h"

#include <box2d/box2d.h>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>

using rr::test::ContentDirFixture;
using Points = std::vector<std::pair<int, int>>;

namespace {

// Key points every `step` px from x0 to x1 at height y.
Points flatTrack(int x0, int x1, int step, int y = 100) {
    Points points;
    // x1 itself is included when step divides the range: flatTrack(0, 3000, 100) gives 31 points,
    // the last at 3000.
    for (int x = x0; x <= x1; x += step) {
        points.emplace_back(x, y);
    }
    return points;
}

// Owns the world and the current layer, and sets up the screen, map and random seed that the
// expected numbers rest on.
class MapLayerTest : public ContentDirFixture {
protected:
    void SetUp() override {
        ContentDirFixture::SetUp();
        // On a screen 960 px wide the window at offset 0 and scale 1 reaches from -120 to 1080,
        // the limits that the window cases are written for.
        rr::Director::getInstance()->setFrameSize(960, 540);
        rr::Director::getInstance()->setDesignResolutionSize(960, 540);
        game_test::addFakePickUpFrames();
        DataUtil::iCurrentMapId = 1;
        // A fixed seed makes the coin groups of a test the same each time it runs.
        rr::Random::seed(7);
    }

    // The map id and the terrain have to be in place before the layer is created, since it builds
    // its first window then. The returned pointer is borrowed: m_layer holds the reference, and a
    // second call replaces it.
    MapLayer* makeLayer(const Points& points, int mapId = 1) {
        DataUtil::iCurrentMapId = mapId;
        writeTerrain(mapId, points);
        m_layer = MapLayer::createLayerWithWorld(&m_world);
        return m_layer.get();
    }

    // Counts what the lists hold, which includes pick-ups that are no longer children of the
    // layer.
    static int pickUpCount(MapLayer* layer) {
        return static_cast<int>(layer->getCoin1Array().size() + layer->getCoin2Array().size() +
                                layer->getCoin3Array().size() + layer->getCoin4Array().size() +
                                layer->getGasArray().size());
    }

    // Scrolls as the game does, with the car body at car x metres (offset x = car x - 6).
    static void scrollTo(MapLayer* layer, float pixelX) { layer->setOffsetX({pixelX / 32.0f, 6.25f}); }

    // Declared before m_layer and so destroyed after it, because the layer's ground body lives in
    // this world.
    b2World m_world{b2Vec2(0, -10)};
    rr::RefPtr<MapLayer> m_layer;
};

// The x of the second of two key points, and the segment width expected of a window that ends
// there.
struct SegmentCase {
    int lastX;
    int width;
};

class SegmentWidthTest : public MapLayerTest, public testing::WithParamInterface<SegmentCase> {};

// The width is 20 + 3 * (x / 10000) in whole numbers: 9999 gives 20, 10000 gives 23 and 35000
// gives 20 + 9 = 29.
TEST_P(SegmentWidthTest, GrowsByThreeEveryTenThousandPixels) {
    MapLayer* layer = makeLayer({{0, 100}, {GetParam().lastX, 100}});
    ASSERT_NE(layer, nullptr);
    // Makes sure that the window ends at the second key point, whose x the width is to follow.
    EXPECT_EQ(layer->getToKeyPointIndex(), 1);
    EXPECT_EQ(layer->getHillSegmentWidth(), GetParam().width);
}

INSTANTIATE_TEST_SUITE_P(Widths, SegmentWidthTest,
                         testing::Values(SegmentCase{100, 20}, SegmentCase{9999, 20}, SegmentCase{10000, 23},
                                         SegmentCase{19999, 23}, SegmentCase{20000, 26},
                                         SegmentCase{35000, 29}));

// At a segment width of 20 the stretch has 100 / 20 = 5 steps, hence 6 curve points and 12 strip
// vertices.
TEST_F(MapLayerTest, HundredPixelStretchGivesFiveHalfCosineSteps) {
    MapLayer* layer = makeLayer({{0, 100}, {100, 200}});
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getBorderVertexCount(), 6);
    ASSERT_EQ(layer->getHillVertexCount(), 12) << "two vertices per curve point: each quad drawn once";
    const rr::Vec2* curve = layer->getBorderVertices();
    EXPECT_EQ(curve[0], rr::Vec2(0, 100));
    for (int j = 1; j <= 5; ++j) {
        // Half a cosine wave around the middle height 150: step 1 gives 150 - 50 * 0.809 = 109.55
        // and step 5 gives 200. The curve is level at both key points, so neighbouring stretches
        // meet without a kink.
        const float expectedY = 150.0f - 50.0f * std::cos(static_cast<float>(std::numbers::pi / 5) * j);
        EXPECT_FLOAT_EQ(curve[j].x, 20.0f * j);
        EXPECT_NEAR(curve[j].y, expectedY, 1e-4f);
    }
    EXPECT_NEAR(curve[5].y, 200.0f, 1e-4f);

    // The first step's vertices, floor then top of each curve point, as laid out in layer space.
    const rr::Vec2 pt0 = curve[0], pt1 = curve[1];
    const rr::Vec2* ground = layer->getHillVertices();
    const rr::Vec2* groundTex = layer->getHillTexCoords();
    const rr::Vec2* surface = layer->getSurfaceVertices();
    const rr::Vec2* surfaceTex = layer->getSurfaceTexCoords();
    // The ground's top lies 16 px under the curve while the surface band reaches 32 px under it,
    // so the two overlap by 16 px and no gap opens between them.
    EXPECT_EQ(ground[0], rr::Vec2(pt0.x, -262));
    EXPECT_EQ(ground[1], rr::Vec2(pt0.x, pt0.y - 16));
    EXPECT_EQ(ground[2], rr::Vec2(pt1.x, -262));
    EXPECT_EQ(ground[3], rr::Vec2(pt1.x, pt1.y - 16));
    // Two neighbouring vertices share a curve point, found by i / 2: vertices 6 and 7 both stand
    // at curve point 3.
    for (int i = 0; i < 12; ++i) {
        EXPECT_FLOAT_EQ(groundTex[i].x, ground[i].x / 512);
        EXPECT_FLOAT_EQ(groundTex[i].y, (250 - ground[i].y) / 512);
        EXPECT_EQ(ground[i].x, curve[i / 2].x);
        EXPECT_EQ(surface[i].x, curve[i / 2].x);
    }
    // The floor at -262 gives (250 + 262) / 512 = 1, one full picture height below the level of
    // 250.
    EXPECT_FLOAT_EQ(groundTex[0].y, 1.0f);
    EXPECT_EQ(surface[0], rr::Vec2(pt0.x, pt0.y - 32));
    EXPECT_EQ(surface[1], pt0);
    EXPECT_EQ(surface[2], rr::Vec2(pt1.x, pt1.y - 32));
    EXPECT_EQ(surface[3], pt1);
    // The band's picture repeats every 128 px along the road, so one 20 px step covers 20 / 128 =
    // 0.156 of it. Across the band the coordinate runs from 0 on the curve to 1 at the lower edge.
    EXPECT_EQ(surfaceTex[0], rr::Vec2(pt0.x / 128, 1));
    EXPECT_EQ(surfaceTex[1], rr::Vec2(pt0.x / 128, 0));
    EXPECT_EQ(surfaceTex[2], rr::Vec2(pt1.x / 128, 1));
    EXPECT_EQ(surfaceTex[3], rr::Vec2(pt1.x / 128, 0));
}

// The first stretch is 15 px wide and holds no whole segment of 20 px, so it comes to 0 steps.
TEST_F(MapLayerTest, StretchNarrowerThanSegmentAddsOnlyItsStart) {
    MapLayer* layer = makeLayer({{0, 100}, {15, 120}, {115, 120}});
    ASSERT_NE(layer, nullptr);
    // (0,100) alone for the narrow stretch, then (15,120) and five steps to (115,120).
    EXPECT_EQ(layer->getBorderVertexCount(), 7);
    // The narrow stretch adds no strip vertices. The 6 curve points of the second stretch give 12;
    // counting the lone start as well would give 14.
    EXPECT_EQ(layer->getHillVertexCount(), 12);
    EXPECT_EQ(layer->getBorderVertices()[0], rr::Vec2(0, 100));
    EXPECT_EQ(layer->getBorderVertices()[1], rr::Vec2(15, 120));
}

// A stretch writes both of its end points, so two stretches give 2 * 6 = 12 curve points, with
// (100, 200) at index 5 and again at index 6.
TEST_F(MapLayerTest, InnerKeyPointsOccurTwiceButGroundHasNoZeroEdge) {
    MapLayer* layer = makeLayer({{0, 100}, {100, 200}, {200, 100}});
    ASSERT_NE(layer, nullptr);
    const rr::Vec2* curve = layer->getBorderVertices();
    ASSERT_EQ(layer->getBorderVertexCount(), 12);
    EXPECT_NEAR(curve[5].y, 200, 1e-4f);
    EXPECT_EQ(curve[6], rr::Vec2(100, 200));

    int edges = 0;
    for (b2Fixture* f = layer->getGroundBody()->GetFixtureList(); f; f = f->GetNext()) {
        ASSERT_EQ(f->GetType(), b2Shape::e_edge);
        const b2EdgeShape* edge = static_cast<const b2EdgeShape*>(f->GetShape());
        EXPECT_FALSE(edge->m_oneSided);
        // An edge between the two copies of the shared key point would have almost no length, so
        // it must not become a fixture.
        EXPECT_GE((edge->m_vertex2 - edge->m_vertex1).Length(), b2_linearSlop);
        EXPECT_FLOAT_EQ(f->GetFriction(), 1.0f);
        EXPECT_FLOAT_EQ(f->GetRestitution(), 0.0f);
        EXPECT_FALSE(f->IsSensor());
        ++edges;
    }
    // 12 curve points have 11 gaps, and the one between the two copies is left out.
    EXPECT_EQ(edges, 10);
    EXPECT_EQ(layer->getGroundBody()->GetType(), b2_staticBody);
}

// Bodies meet the road slightly under the drawn curve: the first edge starts at (100 - 8) / 32 =
// 2.875 m.
TEST_F(MapLayerTest, GroundEdgesLieEightPixelsBelowTheCurve) {
    MapLayer* layer = makeLayer({{0, 100}, {100, 200}});
    ASSERT_NE(layer, nullptr);
    const rr::Vec2* curve = layer->getBorderVertices();
    std::vector<const b2EdgeShape*> edges;
    for (b2Fixture* f = layer->getGroundBody()->GetFixtureList(); f; f = f->GetNext()) {
        edges.push_back(static_cast<const b2EdgeShape*>(f->GetShape()));
    }
    ASSERT_EQ(edges.size(), 5u);
    // Box2D prepends fixtures: the list runs from the last edge to the first.
    for (size_t i = 0; i < edges.size(); ++i) {
        // With 5 edges, i = 0 reads entry 4, the edge that was created first.
        const b2EdgeShape* edge = edges[edges.size() - 1 - i];
        EXPECT_FLOAT_EQ(edge->m_vertex1.x, curve[i].x / 32);
        EXPECT_FLOAT_EQ(edge->m_vertex1.y, (curve[i].y - 8) / 32);
        EXPECT_FLOAT_EQ(edge->m_vertex2.x, curve[i + 1].x / 32);
        EXPECT_FLOAT_EQ(edge->m_vertex2.y, (curve[i + 1].y - 8) / 32);
    }
}

// from and to are the indices of the first and last key point that the window is expected to span.
struct WindowCase {
    const char* label;
    Points points;
    int from;
    int to;
};

class WindowTest : public MapLayerTest, public testing::WithParamInterface<WindowCase> {};

// from moves on while the next key point lies left of -120, and to while its own lies left of
// 1080; both stop at the last key point. For x at -300, -200, 0 and 2000, from becomes 1, since
// -200 lies left of -120 and 0 does not, and to becomes 3.
TEST_P(WindowTest, OffsetZeroOnA960PixelScreen) {
    MapLayer* layer = makeLayer(GetParam().points);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getFromKeyPointIndex(), GetParam().from);
    EXPECT_EQ(layer->getToKeyPointIndex(), GetParam().to);
}

// The labels become part of the test names, for which GoogleTest takes letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowTest,
    testing::Values(
        WindowCase{"ends_at_first_reaching_1080", {{0, 0}, {500, 0}, {1079, 0}, {1080, 0}, {1500, 0}}, 0, 3},
        WindowCase{"ends_past_1080", {{0, 0}, {1000, 0}, {1200, 0}, {1500, 0}}, 0, 2},
        WindowCase{"starts_left_of_minus_120", {{-300, 0}, {-200, 0}, {0, 0}, {2000, 0}}, 1, 3},
        WindowCase{"minus_120_is_not_left_of_it", {{-300, 0}, {-120, 0}, {0, 0}, {2000, 0}}, 0, 3},
        WindowCase{"stops_at_last_key_point", {{0, 0}, {300, 0}, {600, 0}}, 0, 2},
        WindowCase{"all_left_of_screen", {{-900, 0}, {-800, 0}, {-700, 0}}, 2, 2},
        WindowCase{"single_key_point", {{50, 0}}, 0, 0}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.label); });

// A stretch needs two key points. With one, the ground body is still made but carries no fixture.
TEST_F(MapLayerTest, SingleKeyPointWindowHasNoCurveAndNoPickUps) {
    MapLayer* layer = makeLayer({{50, 0}});
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getBorderVertexCount(), 0);
    EXPECT_EQ(pickUpCount(layer), 0);
    EXPECT_EQ(layer->getGroundBody()->GetFixtureList(), nullptr);
}

TEST_F(MapLayerTest, NoKeyPointsStillMakesALayer) {
    DataUtil::iCurrentMapId = 2; // no file written for map 2
    rr::RefPtr<MapLayer> layer = MapLayer::createLayerWithWorld(&m_world);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getBorderVertexCount(), 0);
    // Scrolling has to cope with an empty list of key points just as creation does.
    scrollTo(layer, 5000);
    EXPECT_EQ(pickUpCount(layer), 0);
}

TEST_F(MapLayerTest, UnchangedWindowRebuildsNothing) {
    MapLayer* layer = makeLayer(flatTrack(0, 20000, 200));
    ASSERT_NE(layer, nullptr);
    scrollTo(layer, 3000);
    // Taken after the first scroll, so the counts already belong to the window at 3000.
    const int rebuilds = layer->getRebuildCount();
    const int items = pickUpCount(layer);
    const size_t children = layer->getChildrenCount();
    b2Body* ground = layer->getGroundBody();
    scrollTo(layer, 3000);
    // The window moves from 2880..4080 to 2890..4090. With key points every 200 px, both are
    // spanned by those at 2800 and 4200.
    scrollTo(layer, 3010); // same key points in view
    EXPECT_EQ(layer->getRebuildCount(), rebuilds);
    EXPECT_EQ(pickUpCount(layer), items);
    EXPECT_EQ(layer->getChildrenCount(), children);
    EXPECT_EQ(layer->getGroundBody(), ground);
}

TEST_F(MapLayerTest, ScrollKeepsOffsetAtOneEighthOfTheScreen) {
    MapLayer* layer = makeLayer(flatTrack(0, 20000, 200));
    ASSERT_NE(layer, nullptr);
    struct Case {
        rr::Vec2 v;
        rr::Vec2 position;
        int offset;
    };
    // The layer's x is 120 - offset, at most 0, and its y is 200 - 32 * v.y, at most 260. A v.y of
    // 1 gives 200 - 32 = 168, while -10 would give 520 and is held at 260.
    const Case cases[] = {
        {{10.0f, 6.25f}, {120 - 320, 0}, 320}, // car at 16 m: y = 200 - 200
        {{1.0f, 6.25f}, {0, 0}, 32},           // never right of the start
        {{10.0f, 1.0f}, {-200, 168}, 320},     // car low: layer raised
        {{10.0f, -10.0f}, {-200, 260}, 320},   // raised at most 260
        {{10.0f, 20.0f}, {-200, -440}, 320},   // car high: no lower limit
        {{-0.99f, 6.25f}, {0, 0}, -31},        // truncation toward zero
    };
    for (const Case& c : cases) {
        // The cases share one layer, so a position has to follow from its own input and not from
        // the scroll before it.
        layer->setOffsetX(c.v);
        EXPECT_EQ(layer->getOffsetX(), c.offset);
        EXPECT_EQ(layer->getPosition(), c.position) << c.v.x << "," << c.v.y;
    }
}

// A canister comes when the window's end lies more than 10000 px past the previous one, counted
// from 0 at first. With key points every 100 px, an end at 10000 is not yet enough, so the first
// stands at 10100 and the second at 20200.
TEST_F(MapLayerTest, CanistersComeEveryTenThousandPixels) {
    MapLayer* layer = makeLayer(flatTrack(0, 40000, 100));
    ASSERT_NE(layer, nullptr);
    std::vector<float> placedAt;
    size_t known = 0;
    // Steps of 50 px against key points 100 px apart move the window's end by one key point at
    // most, so a new canister is noticed while the window still ends where it was placed.
    for (int x = 0; x < 30000; x += 50) {
        scrollTo(layer, static_cast<float>(x));
        const MapLayer::SpriteList& gas = layer->getGasArray();
        if (gas.size() > known) {
            ASSERT_EQ(gas.size(), known + 1);
            const rr::Vec2& curveEnd = layer->getBorderVertices()[layer->getBorderVertexCount() - 1];
            EXPECT_EQ(gas.back()->getPosition(), rr::Vec2(curveEnd.x, curveEnd.y + 50));
            const float previous = placedAt.empty() ? 0.0f : placedAt.back();
            // This bound and the next one pin the canister to the first key point past the
            // distance, neither sooner nor later.
            EXPECT_GT(curveEnd.x - previous, 10000);
            // One key point earlier it was not yet more than 10000 past.
            EXPECT_LE(curveEnd.x - 100 - previous, 10000);
            placedAt.push_back(curveEnd.x);
            known = gas.size();
        }
    }
    ASSERT_GE(placedAt.size(), 2u);
    EXPECT_EQ(placedAt[0], 10100);
    EXPECT_EQ(placedAt[1], 20200);
}

TEST_F(MapLayerTest, CoinGroupsRunLeftwardsSixtyPixelsAboveTheCurve) {
    MapLayer* layer = makeLayer(flatTrack(0, 30000, 100, 150));
    ASSERT_NE(layer, nullptr);
    for (int x = 0; x < 20000; x += 50) {
        const float lastCoinBefore = layer->getLastCoinX();
        const size_t coinsBefore = layer->getChildrenCount();
        scrollTo(layer, static_cast<float>(x));
        // A changed last coin position is the sign that this scroll placed a group.
        if (layer->getLastCoinX() != lastCoinBefore) {
            // The window's end is compared with the position saved before the scroll, because the
            // new group has already overwritten the layer's own value.
            const float windowEnd =
                static_cast<float>(layer->getHillKeyPoints()[layer->getToKeyPointIndex()].first);
            EXPECT_GT(windowEnd - lastCoinBefore, 3000) << "group at " << x;
            EXPECT_GT(layer->getChildrenCount(), coinsBefore);
        }
    }
    std::vector<rr::Sprite*> coins;
    for (auto* list : {&layer->getCoin1Array(), &layer->getCoin2Array(), &layer->getCoin3Array(),
                       &layer->getCoin4Array()}) {
        for (const auto& coin : *list) {
            coins.push_back(coin.get());
        }
    }
    // A group has 2 to 4 coins, so more than 6 coins means that at least two groups are being
    // compared.
    ASSERT_GT(coins.size(), 6u);
    // The lists are split by kind, so sorting by x restores the order along the road that the gap
    // check needs.
    std::sort(coins.begin(), coins.end(),
              [](rr::Sprite* a, rr::Sprite* b) { return a->getPositionX() < b->getPositionX(); });
    for (size_t i = 0; i < coins.size(); ++i) {
        // The track is flat at 150, and 60 px above it is 210.
        EXPECT_FLOAT_EQ(coins[i]->getPositionY(), 210.0f);
        if (i > 0) {
            EXPECT_GT(coins[i]->getPositionX() - coins[i - 1]->getPositionX(), 60.0f);
        }
    }
}

TEST_F(MapLayerTest, CoinGroupSizesAndKindsFollowTheRandomSource) {
    // Draws the group as the layer does, from the same seeded source.
    rr::Random::seed(11);
    // The number and order of draws here have to match the layer's, or the two sequences drift
    // apart. The remainder is 0 to 2, so a group has 2 to 4 coins.
    const int count = rr::Random::next() % 3 + 2;
    std::vector<int> kinds;
    for (int c = 0; c < count; ++c) {
        int kind = rr::Random::next() % 4 + 1;
        // A 4 is drawn once more, which makes that kind rare: with even draws 1/4 * 1/4 = 1 in 16,
        // against 5 in 16 for each of the other three.
        kinds.push_back(kind == 4 ? rr::Random::next() % 4 + 1 : kind);
    }
    // Returns the source to the same state, so the layer repeats the draws made above. Nothing
    // that draws may come between this and the layer's creation.
    rr::Random::seed(11);
    // The first window ends at the key point at 1100, where a single group is placed, so the list
    // sizes can be compared exactly.
    MapLayer* layer = makeLayer(flatTrack(0, 3000, 100));
    ASSERT_NE(layer, nullptr);
    size_t perKind[4] = {};
    for (int kind : kinds) {
        ++perKind[kind - 1];
    }
    EXPECT_EQ(layer->getCoin1Array().size(), perKind[0]);
    EXPECT_EQ(layer->getCoin2Array().size(), perKind[1]);
    EXPECT_EQ(layer->getCoin3Array().size(), perKind[2]);
    EXPECT_EQ(layer->getCoin4Array().size(), perKind[3]);
    // The first group lies left of the initial window's end, one coin per curve point.
    for (auto* list : {&layer->getCoin1Array(), &layer->getCoin2Array(), &layer->getCoin3Array()}) {
        for (const auto& coin : *list) {
            EXPECT_LT(coin->getPositionX(), 1100.0f);
            // Stretches of 100 px cut into segments of 20 px put the curve points at multiples of
            // 20.
            EXPECT_EQ(std::fmod(coin->getPositionX(), 20.0f), 0.0f);
        }
    }
}

// The limit lies one screen width before the right wall that GameSceneSetupTest expects: for map
// 1, 1580 m * 32 - 960 = 49600 px.
struct EndLimitCase {
    int mapId;
    float limit;
};

class EndLimitTest : public MapLayerTest, public testing::WithParamInterface<EndLimitCase> {};

TEST_P(EndLimitTest, NothingIsPlacedAtOrBeyondTheEnd) {
    const EndLimitCase& c = GetParam();
    // The road goes on for 20000 px past the limit, so it is the limit and not a lack of road that
    // ends the pick-ups.
    MapLayer* layer = makeLayer(flatTrack(0, static_cast<int>(c.limit) + 20000, 100), c.mapId);
    ASSERT_NE(layer, nullptr);
    for (float x = c.limit - 25000; x < c.limit + 15000; x += 100) {
        scrollTo(layer, x);
    }
    // Pick-ups far behind the window are no longer children: the lists hold every one still on the road.
    float rightmost = 0;
    // Children are looked at besides the lists, so that scenery the layer places counts towards
    // the limit as well.
    for (const auto& child : layer->getChildren()) {
        rightmost = std::max(rightmost, child->getPositionX());
    }
    for (auto* list : {&layer->getCoin1Array(), &layer->getCoin2Array(), &layer->getCoin3Array(),
                       &layer->getCoin4Array(), &layer->getGasArray()}) {
        for (const auto& item : *list) {
            rightmost = std::max(rightmost, item->getPositionX());
        }
    }
    EXPECT_LT(rightmost, c.limit);
    // Coin groups follow each other a little over 3000 px apart, so the last one cannot lie much
    // further back than this.
    EXPECT_GT(rightmost, c.limit - 3200); // pick-ups do reach close to the end
}

INSTANTIATE_TEST_SUITE_P(Maps, EndLimitTest,
                         testing::Values(EndLimitCase{1, 49600}, EndLimitCase{2, 65600},
                                         EndLimitCase{6, 129600}));

// borderFull and stripsFull tell which array is expected to end exactly at kMaxHillVertices.
struct OverflowCase {
    const char* label;
    int firstX;
    int lastX;
    int spacing;
    bool borderFull;
    bool stripsFull;
};

class OverflowTest : public MapLayerTest, public testing::WithParamInterface<OverflowCase> {};

// With stretches of 50 px the window ends at 1080000, where segments are 20 + 3 * 108 = 344 px
// wide, so a stretch adds its start alone and no strip. With stretches of 1000 px and a width of
// 20 there are 50 steps in each, and the strips, at two vertices per curve point, fill up before
// the curve does.
TEST_P(OverflowTest, ArraysStopAtTheirCapacity) {
    // Zoomed far out, the window spans more than a million pixels.
    MapLayer* layer = makeLayer(flatTrack(GetParam().firstX, GetParam().lastX, GetParam().spacing));
    ASSERT_NE(layer, nullptr);
    // At this scale the window reaches 120 / 0.001 = 120000 px to the left and 1080000 px to the
    // right. The scroll after it takes the window at the new scale.
    layer->setScale(0.001f);
    scrollTo(layer, 0);
    EXPECT_LE(layer->getBorderVertexCount(), kMaxHillVertices);
    EXPECT_LE(layer->getHillVertexCount(), kMaxHillVertices);
    EXPECT_EQ(layer->getBorderVertexCount() == kMaxHillVertices, GetParam().borderFull);
    EXPECT_EQ(layer->getHillVertexCount() == kMaxHillVertices, GetParam().stripsFull);
}

INSTANTIATE_TEST_SUITE_P(Arrays, OverflowTest,
                         testing::Values(OverflowCase{"curve_points", -150000, 1200000, 50, true, false},
                                         // Ending at 0, the window keeps the narrowest segments.
                                         OverflowCase{"strips", -1200000, 0, 1000, false, true}),
                         [](const testing::TestParamInfo<OverflowCase>& info) {
                             return std::string(info.param.label);
                         });

// The two key points lie 4294967294 px apart, more than an int can hold, and the offsets of NaN
// and 1e30 have no int value either. The vertex counts have to stay within the arrays all the
// same.
TEST_F(MapLayerTest, WildKeyPointsStayDefined) {
    MapLayer* layer = makeLayer({{-2147483647, 0}, {2147483647, 100}});
    ASSERT_NE(layer, nullptr);
    EXPECT_LE(layer->getBorderVertexCount(), kMaxHillVertices);
    layer->setOffsetX({std::nanf(""), std::nanf("")});
    layer->setOffsetX({1e30f, -1e30f});
    EXPECT_LE(layer->getHillVertexCount(), kMaxHillVertices);
}

// Hands out a shader that keeps each strip it is given, in world coordinates.
class StripRecordingRenderer : public rr::NullRenderer {
public:
    // source is the address that was drawn from, kept to compare with the layer's own arrays.
    // world is a copy, so it can still be read after the drawing call has returned.
    struct Strip {
        const rr::Vec2* source = nullptr;
        std::vector<rr::Vec2> world;
    };
    // Replaces the null renderer's shader, so that the layer's strips arrive at the recorder.
    rr::TexturedPositionShader* texturedPositionShader() override { return &m_shader; }
    std::vector<Strip>& strips() { return m_shader.strips; }

private:
    // use has to come before drawTriangleStrip, because it sets the transform that the strip's
    // points are put through.
    struct Shader : rr::TexturedPositionShader {
        void use(const rr::AffineTransform& modelToWorld) override { transform = modelToWorld; }
        void setColor(const rr::Color4B&) override {}
        void bindTexture(rr::Texture*) override {}
        void drawTriangleStrip(const rr::Vec2* positions, const rr::Vec2*, int count) override {
            Strip strip{positions, {}};
            for (int i = 0; i < count; ++i) {
                strip.world.push_back(transform.apply(positions[i]));
            }
            strips.push_back(std::move(strip));
        }
        rr::AffineTransform transform;
        std::vector<Strip> strips;
    } m_shader;
};

// Whether a point lies strictly inside one of the strip's triangles.
bool stripCovers(const std::vector<rr::Vec2>& strip, rr::Vec2 p) {
    // Twice the signed area of the triangle a, b, p: positive with p to the left of the line from
    // a to b, negative to its right and 0 on it.
    auto side = [](rr::Vec2 a, rr::Vec2 b, rr::Vec2 p) {
        return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    };
    // From the third vertex on, a vertex closes a triangle with the two before it.
    for (size_t i = 2; i < strip.size(); ++i) {
        const float s0 = side(strip[i - 2], strip[i - 1], p), s1 = side(strip[i - 1], strip[i], p),
                    s2 = side(strip[i], strip[i - 2], p);
        // The winding turns round from one triangle of a strip to the next, so both signs count as
        // inside. For (0, 0), (4, 0), (0, 4) and the point (1, 1) the sides are 4, 8 and 4, a hit.
        // The three add up to twice the triangle's area, so a triangle without area cannot give
        // one.
        if ((s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0)) {
            return true;
        }
    }
    return false;
}

// rotation is given to the layer as it stands; block tells which of the two ways of drawing the
// ground is expected.
struct GroundDrawCase {
    const char* name;
    float rotation;
    bool block; // drawn as a block under the screen's lowest top plus short columns
};

class GroundDrawTest : public MapLayerTest, public testing::WithParamInterface<GroundDrawCase> {};

// The ground covers on screen exactly what its strip covers, drawn from a block under the lowest top the
// screen shows and columns above it, where the layer is upright; straight from its arrays otherwise. The
// surface strip is always drawn straight from its arrays.
TEST_P(GroundDrawTest, CoversTheScreenAsItsStripDoes) {
    // A local object, so the director has to let go of it before the test returns.
    StripRecordingRenderer renderer;
    rr::Director::getInstance()->setRenderer(&renderer);
    Points hills;
    for (int x = 0; x <= 6000; x += 300) {
        // The heights go round through 120, 180 and 240, so the hills rise above the lowest top
        // and the columns have something to cover.
        hills.emplace_back(x, 120 + (x / 300 % 3) * 60);
    }
    MapLayer* layer = makeLayer(hills);
    ASSERT_NE(layer, nullptr);
    // The texture sizes match the divisors of the layer's texture coordinates, 128 for the surface
    // and 512 for the ground.
    layer->setSurface(rr::Sprite::createWithTexture(rr::Texture::create("surface", 128, 32)));
    layer->setGround(rr::Sprite::createWithTexture(rr::Texture::create("ground", 512, 512)));
    scrollTo(layer, 1000);
    layer->setRotation(GetParam().rotation);
    rr::RefPtr<rr::Scene> scene = rr::Scene::create();
    scene->addChild(layer);
    rr::Director::getInstance()->runWithScene(scene);
    rr::Director::getInstance()->mainLoop(1.0 / 60);

    // The ground comes first and the surface second, so the surface is drawn over the ground where
    // they overlap.
    ASSERT_EQ(renderer.strips().size(), 2u);
    const StripRecordingRenderer::Strip& ground = renderer.strips()[0];
    const StripRecordingRenderer::Strip& surface = renderer.strips()[1];
    EXPECT_EQ(surface.source, layer->getSurfaceVertices());
    EXPECT_EQ(surface.world.size(), size_t(layer->getHillVertexCount()));
    // An equal address means that the ground was drawn straight from the layer's array; a block
    // has to come from other memory.
    EXPECT_EQ(ground.source == layer->getHillVertices(), !GetParam().block);
    std::vector<rr::Vec2> strip;
    // Puts the layer's full strip through its own transform, which gives the reference that the
    // drawn ground is compared with.
    const rr::AffineTransform transform = layer->getNodeToWorldTransform();
    for (int i = 0; i < layer->getHillVertexCount(); ++i) {
        strip.push_back(transform.apply(layer->getHillVertices()[i]));
    }
    int covered = 0, differing = 0;
    // Samples the screen every 7 px, 78 rows of 138 points, and counts the points where the two
    // shapes disagree.
    for (float y = 0.5f; y < 540; y += 7) {
        for (float x = 0.5f; x < 960; x += 7) {
            const bool byStrip = stripCovers(strip, {x, y});
            covered += byStrip;
            differing += byStrip != stripCovers(ground.world, {x, y});
        }
    }
    // Guards the comparison below: two strips that cover nothing would agree as well.
    EXPECT_GT(covered, 1000);
    EXPECT_EQ(differing, 0);
    if (GetParam().block) {
        // The columns above the block are short: none reaches below the lowest top the screen shows.
        float lowestTop = 1e9f, lowestFloor = 1e9f;
        // Starts after the first six vertices, which are not columns. From there on the vertices
        // come in pairs, floor then top, and those off the screen are passed over.
        for (size_t i = 6; i + 1 < ground.world.size(); i += 2) {
            if (ground.world[i].x >= 0 && ground.world[i].x <= 960) {
                lowestTop = std::min(lowestTop, ground.world[i + 1].y);
                lowestFloor = std::min(lowestFloor, ground.world[i].y);
            }
        }
        // The columns have to stand on the block's upper edge, whose height is read from the third
        // vertex.
        EXPECT_FLOAT_EQ(lowestFloor, ground.world[2].y);
        EXPECT_GE(lowestTop, lowestFloor);
    }
    // Resets the director while the renderer still exists, and only then takes the renderer away.
    rr::Director::getInstance()->reset();
    rr::Director::getInstance()->setRenderer(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Layers, GroundDrawTest,
                         testing::Values(GroundDrawCase{"Upright", 0, true},
                                         GroundDrawCase{"Turned", 3, false}),
                         [](const testing::TestParamInfo<GroundDrawCase>& info) { return info.param.name; });

} // namespace

// Pick-ups stay in their lists, in order of x, but only those near the window are children of the layer;
// driving back brings them back. The pick-up test's range holds every one whose box meets the car's.
TEST_F(MapLayerTest, OnlyPickUpsNearTheWindowAreChildren) {
    MapLayer* layer = makeLayer(flatTrack(0, 40000, 100));
    ASSERT_NE(layer, nullptr);
    // Hands out pointers to the layer's own lists, so later scrolls show through them.
    auto lists = [layer] {
        return std::vector<MapLayer::SpriteList*>{&layer->getCoin1Array(), &layer->getCoin2Array(),
                                                  &layer->getCoin3Array(), &layer->getCoin4Array(),
                                                  &layer->getGasArray()};
    };
    // Counts the pick-ups with x from `from` to `to`, and how many of those are children of the
    // layer. It also checks on the way that the lists are in order of x.
    auto attached = [&](float from, float to) {
        int inRange = 0, children = 0;
        for (MapLayer::SpriteList* list : lists()) {
            for (size_t i = 0; i < list->size(); ++i) {
                rr::Sprite* item = (*list)[i].get();
                if (i > 0) {
                    EXPECT_LE((*list)[i - 1]->getPositionX(), item->getPositionX());
                }
                if (item->getPositionX() >= from && item->getPositionX() <= to) {
                    ++inRange;
                    children += item->getParent() == layer;
                }
            }
        }
        return std::pair(inRange, children);
    };
    // Scrolls in small steps so that pick-ups are placed along the whole way, as in a drive.
    for (int x = 0; x <= 30000; x += 50) {
        scrollTo(layer, static_cast<float>(x));
    }
    ASSERT_GT(pickUpCount(layer), 20);
    const float left = static_cast<float>(layer->getHillKeyPoints()[layer->getFromKeyPointIndex()].first);
    const float right = static_cast<float>(layer->getHillKeyPoints()[layer->getToKeyPointIndex()].first);
    const auto [near, nearChildren] = attached(left, right);
    EXPECT_EQ(nearChildren, near);
    // Stays 2000 px clear of the window, because pick-ups just behind it may still be children.
    const auto [behind, behindChildren] = attached(0, left - 2000);
    EXPECT_GT(behind, 10);
    EXPECT_EQ(behindChildren, 0);
    // The number of children has to stay small however many pick-ups the lists have gathered.
    EXPECT_LT(layer->getChildrenCount(), 12u);

    // Driving back has to attach them again in time, so the whole window is checked after each
    // step and not just at the end.
    for (int x = 30000; x >= 5000; x -= 50) {
        scrollTo(layer, static_cast<float>(x));
        const float from = static_cast<float>(layer->getHillKeyPoints()[layer->getFromKeyPointIndex()].first);
        const float to = static_cast<float>(layer->getHillKeyPoints()[layer->getToKeyPointIndex()].first);
        const auto [inWindow, children] = attached(from, to);
        ASSERT_EQ(children, inWindow) << "back at " << x;
    }

    // Every pick-up whose box meets a box is in the range asked for.
    for (MapLayer::SpriteList* list : lists()) {
        // Steps of 37 px do not fit the 100 px spacing of the key points, so the box's sides meet
        // the pick-ups at many different distances.
        for (float x = 0; x < 30000; x += 37) {
            const rr::Rect box(x, 0, 150, 400);
            const auto [first, last] = layer->pickUpsNear(*list, box.getMinX(), box.getMaxX());
            for (size_t i = 0; i < list->size(); ++i) {
                if ((*list)[i]->getBoundingBox().intersectsRect(box)) {
                    // The range is half-open, from first up to but not including last. It may hold
                    // pick-ups that miss the box, but it must not leave out one that meets it.
                    ASSERT_TRUE(i >= first && i < last) << x;
                }
            }
        }
    }
}

// The window's key-point indices are those of a walk from the first key point, also where the key points
// step back (a hand-edited file): the binary search only covers the run that goes left to right.
TEST_F(MapLayerTest, WindowIndicesAreThoseOfAWalkFromTheStart) {
    // A plain track, one whose x steps back three times or repeats, a single key point, and one
    // that runs right to left.
    for (const Points& points : {flatTrack(0, 30000, 100),
                                 Points{{0, 100},
                                        {500, 120},
                                        {900, 90},
                                        {700, 100},
                                        {2000, 80},
                                        {1500, 60},
                                        {4000, 100},
                                        {4000, 120},
                                        {9000, 100}},
                                 Points{{0, 100}}, Points{{300, 100}, {200, 100}, {100, 100}}}) {
        MapLayer* layer = makeLayer(points);
        ASSERT_NE(layer, nullptr);
        const int last = static_cast<int>(points.size()) - 1;
        const float visibleWidth = rr::Director::getInstance()->getVisibleSize().width;
        // Runs from left of the tracks to past their ends, so the indices are also checked where
        // they stop at the first and last key point.
        for (float x = -2000; x < 32000; x += 130) {
            scrollTo(layer, x);
            // The layer's own offset is used instead of x because it is a whole number, and the
            // limits have to be worked out from the same value.
            const float offset = static_cast<float>(layer->getOffsetX());
            const float left = offset - visibleWidth * 0.125f / layer->getScale();
            const float right = offset + visibleWidth * 9.0f * 0.125f / layer->getScale();
            int from = 0, to = 0;
            // Stops at the first key point that is not left of the limit, even if a later one is.
            // With x at 0, 500, 900, 700 and a limit of 800, from stays at 1 although the point at
            // 700 lies left too.
            while (from < last && static_cast<float>(points[from + 1].first) < left) {
                ++from;
            }
            // Takes the first key point that reaches the right limit: for a limit of 1600 that is
            // the one at 2000, index 4, whatever the step back to 1500 after it.
            while (to < last && static_cast<float>(points[to].first) < right) {
                ++to;
            }
            ASSERT_EQ(layer->getFromKeyPointIndex(), from) << x;
            ASSERT_EQ(layer->getToKeyPointIndex(), to) << x;
        }
    }
}
