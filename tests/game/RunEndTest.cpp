/*
 * Plays whole runs of the game scene and checks how they go and end: task tips, coin rewards and
 * the unlock of the next map on the way, then the distance limit, a crash on the head, the result
 * overlay, and runs on missing or damaged terrain. Saved records are written first, begin() then
 * starts the scene, and reach() moves the car so that a distance is hit exactly. Timed effects are
 * checked by letting game time pass just short of and just beyond their moment. Results are read
 * from the HUD, the DataUtil statics and the events recorded by the bridge.
 */
#include "GameSceneFixture.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "game/ContactListener.h"
#include "game/MapLayer.h"
#include "game/PhysicsClock.h"
#include "screens/ScreenTable.h"
#include "support/ContentDirFixture.h"
#include "support/LogCapture.h"
#include "support/RunPokes.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

namespace {

using game_test::GameSceneFixture;

using rr::test::touchGroundWithHead;

class RunEndTest : public GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        // The accumulator is static and outlives a scene, so time left over from an earlier test
        // would otherwise count in this one's first frames.
        PhysicsClock::setAccumulator(0);
    }
    // Drives the distance to d by moving the car there and running a frame.
    rr::ui::Text* text(const char* name) { return dynamic_cast<rr::ui::Text*>(hudWidget(m_game, name)); }
    // Keeps the scene in m_game as well as returning it, because text() looks its widgets up
    // there; call begin() before text().
    GameScene* begin(int map, int car) { return m_game = start(map, car); }
    GameScene* m_game = nullptr;

    // A failed ASSERT_EQ in here leaves only reach(), not the test that called it.
    void reach(GameScene* game, int distance) {
        // The offset is part of how distance is counted: for 500 the car is put at 508.5, and the
        // frame below must turn that into exactly 500.
        placeCarAt(game, static_cast<float>(distance) + 8.5f);
        // Coins on the road would blur the task rewards.
        game_test::clearCoins(game);
        frames(1);
        ASSERT_EQ(DataUtil::iCurrentDistance, distance);
    }
};

// One stored best and the tasks it leaves open. With {1, 1000, 1500, 0, 1500} the tasks at 500 and
// 1000 are already done, so the first tip is 1500, no coin task remains and 1500 unlocks map 2.
struct ChainCase {
    int map;
    int best;
    int firstTarget;    // 0: no tip at all
    int lastCoinTarget; // coin tasks up to here
    int unlockTarget;   // 0: none
};

// RunEndTest already brings the gtest base class, so only the parameter interface is mixed in;
// TestWithParam would add a second testing::Test base.
class TaskChainTest : public RunEndTest, public testing::WithParamInterface<ChainCase> {};

TEST_P(TaskChainTest, TipsRewardsAndUnlock) {
    const ChainCase& c = GetParam();
    storeMapBest(c.map, c.best);
    // The next map's record is set too, since its first field is read below to tell whether the
    // map was unlocked.
    storeMapBest(c.map + 1, 0);
    GameScene* game = begin(c.map, 1);
    ASSERT_NE(game, nullptr);
    frames(1);
    if (c.firstTarget == 0) {
        EXPECT_FALSE(text("Text_Task")->isVisible());
        EXPECT_FALSE(text("Text_Reward")->isVisible());
    } else {
        EXPECT_EQ(text("Text_Task")->getString(), "Reach " + std::to_string(c.firstTarget) + " m");
    }
    int expectedCoins = 0;
    // The bound takes in the last task of each map: 1550 for map 1 ends the loop at 1500, and 4050
    // for map 6 ends it at 4000.
    for (int target = 500; target <= 500 * c.map + 1050; target += 500) {
        if (target < c.firstTarget || c.firstTarget == 0) {
            continue;
        }
        // One metre short of the target nothing may be paid yet.
        reach(game, target - 1);
        EXPECT_EQ(DataUtil::iCurrentCoins, expectedCoins) << target;
        // Read before the target is reached, because reaching it moves the index on. The reward is
        // index times 5000: on map 1 from a best of 0, 500 pays 5000 and 1000 pays 10000, which
        // makes 15000.
        const int index = game->getTaskIndex();
        reach(game, target);
        if (target <= c.lastCoinTarget) {
            expectedCoins += index * 5000;
            EXPECT_EQ(DataUtil::iCurrentCoins, expectedCoins) << target;
            EXPECT_EQ(game->getTaskIndex(), index + 1);
            // The next tip shows when the reward's blink ends, 6 s later.
            seconds(5.9);
            EXPECT_EQ(text("Text_Task")->getString(), "Reach " + std::to_string(target) + " m");
            seconds(0.2);
            EXPECT_EQ(text("Text_Task")->getString(), "Reach " + std::to_string(target + 500) + " m");
            // After the last coin task the next reward is no longer a sum of coins, so the text is
            // compared only while another coin task follows.
            if (target + 500 <= c.lastCoinTarget) {
                EXPECT_EQ(text("Text_Reward")->getString(),
                          "Reward: " + std::to_string((index + 1) * 5000) + " coins");
            }
        } else if (target == c.unlockTarget) {
            EXPECT_EQ(game->getTaskIndex(), index + 1);
            EXPECT_EQ(ReadFileUtil::getValueVectorByKey("map" + std::to_string(c.map + 1))[0].asString(),
                      "1");
            EXPECT_EQ(text("Text_Reward")->getString(),
                      "Unlock " + DataUtil::getInstance()->getStringByKey("map" + std::to_string(c.map + 1)));
            EXPECT_EQ(DataUtil::iCurrentCoins, expectedCoins);
        } else {
            // The last map's last task: shown, but reaching it changes nothing.
            EXPECT_EQ(game->getTaskIndex(), index);
            EXPECT_EQ(DataUtil::iCurrentCoins, expectedCoins);
        }
    }
    // Of the listed cases only {1, 1500, 0, 0, 0} gets here: starting a run with the best already
    // at 1500 must not itself unlock map 2.
    if (c.unlockTarget == 0 && c.map < 6) {
        EXPECT_EQ(ReadFileUtil::getValueVectorByKey("map" + std::to_string(c.map + 1))[0].asString(), "0");
    }
}

