/*
 * Drives the game scene by its pedals, by moving its bodies and by feeding its contact list, and
 * compares motors, fuel, pick-ups, HUD texts, sounds and end codes with worked-out figures. Most
 * tests take their scene from settled(), act on it, then advance it by frames, because the scene's
 * results show only once it has been updated. Part of the outcome is read from the scene and part
 * from the DataUtil statics. The end codes seen here are 1 for an empty tank, 2 for the driver's
 * head hitting something static and 3 for the end of the map.
 */
#include "AllocCount.h"
#include "GameSceneFixture.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "game/ContactListener.h"
#include "game/MapLayer.h"
#include "game/PhysicsClock.h"

#include <box2d/box2d.h>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using game_test::GameSceneFixture;
using Type = rr::ui::Widget::TouchEventType;

// Gives null for a body whose user data is 0. Callers have to test for it, as bodies without a
// sprite exist; CrashTest finds the front weight by that very trait.
rr::Sprite* spriteOf(b2Body* body) {
    return reinterpret_cast<rr::Sprite*>(body->GetUserData().pointer);
}

// Moves every part of the car by the same offset (metres), at rest, so the joints stay relaxed.
void moveCar(GameScene* game, float dx, float dy) {
    for (b2Body* b = game->getWorld()->GetBodyList(); b; b = b->GetNext()) {
        // The ground and the walls are static and stay where they are; moving them along would
        // leave the car at the same spot of the road.
        if (b->GetType() == b2_dynamicBody) {
            b->SetTransform(b->GetPosition() + b2Vec2(dx, dy), b->GetAngle());
            b->SetLinearVelocity(b2Vec2_zero);
            b->SetAngularVelocity(0);
        }
    }
}

// The target is the place of the car's main body in metres; the other parts keep their distances
// to it, so the wheels end up elsewhere than (x, y).
void moveCarTo(GameScene* game, float x, float y) {
    const b2Vec2 p = game->getCarBody()->GetPosition();
    moveCar(game, x - p.x, y - p.y);
}

// Returns the first body whose sprite has the tag, or null, so callers assert on the result before
// using it.
b2Body* bodyWithTag(GameScene* game, int tag) {
    for (b2Body* b = game->getWorld()->GetBodyList(); b; b = b->GetNext()) {
        if (spriteOf(b) && spriteOf(b)->getTag() == tag) {
            return b;
        }
    }
    return nullptr;
}

// A path that leads nowhere and a widget that is no Text both give "<missing>", which makes a
// comparison fail with a readable message instead of following a null pointer.
std::string textOf(const std::string& path) {
    auto* text = dynamic_cast<rr::ui::Text*>(
        rr::findWidgetByPath(rr::Director::getInstance()->getRunningScene(), path));
    return text ? text->getString() : "<missing>";
}

struct ClockCase {
    double before;
    double dt;
    int steps;
    double after;
};

class PhysicsClockTest : public testing::TestWithParam<ClockCase> {};

TEST_P(PhysicsClockTest, FixedStepsWithCarryAndBacklogDrop) {
    const ClockCase& c = GetParam();
    // A local copy, because takeFrameSteps writes the time left over back into its first argument.
    double accumulator = c.before;
    EXPECT_EQ(PhysicsClock::takeFrameSteps(accumulator, c.dt).count, c.steps);
    EXPECT_NEAR(accumulator, c.after, 1e-9);
}

// The clock counts exact sixtieths of a second of game time.
const double kStep = PhysicsClock::kStepSeconds;

