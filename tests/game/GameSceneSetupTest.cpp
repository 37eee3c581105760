/*
 * Starts runs on the headless director and checks the state they begin in: background, HUD values,
 * task number, best distance, gravity, walls, end station and road textures. A test stores the
 * records it needs, calls the fixture's start and then reads the scene, the Box2D world or the
 * static state in DataUtil. Time advances through explicit calls to frames, so checks made
 * straight after start see what the set-up left. Parameterised suites repeat one check for several
 * maps or stored bests.
 */
#include "GameSceneFixture.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "game/MapLayer.h"
#include "state/Progress.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

namespace {

using game_test::GameSceneFixture;

class GameSceneSetupTest : public GameSceneFixture {};

// The parameter is the map number, which is also the number of the one background expected to
// show.
class BackgroundTest : public GameSceneFixture, public testing::WithParamInterface<int> {};

TEST_P(BackgroundTest, OnlyTheMapsBackgroundShows) {
    GameScene* game = start(GetParam(), 1);
    ASSERT_NE(game, nullptr);
    // Only visible widgets resolve by path.
    for (int i = 1; i <= 6; ++i) {
        // A hidden widget resolves to null, so on map 3 Image_Bg3 must be found and the other five
        // must not.
        EXPECT_EQ(rr::findWidgetByPath(m_scene, "Image_Bg" + std::to_string(i)) != nullptr, i == GetParam())
            << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, BackgroundTest, testing::Values(1, 2, 3, 4, 5, 6));

TEST_F(GameSceneSetupTest, HudStartsFullAndQuiet) {
    GameScene* game = start(1, 1);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(dynamic_cast<rr::ui::Text*>(widget("Panel_Menu/Text_GameCoin"))->getString(), "0");
    EXPECT_EQ(dynamic_cast<rr::ui::LoadingBar*>(widget("Panel_Menu/LoadingBar_Fuel"))->getPercent(), 100.0f);
    // Fetched through hudWidget because widget() gives null for a hidden node, which could not be
    // told from a missing one.
    ASSERT_NE(hudWidget(game, "Sprite_FuelWarning"), nullptr);
    EXPECT_FALSE(hudWidget(game, "Sprite_FuelWarning")->isVisible());
    EXPECT_EQ(DataUtil::iCurrentCoins, 0);
    EXPECT_FALSE(DataUtil::bIsGameStart);
    // The per-frame update runs from the first frame: the car drops onto the road.
    const float y0 = game->getCarBody()->GetPosition().y;
    frames(5);
    EXPECT_LT(game->getCarBody()->GetPosition().y, y0);
    rr::Node* panel = rr::findWidgetByPath(m_scene, "Panel_Menu");
    ASSERT_NE(panel, nullptr);
    // Local z-orders rank siblings, so the shared parent checked below is what makes 2 over 1 put
    // the panel in front of the road.
    EXPECT_EQ(panel->getLocalZOrder(), 2);
    EXPECT_EQ(game->getMapLayer()->getLocalZOrder(), 1);
    EXPECT_EQ(game->getMapLayer()->getParent(), panel->getParent());
    // Host request 12 at the end of the set-up (13 only clears the reward flags in the store).
    ASSERT_FALSE(m_bridge->calls.empty());
    EXPECT_EQ(m_bridge->events().back(), "type=12");
    // Raised by hand first, so that it is the second start that has to bring the flag down.
    rr::SettingsStore::getInstance()->setBoolForKey("get_reward", true);
    start(1, 1);
    EXPECT_FALSE(rr::SettingsStore::getInstance()->getBoolForKey("get_reward", true));
}

// A best distance and the task number it leads to, best / 500 + 1 in whole numbers: 499 gives 1,
// 500 gives 2 and 1499 gives 3.
struct BestCase {
    int best;
    int taskIndex;
};

class TaskIndexTest : public GameSceneFixture, public testing::WithParamInterface<BestCase> {};

TEST_P(TaskIndexTest, FirstTaskLiesBeyondTheBest) {
    // The record has to be stored before start, which is when the run takes it over.
    storeMapBest(1, GetParam().best);
    GameScene* game = start(1, 1);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getTaskIndex(), GetParam().taskIndex);
    EXPECT_EQ(DataUtil::iCurrentMapBest, GetParam().best);
}

INSTANTIATE_TEST_SUITE_P(Bests, TaskIndexTest,
                         testing::Values(BestCase{0, 1}, BestCase{499, 1}, BestCase{500, 2},
                                         BestCase{1499, 3}));

// A damaged best would overflow the task arithmetic (500 times the task index) without its bound.
TEST_F(GameSceneSetupTest, ADamagedBestIsHeldToItsBound) {
    // The largest int: its task number would be 4294968, and 500 times that is 2147484000, just
    // past the int range.
    storeMapBest(1, 2147483647);
    GameScene* game = start(1, 1);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(DataUtil::iCurrentMapBest, Progress::kMaxBestDistance);
    EXPECT_EQ(game->getTaskIndex(), Progress::kMaxBestDistance / 500 + 1);
    // Half a second of frames lets the per-frame code work with the bounded best too.
    frames(30);
}

// The wall is in metres and the station in pixels, at 32 to the metre: on map 1 the wall stands at
// 1580 * 32 = 50560, 460 pixels beyond the station at 50100.
struct WallCase {
    int map;
    float rightWall;
    float endStation;
    float gravity;
};

class WorldTest : public GameSceneFixture, public testing::WithParamInterface<WallCase> {};

TEST_P(WorldTest, GravityWallsAndStations) {
    const WallCase& c = GetParam();
    GameScene* game = start(c.map, 1);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getWorld()->GetGravity().y, c.gravity);
    EXPECT_TRUE(game->getWorld()->GetAllowSleeping());
    std::vector<float> wallsX;
    for (b2Body* b = game->getWorld()->GetBodyList(); b; b = b->GetNext()) {
        // Leaves out moving bodies and the road, so the static bodies that remain have to be the
        // walls.
        if (b->GetType() != b2_staticBody || b == game->getMapLayer()->getGroundBody()) {
            continue;
        }
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            const auto* edge = static_cast<const b2EdgeShape*>(f->GetShape());
            EXPECT_EQ(edge->m_vertex1.y, -2.0f);
            EXPECT_FLOAT_EQ(edge->m_vertex2.y, 540.0f / 32);
            EXPECT_EQ(edge->m_vertex1.x, edge->m_vertex2.x);
            EXPECT_FLOAT_EQ(f->GetFriction(), 0.2f);
            wallsX.push_back(edge->m_vertex1.x);
        }
    }
    // Stops the test on another count, since both entries are indexed next.
    ASSERT_EQ(wallsX.size(), 2u);
    // Taking the smaller and the larger keeps the check independent of the order in which Box2D
    // lists its bodies.
    EXPECT_EQ(std::min(wallsX[0], wallsX[1]), 2.0f);
    EXPECT_EQ(std::max(wallsX[0], wallsX[1]), c.rightWall);
    bool foundStation = false;
    for (const auto& child : game->getMapLayer()->getChildren()) {
        if (child->getLocalZOrder() == -3 && child->getPositionX() == c.endStation) {
            foundStation = child->getPositionY() == 50;
        }
    }
    EXPECT_TRUE(foundStation);
}