// Bests of 1499 and 1500 on map 1 sit on either side of the last task: the first still shows it,
// the second shows no tip.
INSTANTIATE_TEST_SUITE_P(Maps, TaskChainTest,
                         testing::Values(ChainCase{1, 0, 500, 1000, 1500}, ChainCase{1, 1000, 1500, 0, 1500},
                                         ChainCase{1, 1499, 1500, 0, 1500}, ChainCase{1, 1500, 0, 0, 0},
                                         ChainCase{3, 0, 500, 2000, 2500}, ChainCase{6, 0, 500, 3500, 0}));

TEST_F(RunEndTest, FirstTipsOfMapOne) {
    GameScene* game = begin(1, 1);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getTaskIndex(), 1);
    EXPECT_EQ(text("Text_Task")->getString(), "Reach 500 m");
    EXPECT_EQ(text("Text_Reward")->getString(), "Reward: 5000 coins");
    // The tips blink three times and end transparent.
    seconds(6.1);
    // The blink leaves the tip at opacity 0, while a game over hides it through isVisible().
    EXPECT_EQ(text("Text_Task")->getOpacity(), 0);
}

TEST_F(RunEndTest, MapOneRunsOutAt1555WithSuccess) {
    GameScene* game = begin(1, 1);
    ASSERT_NE(game, nullptr);
    frames(1);
    reach(game, 1554);
    EXPECT_FALSE(game->isRunOver());
    // The limit is exact: 1554 keeps the run going and 1555 ends it with code 3, where a crash
    // gives 2.
    reach(game, 1555);
    EXPECT_EQ(game->getRunEndCode(), 3);
    EXPECT_EQ(m_bridge->events().size() >= 4, true);
    const std::vector<std::string> events = m_bridge->events();
    // Ending a run sends four events with the outcome first, so it is found by counting from the
    // back, whatever was sent earlier.
    EXPECT_EQ(events[events.size() - 4], "success=1");
}