// In steps of 1/60 s, 0.040 holds two and leaves 6.7 ms. 0.02 + 0.0625 is 4.95 steps, so four are
// taken and about 15.8 ms stay. 0.03 + 0.06 is 5.4 steps, and there, as with 0.100, one step is
// taken and the whole rest is dropped. A frame 1e-7 s short still counts as a step and leaves the
// accumulator slightly negative.
INSTANTIATE_TEST_SUITE_P(Frames, PhysicsClockTest,
                         testing::Values(ClockCase{0, 0.040f, 2, 0.040f - 2 * kStep}, // keeps about 6.7 ms
                                         ClockCase{0, 0.100f, 1, 0.0},                // backlog dropped
                                         ClockCase{0, 0.010f, 0, 0.010f},
                                         ClockCase{0.010f, 0.010f, 1, 0.020f - kStep},    // carried over
                                         ClockCase{0, static_cast<float>(kStep), 1, 0.0}, // rounded up
                                         ClockCase{0, kStep - 1e-7, 1, -1e-7}, // a rounding error short
                                         ClockCase{0.02, 0.0625f, 4,
                                                   0.02 + 0.0625f - 4 * kStep}, // 5 steps fit
                                         ClockCase{0.03, 0.06f, 1, 0.0}));

class DrivingTest : public GameSceneFixture {
protected:
    // The accumulator outlives a scene, so a fraction left by an earlier test would shift the
    // steps of this one; it is cleared after the base class has done its own set-up.
    void SetUp() override {
        GameSceneFixture::SetUp();
        PhysicsClock::setAccumulator(0);
    }
    // Gives the car one second to come to rest on the road before a test measures anything. A
    // failed start is handed on as null, which each test asserts against.
    GameScene* settled(int map = 1, int car = 1) {
        GameScene* game = start(map, car);
        if (game) {
            seconds(1);
        }
        return game;
    }
};

TEST_F(DrivingTest, UpdateStepsThroughTheSharedClock) {
    GameScene* game = settled();
    ASSERT_NE(game, nullptr);
    // The second of settling may leave a rounding remainder, and the sums below count from exactly
    // 0.
    PhysicsClock::setAccumulator(0);
    director()->mainLoop(0.040);
    EXPECT_NEAR(PhysicsClock::accumulator(), 0.040f - 2 * kStep, 1e-7);
    // 6.7 ms carried over and 100 ms make 6.4 steps, so the backlog is dropped. The accumulator is
    // then set to 0 rather than reduced to it, which is why this comparison is exact.
    director()->mainLoop(0.100);
    EXPECT_EQ(PhysicsClock::accumulator(), 0.0);
}

TEST_F(DrivingTest, GasPressRampsTheMotorsEveryFifthOfASecond) {
    GameScene* game = settled();
    ASSERT_NE(game, nullptr);
    press("Panel_Menu/Button_Gas");
    EXPECT_TRUE(game->getRearWheelJoint()->IsMotorEnabled());
    // The press itself takes the first step of the ramp, without waiting for a tick. Negative
    // speeds drive forward; on car 1 the front wheel gets the full speed and the rear wheel half
    // of it.
    EXPECT_FLOAT_EQ(game->getMotorSpeed(), -5.5f);
    EXPECT_FLOAT_EQ(game->getRearWheelJoint()->GetMotorSpeed(), -2.75f);
    EXPECT_FLOAT_EQ(game->getFrontWheelJoint()->GetMotorSpeed(), -5.5f);
    // A tick comes every 0.2 s, which is 12 frames. 13 frames reach the second step and 25 the
    // third, with one frame to spare for rounding.
    frames(13);
    EXPECT_FLOAT_EQ(game->getMotorSpeed(), -11.0f);
    frames(12);
    EXPECT_FLOAT_EQ(game->getMotorSpeed(), -16.5f);
    // A finger sliding on the pedal changes nothing.
    director()->getEventDispatcher()->dispatchTouchMoved(
        1, rr::worldCentreOf(widget("Panel_Menu/Button_Gas")) + rr::Vec2(3, 3));
    EXPECT_FLOAT_EQ(game->getMotorSpeed(), -16.5f);
    // The release has to undo all of it: motors off, command back to 0 and the ramp unscheduled,
    // or a later tick would go on adding speed.
    release("Panel_Menu/Button_Gas");
    EXPECT_FALSE(game->getRearWheelJoint()->IsMotorEnabled());
    EXPECT_FALSE(game->getFrontWheelJoint()->IsMotorEnabled());
    EXPECT_EQ(game->getMotorSpeed(), 0.0f);
    EXPECT_FALSE(game->isScheduled("speedUp"));
}