INSTANTIATE_TEST_SUITE_P(Maps, WorldTest,
                         testing::Values(WallCase{1, 1580, 50100, -14}, WallCase{2, 2080, 66100, -15},
                                         WallCase{4, 3080, 98100, -17}, WallCase{6, 4080, 130100, -13}));

TEST_F(GameSceneSetupTest, CarFallsFasterUnderStrongerGravity) {
    // Resets the director and sets the renderer again after measuring, so that the second run
    // starts afresh within the same test.
    auto dropAfter = [this](int map) {
        GameScene* game = start(map, 1);
        const float y0 = game->getCarBody()->GetPosition().y;
        frames(10);
        const float drop = y0 - game->getCarBody()->GetPosition().y;
        director()->reset();
        director()->setRenderer(&m_renderer);
        return drop;
    };
    // Gravity is 17 on map 4 and 13 on map 6: free fall over ten frames (1/6 s) comes to about
    // 0.24 m against 0.18 m.
    EXPECT_GT(dropAfter(4), dropAfter(6));
}

// Both strips repeat along the road; the surface band is stretched across its depth, while the ground
// repeats downward and upward too, so high ground shows the picture's grain instead of a stretched row.
TEST_F(GameSceneSetupTest, TerrainTexturesRepeatAlongTheRoad) {
    GameScene* game = start(3, 1);
    ASSERT_NE(game, nullptr);
    // S runs along the road and T across its depth, so the two strips differ in T alone.
    const std::pair<rr::Sprite*, rr::TextureWrap> strips[] = {
        {game->getMapLayer()->getSurface(), rr::TextureWrap::ClampToEdge},
        {game->getMapLayer()->getGround(), rr::TextureWrap::Repeat}};
    for (const auto& [sprite, wrapT] : strips) {
        ASSERT_NE(sprite, nullptr);
        const rr::TexParams& params = sprite->getTexture()->getTexParameters();
        EXPECT_EQ(params.wrapS, rr::TextureWrap::Repeat);
        EXPECT_EQ(params.wrapT, wrapT);
        EXPECT_EQ(params.minFilter, rr::TextureFilter::Linear);
    }
    EXPECT_NE(game->getMapLayer()->getSurface()->getTexture()->getPath().find("surface3.png"),
              std::string::npos);
}

} // namespace