TEST_F(RunEndTest, GameOverSendsFourEventsAndOpensTheResultLater) {
    // The four values after the car number return in the car event below as e3_t2_t1_s4.
    storeCar(2, 3, 2, 1, 4);
    GameScene* game = begin(2, 2);
    ASSERT_NE(game, nullptr);
    // Must be reported as coin=25: the event carries whole thousands, cut off and not rounded up.
    // The distance is cut in the same way, 1234 to d12.
    DataUtil::iTotalCoins = 25999;
    frames(1);
    press("Panel_Menu/Button_Gas");
    reach(game, 1234);
    // Counted just before the crash, so events from the start of the run and its tasks stay out of
    // the comparison.
    const size_t before = m_bridge->events().size();
    touchGroundWithHead(game);
    frames(1);
    EXPECT_EQ(game->getRunEndCode(), 2);
    const std::vector<std::string> events = m_bridge->events();
    ASSERT_EQ(events.size(), before + 4);
    EXPECT_EQ(events[before], "fail=2");
    EXPECT_EQ(events[before + 1], "car2=e3_t2_t1_s4");
    EXPECT_EQ(events[before + 2], "distance=m2_d12");
    EXPECT_EQ(events[before + 3], "coin=25");
    EXPECT_FALSE(text("Text_Task")->isVisible());
    EXPECT_FALSE(text("Text_Reward")->isVisible());

    // Everything stops: no update, no ramps, no fuel.
    EXPECT_FALSE(game->isScheduled("speedUp"));
    EXPECT_FALSE(game->isScheduled("consumFuel"));
    // A copy, since GetPosition() returns a reference into the body and would compare equal to
    // itself later.
    const b2Vec2 frozen = game->getCarBody()->GetPosition();
    const size_t children = game->getChildrenCount();
    // The result is added as one more child between 1.4 s and 1.6 s after the crash. The audio log
    // is cleared in between, so the last call seen belongs to that moment.
    seconds(1.4);
    EXPECT_EQ(game->getCarBody()->GetPosition(), frozen);
    EXPECT_EQ(game->getChildrenCount(), children);
    m_audio->clear();
    seconds(0.2);
    EXPECT_EQ(game->getChildrenCount(), children + 1);
    ASSERT_FALSE(m_audio->calls().empty());
    EXPECT_EQ(m_audio->calls().back().what, "stop");
    // A second end (a later crash contact) changes nothing.
    touchGroundWithHead(game);
    seconds(1);
    EXPECT_EQ(m_bridge->events().size(), before + 4);
}

// A crash shows: the world shakes and comes back where it stood, sparks burst from the head, and the
// pedals fade so the upturned car is not hidden behind them; the frozen world stays frozen.
TEST_F(RunEndTest, CrashShakesTheWorldBurstsAtTheHeadAndFadesThePedals) {
    GameScene* game = begin(1, 1);
    ASSERT_NE(game, nullptr);
    seconds(1);
    MapLayer* layer = game->getMapLayer();
    touchGroundWithHead(game);
    frames(1);
    ASSERT_EQ(game->getRunEndCode(), 2);
    // Taken after the frame that ended the run, so the last move of the layer counts as rest and
    // not as shake.
    const rr::Vec2 resting = layer->getPosition();
    const b2Vec2 frozen = game->getCarBody()->GetPosition();
    frames(4);
    EXPECT_NE(layer->getPosition(), resting) << "the world shakes";
    int bursting = 0;
    for (const auto& child : layer->getChildren()) {
        for (const auto& grandchild : child->getChildren()) {
            if (auto* system = dynamic_cast<rr::ParticleSystem*>(grandchild.get())) {
                // Systems without live particles add nothing, so idle ones in the layer do not
                // disturb the count.
                bursting += system->liveCount() > 0;
            }
        }
    }
    EXPECT_EQ(bursting, 2) << "sparks and dust at the head";
    // Long enough for the shake and the fade to finish, yet still before the result overlay opens.
    seconds(1.2);
    EXPECT_EQ(layer->getPosition(), resting);
    EXPECT_EQ(widget("Panel_Menu/Button_Gas")->getOpacity(), 0);
    EXPECT_EQ(widget("Panel_Menu/Button_Brake")->getOpacity(), 0);
    EXPECT_EQ(game->getCarBody()->GetPosition(), frozen);
}

// The result overlay gets the run as a value through the screen table, read as it opens.
TEST_F(RunEndTest, TheResultOverlayIsMadeFromTheRunsOutcome) {
    storeCar(2, 3, 2, 1, 4, 900);
    GameScene* game = begin(2, 2);
    ASSERT_NE(game, nullptr);
    std::vector<RunOutcome> made;
    // The factory stores a copy of each outcome and returns an empty node in place of the overlay.
    // The size of the vector thus also shows that the overlay is made exactly once.
    ScreenTable::setResult([&made](const RunOutcome& outcome) {
        made.push_back(outcome);
        return rr::Node::create();
    });
    frames(1);
    press("Panel_Menu/Button_Gas");
    reach(game, 1234);
    touchGroundWithHead(game);
    frames(1);
    EXPECT_TRUE(made.empty()) << "the result opens after a pause";
    seconds(1.6);
    ASSERT_EQ(made.size(), 1u);
    const RunOutcome& outcome = made[0];
    EXPECT_EQ(outcome.endCode, 2);
    EXPECT_EQ(outcome.mapId, 2);
    EXPECT_EQ(outcome.carId, 2);
    EXPECT_EQ(outcome.distance, 1234);
    EXPECT_EQ(outcome.coins, DataUtil::iCurrentCoins);
    // Both bests already equal this run's distance, so the records must be updated before the
    // overlay is made.
    EXPECT_EQ(outcome.mapBest, 1234);
    EXPECT_EQ(outcome.carBest, 1234);
}