TEST_F(DrivingTest, BrakeWhileGasIsHeld) {
    GameScene* game = settled();
    ASSERT_NE(game, nullptr);
    // The two pedals are held by separate pointer ids; with the same id the second press would not
    // be a second finger.
    press("Panel_Menu/Button_Gas", 1);
    frames(13);
    press("Panel_Menu/Button_Brake", 2);
    // The brake's press resets the command and starts the backward ramp from 0.
    EXPECT_FLOAT_EQ(game->getMotorSpeed(), 5.5f);
    // Backward the split is reversed: the rear wheel gets the full speed and the front wheel half.
    EXPECT_FLOAT_EQ(game->getRearWheelJoint()->GetMotorSpeed(), 5.5f);
    EXPECT_FLOAT_EQ(game->getFrontWheelJoint()->GetMotorSpeed(), 2.75f);
    EXPECT_TRUE(game->isScheduled("speedUp"));
    EXPECT_TRUE(game->isScheduled("speedDown"));
    release("Panel_Menu/Button_Brake", 2);
    // Both motors are off although the gas pedal's ramp keeps running.
    EXPECT_FALSE(game->getRearWheelJoint()->IsMotorEnabled());
    EXPECT_FALSE(game->getFrontWheelJoint()->IsMotorEnabled());
    EXPECT_TRUE(game->isScheduled("speedUp"));
}

TEST_F(DrivingTest, CarThreeRearWheelGetsFiveEighths) {
    GameScene* game = settled(1, 3);
    ASSERT_NE(game, nullptr);
    press("Panel_Menu/Button_Gas");
    // The divisor is 1.6 where car 1 has 2, so the rear wheel turns at 3.4375 instead of 2.75.
    EXPECT_FLOAT_EQ(game->getRearWheelJoint()->GetMotorSpeed(), -5.5f / 1.6f);
    EXPECT_FLOAT_EQ(game->getFrontWheelJoint()->GetMotorSpeed(), -5.5f);
}

TEST_F(DrivingTest, FirstPressStartsFuelAndEngineSoundOnce) {
    GameScene* game = settled();
    ASSERT_NE(game, nullptr);
    // A second of standing must not start the run: until a pedal is touched no fuel is used.
    EXPECT_FALSE(DataUtil::bIsGameStart);
    EXPECT_FALSE(game->isScheduled("consumFuel"));
    press("Panel_Menu/Button_Gas");
    release("Panel_Menu/Button_Gas");
    EXPECT_TRUE(DataUtil::bIsGameStart);
    EXPECT_TRUE(game->isScheduled("consumFuel"));
    EXPECT_TRUE(game->isScheduled("playEnginSound"));
    // The engine is one loop from the first press on, never a one-shot effect; the tick keeps it going.
    auto loopStarts = [this] {
        // The starts are counted because the state alone would not tell: a loop begun again on
        // each press would be Playing too.
        return std::count_if(m_audio->calls().begin(), m_audio->calls().end(),
                             [](const rr::RecordingAudio::Call& c) { return c.what == "loop"; });
    };
    EXPECT_EQ(m_audio->loopState(), rr::RecordingAudio::MusicState::Playing);
    EXPECT_EQ(m_audio->loopPath(), "sound/engine.mp3");
    EXPECT_EQ(loopStarts(), 1);
    press("Panel_Menu/Button_Brake");
    release("Panel_Menu/Button_Brake");
    EXPECT_EQ(loopStarts(), 1);
    seconds(4.9);
    EXPECT_EQ(loopStarts(), 1);
    EXPECT_EQ(m_audio->loopState(), rr::RecordingAudio::MusicState::Playing);
    EXPECT_EQ(m_audio->effectCount("sound/engine.mp3"), 0);
    EXPECT_EQ(m_audio->musicState(), rr::RecordingAudio::MusicState::Stopped);
}

