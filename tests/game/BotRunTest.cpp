/*
 * Plays whole runs through the real game scene and judges where they end. The parameterized test
 * steers by the angle of the car body and inspects the physics after every frame; the two others
 * play one setup twice and compare the results. For such a comparison the random seed and the
 * accumulator of the physics clock, both shared by the process, are set before the scene starts.
 * Results are copied out before the director and the DataUtil statics are reset for the next run.
 */
#include "GameSceneFixture.h"
#include "engine/base/Random.h"
#include "game/MapLayer.h"
#include "game/PhysicsClock.h"
#include "game/record/RunRecorder.h"

#include <box2d/box2d.h>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using game_test::GameSceneFixture;

bool finite(const b2Vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Everything the physics feeds: bodies, their sprites and the scrolled layer.
::testing::AssertionResult allFinite(GameScene* game) {
    // The world's list holds static bodies too, so the ground and the walls are checked along with
    // the car.
    for (b2Body* b = game->getWorld()->GetBodyList(); b; b = b->GetNext()) {
        if (!finite(b->GetPosition()) || !std::isfinite(b->GetAngle()) || !finite(b->GetLinearVelocity()) ||
            !std::isfinite(b->GetAngularVelocity())) {
            return ::testing::AssertionFailure() << "body at " << b->GetPosition().x << " is not finite";
        }
        // The user data is the sprite's address as an integer; 0 means a body without a sprite,
        // which is passed over.
        if (auto* sprite = reinterpret_cast<rr::Sprite*>(b->GetUserData().pointer)) {
            if (!std::isfinite(sprite->getPositionX()) || !std::isfinite(sprite->getRotation())) {
                return ::testing::AssertionFailure()
                       << "sprite of tag " << sprite->getTag() << " is not finite";
            }
        }
    }
    const rr::Vec2& layer = game->getMapLayer()->getPosition();
    if (!std::isfinite(layer.x) || !std::isfinite(layer.y)) {
        return ::testing::AssertionFailure() << "layer position is not finite";
    }
    return ::testing::AssertionSuccess();
}

struct BotCase {
    int map;
    int car;
};

// The parameter comes through WithParamInterface because GameSceneFixture is already a test
// fixture; TestWithParam would bring in a second testing::Test base.
class BotRunTest : public GameSceneFixture, public testing::WithParamInterface<BotCase> {};

// A bot that holds the gas and brakes whenever the car tips back too far drives every map with every car
// for 40 s: nothing ever becomes NaN or infinite, and the car gets somewhere.
TEST_P(BotRunTest, StaysFiniteAndMovesOn) {
    storeCar(GetParam().car, 1, 1, 1, 1);
    GameScene* game = start(GetParam().map, GetParam().car);
    ASSERT_NE(game, nullptr);
    frames(30);
    bool braking = false;
    press("Panel_Menu/Button_Gas", 1);
    // 2400 frames are the 40 s; a run that ends sooner is no failure, as long as it got far
    // enough.
    for (int frame = 0; frame < 40 * 60 && !game->isRunOver(); ++frame) {
        const float angle = game->getCarBody()->GetAngle();
        // The two limits, about 46 and 17 degrees, lie apart on purpose: at 0.5 rad the bot keeps
        // the pedal it holds instead of swapping pedals on every frame.
        if (!braking && angle > 0.8f) {
            // The held pedal is let go first, since a release switches both motors off and would
            // cancel a press made before it.
            release("Panel_Menu/Button_Gas", 1);
            press("Panel_Menu/Button_Brake", 2);
            braking = true;
        } else if (braking && angle < 0.3f) {
            release("Panel_Menu/Button_Brake", 2);
            press("Panel_Menu/Button_Gas", 1);
            braking = false;
        }
        frames(1);
        ASSERT_TRUE(allFinite(game)) << "frame " << frame;
    }
    EXPECT_GT(DataUtil::iCurrentDistance, 100);
    EXPECT_LE(game->getMapLayer()->getBorderVertexCount(), kMaxHillVertices);
}

INSTANTIATE_TEST_SUITE_P(MapsAndCars, BotRunTest,
                         testing::Values(BotCase{1, 1}, BotCase{1, 2}, BotCase{1, 3}, BotCase{2, 1},
                                         BotCase{3, 2}, BotCase{4, 3}, BotCase{5, 1}, BotCase{6, 2},
                                         BotCase{6, 3}));

// The same run with the same seed and the same accumulator ends in the same state, bit for bit.
TEST_F(GameSceneFixture, ReplayedRunIsBitForBitTheSame) {
    auto run = [this] {
        // A fraction left in the accumulator would move physics steps to other frames, and the two
        // runs would drift apart.
        rr::Random::seed(5);
        PhysicsClock::setAccumulator(0);
        GameScene* game = start(1, 1);
        frames(30);
        press("Panel_Menu/Button_Gas");
        seconds(12);
        release("Panel_Menu/Button_Gas");
        seconds(2);
        std::vector<float> state;
        // Five floats per body in list order, then fuel, coins and the layer's child count, so
        // that one comparison covers them all.
        for (b2Body* b = game->getWorld()->GetBodyList(); b; b = b->GetNext()) {
            state.insert(state.end(), {b->GetPosition().x, b->GetPosition().y, b->GetAngle(),
                                       b->GetLinearVelocity().x, b->GetLinearVelocity().y});
        }
        state.push_back(game->getFuel());
        state.push_back(static_cast<float>(DataUtil::iCurrentCoins));
        state.push_back(static_cast<float>(game->getMapLayer()->getChildrenCount()));
        director()->reset();
        director()->setRenderer(&m_renderer);
        DataUtil::resetStateForTesting();
        return state;
    };
    const std::vector<float> first = run();
    const std::vector<float> second = run();
    // Equal sizes come first, because memcmp reads the length of the first vector from both.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

// A run nobody sees is not drawn; it ends exactly as the same run drawn every frame: the recording (every
// world digest, pose and input), the distance, the coins and how it ended.
TEST_F(GameSceneFixture, AnUndrawnRunEndsAsTheSameRunDrawn) {
    struct End {
        std::vector<unsigned char> recording;
        int distance, coins, endCode;
        uint64_t drawnFrames;
    };
    auto run = [this](bool drawn) {
        director()->setDrawsFrames(drawn);
        rr::Random::seed(7);
        PhysicsClock::setAccumulator(0);
        GameScene* game = start(2, 1);
        frames(30);
        press("Panel_Menu/Button_Gas");
        for (int frame = 0; frame < 90 * 60 && !game->isRunOver(); ++frame) {
            frames(1);
        }
        // Braces evaluate from left to right and everything is copied here, while the scene and
        // its recorder still exist.
        End end{game->getRunRecorder()->snapshot().encode(), DataUtil::iCurrentDistance,
                DataUtil::iCurrentCoins, game->getRunEndCode(), director()->getDrawnFrames()};
        director()->reset();
        director()->setRenderer(&m_renderer);
        DataUtil::resetStateForTesting();
        return end;
    };
    const End drawn = run(true);
    const End undrawn = run(false);
    // Without this, two undrawn runs would agree and prove nothing.
    EXPECT_GT(drawn.drawnFrames, 100u);
    EXPECT_EQ(undrawn.drawnFrames, 0u);
    // Code 0 is a run still going, so this tells a real end from the 5400-frame limit.
    EXPECT_NE(drawn.endCode, 0) << "the run ends within the time";
    EXPECT_EQ(undrawn.endCode, drawn.endCode);
    EXPECT_EQ(undrawn.distance, drawn.distance);
    EXPECT_EQ(undrawn.coins, drawn.coins);
    EXPECT_TRUE(undrawn.recording == drawn.recording) << "the recordings differ";
}

} // namespace