TEST_F(RunEndTest, MissingTerrainStillLetsThePlayerLeave) {
    rr::test::LogCapture log;
    GameScene* game = begin(7, 1);
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(log.contains("json file is not find [scence/scence7.json]"));
    EXPECT_EQ(log.countExact("get json data err!"), 1);
    // Map 7 shows the first background.
    EXPECT_NE(rr::findWidgetByPath(m_scene, "Image_Bg1"), nullptr);
    EXPECT_EQ(rr::findWidgetByPath(m_scene, "Image_Bg2"), nullptr);
    seconds(2);
    rr::Node* pause = widget("Panel_Menu/Button_Pause");
    ASSERT_NE(pause, nullptr);
    // Touch down and up at the same point make a tap. The pause button comes first, and the frames
    // after it let the menu button react.
    director()->getEventDispatcher()->dispatchTouchBegan(1, rr::worldCentreOf(pause));
    director()->getEventDispatcher()->dispatchTouchEnded(1, rr::worldCentreOf(pause));
    frames(2);
    rr::Node* menu = widget("Panel_Menu/Button_Menu");
    ASSERT_NE(menu, nullptr);
    director()->getEventDispatcher()->dispatchTouchBegan(1, rr::worldCentreOf(menu));
    director()->getEventDispatcher()->dispatchTouchEnded(1, rr::worldCentreOf(menu));
    frames(2);
    EXPECT_NE(director()->getRunningScene(), m_scene.get());
    // The flag is static and outlives the scene, so leaving from the pause menu has to clear it
    // for the next run.
    EXPECT_FALSE(DataUtil::bIsPaused);
}

// The label becomes part of the test name, where gtest takes only letters, digits and underscores;
// text is the raw content of the file.
struct BadTerrainCase {
    const char* label;
    const char* text;
};

class BadTerrainTest : public RunEndTest, public testing::WithParamInterface<BadTerrainCase> {};

// A damaged terrain file for map 1, found before the real one: the run starts, survives and can be left.
TEST_P(BadTerrainTest, RunSurvivesAndCanBeLeft) {
    rr::test::writeFile(m_dir.file("shadow/scence/scence1.json"), GetParam().text);
    // Paths are searched in order, so the damaged file hides the real one while everything else
    // still comes from res and physics. This must be set before begin() loads the terrain.
    rr::FileUtils::getInstance()->setSearchPaths({m_dir.path() + "shadow/", "res", "physics"});
    GameScene* game = begin(1, 1);
    ASSERT_NE(game, nullptr);
    press("Panel_Menu/Button_Gas");
    seconds(3);
    release("Panel_Menu/Button_Gas");
    // However wild the points are, the border must stay within its vertex limit; the cliff case
    // climbs 3900 over a single unit of x.
    EXPECT_LE(game->getMapLayer()->getBorderVertexCount(), kMaxHillVertices);
    rr::Node* pause = widget("Panel_Menu/Button_Pause");
    ASSERT_NE(pause, nullptr);
    director()->getEventDispatcher()->dispatchTouchBegan(1, rr::worldCentreOf(pause));
    director()->getEventDispatcher()->dispatchTouchEnded(1, rr::worldCentreOf(pause));
    frames(2);
    rr::Node* menu = widget("Panel_Menu/Button_Menu");
    ASSERT_NE(menu, nullptr);
    director()->getEventDispatcher()->dispatchTouchBegan(1, rr::worldCentreOf(menu));
    director()->getEventDispatcher()->dispatchTouchEnded(1, rr::worldCentreOf(menu));
    frames(2);
    EXPECT_NE(director()->getRunningScene(), m_scene.get());
    // FileUtils is shared by all tests, so the usual paths are put back or later runs on map 1
    // would look in the shadow directory first.
    rr::FileUtils::getInstance()->setSearchPaths({"res", "physics"});
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadTerrainTest,
    testing::Values(BadTerrainCase{"broken", "[[0, 0], [1, "},
                    BadTerrainCase{"not_an_array", "{\"points\": []}"},
                    BadTerrainCase{"one_key_point", "[[0, 0], [100, 100]]"},
                    BadTerrainCase{"x_going_back",
                                   "[[0, 0], [-600, 100], [900, 100], [300, 120], [2000, 90]]"},
                    BadTerrainCase{"cliff", "[[0, 0], [-600, 100], [700, 100], [701, 4000], [3000, -3000]]"}),
    [](const testing::TestParamInfo<BadTerrainCase>& info) { return std::string(info.param.label); });

} // namespace