TEST_F(DrivingTest, EndOfMapCreepsOnAtTenRadiansPerSecond) {
    GameScene* game = settled();
    ASSERT_NE(game, nullptr);
    // x = 1541 is distance 1533, near the end but short of the 1555 that finishes the run. No
    // frame passes before speedUp is called, so the car is still exactly there.
    moveCarTo(game, 1541, 6);
    game->speedUp(0);
    // A plain ramp step from rest would give -5.5; here the command goes straight to -10, with the
    // usual half for the rear wheel.
    EXPECT_EQ(game->getMotorSpeed(), -10.0f);
    EXPECT_EQ(game->getRearWheelJoint()->GetMotorSpeed(), -5.0f);
}

TEST_F(DrivingTest, FuelTicksWarnAt59AndEndAt65ForTankOne) {
    // The figures below hold for this tank only, so the car's record is written before the scene
    // starts.
    storeCar(1, 1, 1, 1, 1);
    GameScene* game = settled();
    ASSERT_NE(game, nullptr);
    // One tap starts the run; the car then stands, so it picks up no canister.
    press("Panel_Menu/Button_Gas");
    release("Panel_Menu/Button_Gas");
    auto* bar = dynamic_cast<rr::ui::LoadingBar*>(widget("Panel_Menu/LoadingBar_Fuel"));
    ASSERT_NE(bar, nullptr);
    // A tick every 0.7 s takes 1.55 from a tank of 100. 58 ticks leave 10.1 and the 59th leaves
    // 8.55, the first value below 10; 64 ticks leave 0.8 and the 65th empties the tank.
    seconds(0.71);
    EXPECT_FLOAT_EQ(game->getFuel(), 98.45f);
    EXPECT_FLOAT_EQ(bar->getPercent(), 98.45f);
    EXPECT_TRUE(DataUtil::bIsInGame);
    // Each wait is the wanted time less the time already run, so the checks fall at 41.2, 41.4,
    // 45.4 and 45.6 s: just before and just after the 59th and the 65th tick.
    seconds(41.2 - 0.71);
    EXPECT_FALSE(game->isFuelWarning());
    EXPECT_EQ(m_audio->effectCount("sound/warning.mp3"), 0);
    seconds(0.2); // the 59th tick at 41.3 s
    EXPECT_TRUE(game->isFuelWarning());
    EXPECT_NEAR(game->getFuel(), 8.55f, 1e-4);
    EXPECT_TRUE(hudWidget(game, "Sprite_FuelWarning")->isVisible());
    EXPECT_EQ(m_audio->effectCount("sound/warning.mp3"), 1);
    seconds(45.4 - 41.4);
    EXPECT_FALSE(game->isRunOver());
    EXPECT_EQ(m_audio->effectCount("sound/warning.mp3"), 1); // no repeat below 10
    seconds(0.2);                                            // the 65th tick at 45.5 s
    EXPECT_TRUE(game->isRunOver());
    EXPECT_EQ(game->getRunEndCode(), 1);
    EXPECT_FALSE(game->isScheduled("consumFuel"));
}

// The wheels' dust, the exhaust and a coin's sparkles are drawn behind the car and its driver (they were
// drawn over both, specks over the driver's face).
TEST_F(DrivingTest, EffectsAreDrawnBehindTheCarAndItsDriver) {
    GameScene* game = settled();
    ASSERT_NE(game, nullptr);
    MapLayer* layer = game->getMapLayer();
    press("Panel_Menu/Button_Gas");
    seconds(1);
    // List 0 holds coins. The two frames after it let the car take the coin and its sparkles come
    // alive while the gas keeps the dust and exhaust going.
    game_test::layPickUpAtCar(game, 0);
    frames(2);
    int carPartZ = std::numeric_limits<int>::max(), liveSystems = 0;
    for (const auto& child : layer->getChildren()) {
        if (dynamic_cast<rr::Sprite*>(child.get()) && child->getTag() != rr::Node::kInvalidTag) {
            carPartZ = std::min(carPartZ, child->getLocalZOrder()); // the tagged car parts and driver
        }
    }
    for (const auto& child : layer->getChildren()) {
        // Systems without a live particle draw nothing and are left out; the count below shows
        // that the comparison was really made.
        if (auto* system = dynamic_cast<rr::ParticleSystem*>(child.get());
            system && system->liveCount() > 0) {
            ++liveSystems;
            EXPECT_LT(system->getLocalZOrder(), carPartZ);
        }
    }
    EXPECT_EQ(liveSystems, 2) << "dust and exhaust, and the coin's sparkles";
    release("Panel_Menu/Button_Gas");
}

TEST_F(DrivingTest, CanisterRefillsWhenItsAnimationEndsAndNotWhenEmpty) {
    GameScene* game = settled();
    ASSERT_NE(game, nullptr);
    MapLayer* layer = game->getMapLayer();
    press("Panel_Menu/Button_Gas");
    release("Panel_Menu/Button_Gas");
    seconds(7.1); // ten ticks
    const float fuel = game->getFuel();
    const size_t children = layer->getChildrenCount();
    game_test::layPickUpAtCar(game, kCanisterList);
    // One frame is enough to take the canister: it leaves the list of the layer and that of the
    // terrain together and the sound plays, but the fuel waits for the animation.
    frames(1);
    EXPECT_TRUE(layer->getGasArray().empty());
    EXPECT_TRUE(game->getRun()->terrain().pickUps(kCanisterList).empty());
    EXPECT_EQ(m_audio->effectCount("sound/pick_fuel.mp3"), 1);
    EXPECT_EQ(game->getFuel(), fuel);
    EXPECT_EQ(layer->getChildrenCount(), children + 1) << "the canister shows its taking";
    // Long enough for the animation, yet over before the next fuel tick at 7.7 s, so the tank
    // still reads exactly 100.
    seconds(0.55);
    EXPECT_EQ(game->getFuel(), 100.0f);
    EXPECT_EQ(layer->getChildrenCount(), children) << "and leaves";

    // With the tank at or below 0 a canister is not taken.
    game->unschedule("consumFuel");
    // The tank is emptied by direct calls with no frame in between; with the schedule removed,
    // nothing else touches the fuel meanwhile.
    while (game->getFuel() > 0) {
        game->consumFuel(0);
    }
    game_test::layPickUpAtCar(game, kCanisterList);
    frames(2);
    EXPECT_EQ(layer->getGasArray().size(), 1u);
    EXPECT_EQ(game->getRun()->terrain().pickUps(kCanisterList).size(), 1u);
}

TEST_F(DrivingTest, CoinIsCreditedWhenItsSparkleEnds) {
    GameScene* game = settled();
    ASSERT_NE(game, nullptr);
    MapLayer* layer = game->getMapLayer();
    // Only this coin is on the road.
    game_test::clearCoins(game);
    const int before = DataUtil::iCurrentCoins;
    const size_t children = layer->getChildrenCount();
    // Lists count from 0, so 3 is the fourth kind of coin, the one in getCoin4Array, worth 500.
    game_test::layPickUpAtCar(game, 3);
    frames(1);
    EXPECT_TRUE(layer->getCoin4Array().empty());
    EXPECT_TRUE(game->getRun()->terrain().pickUps(3).empty());
    ASSERT_EQ(layer->getChildrenCount(), children + 1);
    EXPECT_EQ(layer->getChildren().back()->getScale(), 2.0f) << "the coin sparkles at twice its size";
    // The coin is already gone from the road and its sound has played, but the money is added only
    // when the sparkle is over.
    EXPECT_EQ(DataUtil::iCurrentCoins, before);
    EXPECT_EQ(m_audio->effectCount("sound/coin.mp3"), 1);
    seconds(1.5);
    EXPECT_EQ(DataUtil::iCurrentCoins, before + 500);
    EXPECT_EQ(layer->getChildrenCount(), children);
    EXPECT_EQ(textOf("Panel_Menu/Text_GameCoin"), std::to_string(before + 500));
}

struct DistanceCase {
    float x;
    int distance;
};

class DistanceTest : public DrivingTest, public testing::WithParamInterface<DistanceCase> {};

TEST_P(DistanceTest, FromTheCarBodyX) {
    GameScene* game = settled();
    ASSERT_NE(game, nullptr);
    moveCarTo(game, GetParam().x, 8);
    frames(1);
    EXPECT_EQ(DataUtil::iCurrentDistance, GetParam().distance);
}

// The distance is the whole metres past x = 8: 9.5 gives 1 and 108.5 gives 100. Places behind the
// start, such as 3.0, give 0 and not a negative number. Halves keep a small shift during the one
// frame from crossing to the next metre.
INSTANTIATE_TEST_SUITE_P(Positions, DistanceTest,
                         testing::Values(DistanceCase{7.9f, 0}, DistanceCase{8.5f, 0}, DistanceCase{9.5f, 1},
                                         DistanceCase{108.5f, 100}, DistanceCase{3.0f, 0}));

TEST_F(DrivingTest, HudShowsDistanceTargetAndBest) {
    // Stored before the start, because the HUD shows the best from its first text on.
    storeMapBest(1, 120);
    GameScene* game = settled();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(textOf("Panel_Menu/Text_Distance"), "0 m/500 m");
    EXPECT_EQ(textOf("Panel_Menu/Text_Best"), "Best: 120 m");
    // 100.5 - 8 is 92 whole metres, below the stored 120, so the best stays; 328.5 further down
    // gives 320 and replaces it.
    moveCarTo(game, 100.5f, 8);
    frames(1);
    EXPECT_EQ(textOf("Panel_Menu/Text_Distance"), "92 m/500 m");
    EXPECT_EQ(textOf("Panel_Menu/Text_Best"), "Best: 120 m");
    moveCarTo(game, 328.5f, 8);
    frames(1);
    EXPECT_EQ(textOf("Panel_Menu/Text_Distance"), "320 m/500 m");
    // In the frame that beats it the best shown is already this frame's distance, not a metre behind.
    EXPECT_EQ(textOf("Panel_Menu/Text_Best"), "Best: 320 m");
    EXPECT_EQ(DataUtil::iCurrentMapBest, 320);
    EXPECT_EQ(DataUtil::iCurrentCarBest, 320);
}

struct ContactCase {
    const char* label;
    int other; // 0 ground, 1 wall, 2 car body, 3 wheel, 4 front weight
    bool ends;
};

class CrashTest : public DrivingTest, public testing::WithParamInterface<ContactCase> {};

TEST_P(CrashTest, OnlyStaticBodiesEndTheRunOnce) {
    GameScene* game = settled();
    ASSERT_NE(game, nullptr);
    b2Body* head = bodyWithTag(game, kTagDriverHead);
    ASSERT_NE(head, nullptr);
    b2Fixture* other = nullptr;
    // Visits every body and keeps the match found last. The ground is known by identity, a wall as
    // a static body other than the ground, and the front weight as a moving body without a sprite.
    for (b2Body* b = game->getWorld()->GetBodyList(); b; b = b->GetNext()) {
        const bool isGround = b == game->getMapLayer()->getGroundBody();
        const bool isStatic = b->GetType() == b2_staticBody;
        switch (GetParam().other) {
        case 0:
            other = isGround ? b->GetFixtureList() : other;
            break;
        case 1:
            other = isStatic && !isGround ? b->GetFixtureList() : other;
            break;
        case 2:
            other = b == game->getCarBody() ? b->GetFixtureList() : other;
            break;
        case 3:
            other = spriteOf(b) && spriteOf(b)->getTag() == kTagRearWheel ? b->GetFixtureList() : other;
            break;
        default:
            other = !isStatic && !spriteOf(b) ? b->GetFixtureList() : other;
        }
    }
    ASSERT_NE(other, nullptr);
    // Contacts are put straight into the listener's list, which the next frame goes through, so no
    // real collision has to be staged.
    auto& contacts = game->getContactListener()->m_vecContacts;
    // Twice, in both orders: the run still ends only once.
    contacts.push_back({head->GetFixtureList(), other});
    contacts.push_back({other, head->GetFixtureList()});
    frames(1);
    EXPECT_EQ(game->isRunOver(), GetParam().ends);
    // 0 stands for a run that goes on: the head touching a part of its own car must not end it.
    EXPECT_EQ(game->getRunEndCode(), GetParam().ends ? 2 : 0);
    EXPECT_EQ(m_audio->effectCount("sound/crack.mp3"), GetParam().ends ? 1 : 0);
    // Removed by hand, since Box2D reports no end for a contact that never began.
    contacts.clear();
}

INSTANTIATE_TEST_SUITE_P(Contacts, CrashTest,
                         testing::Values(ContactCase{"ground", 0, true}, ContactCase{"wall", 1, true},
                                         ContactCase{"car_body", 2, false}, ContactCase{"wheel", 3, false},
                                         ContactCase{"front_weight", 4, false}),
                         [](const testing::TestParamInfo<ContactCase>& info) {
                             // The label becomes part of the test's name, where GoogleTest takes
                             // only letters, digits and underscores; hence "car_body".
                             return std::string(info.param.label);
                         });

TEST_F(DrivingTest, CarOnItsRoofEndsTheRunByTheHead) {
    GameScene* game = settled();
    ASSERT_NE(game, nullptr);
    // Turn the whole car over about its body's position and drop it.
    const b2Vec2 pivot = game->getCarBody()->GetPosition() + b2Vec2(0, 3);
    for (b2Body* b = game->getWorld()->GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() == b2_dynamicBody) {
            const b2Vec2 d = b->GetPosition() - pivot;
            // Negating the offset and adding half a turn is one rigid rotation about the pivot, so
            // the joints stay relaxed. The pivot is 3 m above the car body, which therefore lands
            // 6 m higher than it stood, upside down, and falls from there.
            b->SetTransform(pivot + b2Vec2(-d.x, -d.y), b->GetAngle() + b2_pi);
        }
    }
    seconds(3);
    EXPECT_TRUE(game->isRunOver());
    EXPECT_EQ(game->getRunEndCode(), 2);
    EXPECT_EQ(m_audio->effectCount("sound/crack.mp3"), 1);
}

TEST_F(DrivingTest, EndOfMapOne) {
    GameScene* game = settled();
    ASSERT_NE(game, nullptr);
    // One metre short of the end the run must still go on, so the two positions together fix the
    // limit at 1555.
    moveCarTo(game, 1562.5f, 5); // distance 1554
    frames(1);
    EXPECT_FALSE(game->isRunOver());
    moveCarTo(game, 1563.5f, 5); // distance 1555
    frames(1);
    EXPECT_TRUE(game->isRunOver());
    EXPECT_EQ(game->getRunEndCode(), 3);
}

TEST_F(DrivingTest, PauseFreezesTheRun) {
    GameScene* game = settled();
    ASSERT_NE(game, nullptr);
    press("Panel_Menu/Button_Gas");
    frames(30);
    release("Panel_Menu/Button_Gas");
    const b2Vec2 before = game->getCarBody()->GetPosition();
    const float fuel = game->getFuel();
    rr::Node* pause = widget("Panel_Menu/Button_Pause");
    ASSERT_NE(pause, nullptr);
    director()->getEventDispatcher()->dispatchTouchBegan(3, rr::worldCentreOf(pause));
    director()->getEventDispatcher()->dispatchTouchEnded(3, rr::worldCentreOf(pause));
    EXPECT_TRUE(DataUtil::bIsPaused);
    EXPECT_EQ(m_audio->effectCount("sound/button.mp3"), 1);
    EXPECT_EQ(m_audio->calls().back().what, "stop");
    EXPECT_EQ(game->getChildrenCount(), 2u); // layout root and the pause overlay
    seconds(2);
    // Compared exactly: the car was still rolling when paused, so a single physics step would show
    // in its position and a single tick in its fuel.
    EXPECT_EQ(game->getCarBody()->GetPosition(), before);
    EXPECT_EQ(game->getFuel(), fuel);
    // Clearing the flag alone sets the run going again; the overlay is not involved.
    DataUtil::bIsPaused = false;
    seconds(1);
    EXPECT_NE(game->getCarBody()->GetPosition(), before);
}

TEST_F(DrivingTest, HoldingGasOnMapOneClimbsTheFirstHills) {
    storeCar(1, 1, 1, 1, 1);
    GameScene* game = settled();
    ASSERT_NE(game, nullptr);
    press("Panel_Menu/Button_Gas");
    float highest = 0;
    for (int i = 0; i < 20 * 60 && !game->isRunOver(); ++i) {
        frames(1);
        const b2Vec2 p = game->getCarBody()->GetPosition();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        highest = std::max(highest, p.y);
    }
    // Twenty seconds of gas take the car well past the first crests (the start is at y = 100 px).
    EXPECT_GT(game->getCarBody()->GetPosition().x, 150.0f);
    // 32 pixels make a metre: 230 px are about 7.2 m, against the 3.1 m of the start.
    EXPECT_GT(highest * 32, 230.0f);
    EXPECT_FALSE(game->isRunOver());
}

TEST_F(DrivingTest, ReleasedCarRollsAndTheBrakeReverses) {
    GameScene* game = settled();
    ASSERT_NE(game, nullptr);
    press("Panel_Menu/Button_Gas");
    seconds(4);
    release("Panel_Menu/Button_Gas");
    const float speed = game->getCarBody()->GetLinearVelocity().x;
    // The bounds below are relative to this speed and say nothing if the car hardly moved, so the
    // test stops here in that case.
    ASSERT_GT(speed, 5.0f);
    seconds(0.5);
    // Motors off: the car rolls on, slowed only a little by damping and the road.
    EXPECT_GT(game->getCarBody()->GetLinearVelocity().x, 0.5f * speed);
    press("Panel_Menu/Button_Brake");
    // Keeps the lowest speed of any frame, so the car counts as having backed up even if it rolls
    // forward again or the run ends.
    float slowest = speed;
    for (int i = 0; i < 8 * 60 && !game->isRunOver(); ++i) {
        frames(1);
        slowest = std::min(slowest, game->getCarBody()->GetLinearVelocity().x);
    }
    EXPECT_LT(slowest, -1.0f); // stopped and backing up
}

} // namespace

// Every heap allocation of the process, malloc-level: driving on, with coins and canisters taken, task
// targets reached, terrain rebuilt and the HUD's numbers changing, allocates nothing once the run is under
// way (the first sounds heard and the physics' own buffers settled in the first 20 s).
TEST_F(DrivingTest, SteadyDrivingAllocatesNothing) {
    storeCar(1, 1, 1, 1, 1);
    GameScene* game = settled();
    ASSERT_NE(game, nullptr);
    press("Panel_Menu/Button_Gas");
    seconds(20);
    const int coins = DataUtil::iCurrentCoins, distance = DataUtil::iCurrentDistance;
    const int rebuilds = game->getMapLayer()->getRebuildCount(), task = game->getTaskIndex();
    // The starting values are plain integers read beforehand; the total is compared as a
    // difference, because it may already hold counts from earlier.
    const long before = alloc_count_read().all;
    alloc_count_enable(1);
    seconds(20);
    // Counting stops before the first check, so that memory GoogleTest takes for its own work
    // stays out of the result.
    alloc_count_enable(0);
    EXPECT_EQ(alloc_count_read().all - before, 0);
    // What the frames went through.
    ASSERT_FALSE(game->isRunOver());
    // Zero allocations mean something only if the costly events took place in those 20 s: coins
    // taken, terrain rebuilt and a task target passed.
    EXPECT_GT(DataUtil::iCurrentCoins, coins);
    EXPECT_GT(DataUtil::iCurrentDistance, distance + 100);
    EXPECT_GT(game->getMapLayer()->getRebuildCount(), rebuilds);
    EXPECT_GT(game->getTaskIndex(), task);
}
