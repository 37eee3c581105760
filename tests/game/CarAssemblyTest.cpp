/*
 * Starts the game scene with a stored car record and checks the car it assembles: bodies, wheel
 * motors, springs, welds, sprites and upgrade levels. findParts first sorts the world's bodies
 * into named parts, on which the tests build. Positions are sprite pixels divided by 32. Spring
 * stiffness and damping are worked out again from masses, inertias and frequencies and compared
 * with what the joints hold. The record must be stored before the scene starts, as the levels come
 * from it.
 */
#include "GameSceneFixture.h"
#include "game/ContactListener.h"
#include "game/JointSprings.h"
#include "game/MapLayer.h"

#include <box2d/box2d.h>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {

using game_test::GameSceneFixture;

// The bodies belong to the game's world and are valid only as long as it is. A part that was not
// found stays null.
struct CarParts {
    b2Body* car = nullptr;
    b2Body* frontWeight = nullptr;
    b2Body* rearWheel = nullptr;
    b2Body* frontWheel = nullptr;
    b2Body* driverBody = nullptr;
    b2Body* head = nullptr;
};

rr::Sprite* spriteOf(b2Body* body) {
    return reinterpret_cast<rr::Sprite*>(body->GetUserData().pointer);
}

// Sorts by elimination: bodies that are not dynamic and the chassis are skipped, one without a
// sprite is the front weight, tags name the wheels and the head, and what remains is the driver's
// body. Another dynamic body with an untagged sprite would be taken for the driver, so extend this
// when the car gains a part.
CarParts findParts(GameScene* game) {
    CarParts parts;
    parts.car = game->getCarBody();
    for (b2Body* b = game->getWorld()->GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() != b2_dynamicBody || b == parts.car) {
            continue;
        }
        rr::Sprite* sprite = spriteOf(b);
        // Has to come first, since the branches below read the sprite's tag.
        if (!sprite) {
            parts.frontWeight = b;
        } else if (sprite->getTag() == kTagRearWheel) {
            parts.rearWheel = b;
        } else if (sprite->getTag() == kTagFrontWheel) {
            parts.frontWheel = b;
        } else if (sprite->getTag() == kTagDriverHead) {
            parts.head = b;
        } else {
            parts.driverBody = b;
        }
    }
    return parts;
}

class CarAssemblyTest : public GameSceneFixture {};

TEST_F(CarAssemblyTest, CarOneAtLevelOne) {
    storeCar(1, 1, 1, 1, 1);
    GameScene* game = start(1, 1);
    ASSERT_NE(game, nullptr);
    CarParts parts = findParts(game);
    ASSERT_TRUE(parts.frontWeight && parts.rearWheel && parts.frontWheel && parts.driverBody && parts.head);

    // Whole numbers of this size are exact in a float, so plain equality is enough.
    EXPECT_EQ(game->getRearWheelJoint()->GetMaxMotorTorque(), 168.0f);
    EXPECT_EQ(game->getFrontWheelJoint()->GetMaxMotorTorque(), 208.0f);
    EXPECT_FALSE(game->getRearWheelJoint()->IsMotorEnabled());
    EXPECT_EQ(game->getRearWheelJoint()->GetBodyA(), parts.car);
    EXPECT_EQ(game->getRearWheelJoint()->GetBodyB(), parts.rearWheel);

    const b2Fixture* weight = parts.frontWeight->GetFixtureList();
    EXPECT_FLOAT_EQ(weight->GetDensity(), 4.5f);
    EXPECT_FLOAT_EQ(weight->GetShape()->m_radius, 0.3f);
    EXPECT_FLOAT_EQ(parts.frontWeight->GetPosition().x, 415.0f / 32);
    EXPECT_FLOAT_EQ(parts.frontWeight->GetPosition().y, 230.0f / 32);

    for (b2Body* wheel : {parts.rearWheel, parts.frontWheel}) {
        const b2Fixture* f = wheel->GetFixtureList();
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.73f);
        EXPECT_FLOAT_EQ(f->GetRestitution(), 0.98f);
        // Half the width of the 56-pixel wheel frame.
        EXPECT_FLOAT_EQ(f->GetShape()->m_radius, 56.0f / 32 * 0.5f);
        EXPECT_FLOAT_EQ(wheel->GetLinearDamping(), 0.3f);
    }
    EXPECT_FLOAT_EQ(parts.rearWheel->GetFixtureList()->GetDensity(), 2.55f);
    EXPECT_FLOAT_EQ(parts.frontWheel->GetFixtureList()->GetDensity(), 2.56f);
    // 200 pixels / 32; the suspension test below starts from the same 200.
    EXPECT_FLOAT_EQ(parts.car->GetPosition().x, 6.25f);
    EXPECT_FLOAT_EQ(parts.car->GetLinearDamping(), 0.3f);
    EXPECT_FLOAT_EQ(parts.head->GetLinearDamping(), 0.0f);
    EXPECT_EQ(spriteOf(parts.car), game->getCarSprite());

    // Draw order on the terrain layer.
    EXPECT_EQ(game->getCarSprite()->getLocalZOrder(), -1);
    EXPECT_EQ(spriteOf(parts.rearWheel)->getLocalZOrder(), -1);
    EXPECT_EQ(spriteOf(parts.driverBody)->getLocalZOrder(), -2);
    EXPECT_EQ(spriteOf(parts.head)->getLocalZOrder(), -3);
    EXPECT_EQ(game->getCarSprite()->getParent(), game->getMapLayer());
}

// The springs, worked out by hand from the bodies' masses as the earlier solver did it.
TEST_F(CarAssemblyTest, CarOneSpringsMatchAHandComputation) {
    storeCar(1, 1, 1, 1, 1);
    GameScene* game = start(1, 1);
    ASSERT_NE(game, nullptr);
    CarParts parts = findParts(game);
    const double pi = 3.14159265358979;

    // Wheel: a disc of density 2.55 and radius 0.875 m; its centre is the anchor, so only the chassis
    // pitches about the axis. Both bodies are still in their creation pose.
    const double r = 0.875;
    // About 6.13 kg. It is computed from the density, not read from the body, and compared with
    // Box2D's own mass further down.
    const double wheelMass = 2.55 * pi * r * r;
    const double carMass = parts.car->GetMass();
    const b2Vec2 carCentre = parts.car->GetWorldCenter();
    const b2Vec2 lc = parts.car->GetLocalCenter();
    // Box2D reports inertia about the body's origin. Taking off mass times the squared distance to
    // the centre of mass gives the inertia about that centre, which the spring formula needs.
    const double carInertia = parts.car->GetInertia() - carMass * (lc.x * lc.x + lc.y * lc.y);
    // 240 / 32 = 7.5 m, which is 1.25 m ahead of the chassis origin at 6.25 m.
    const double anchorX = (40 + 200) / 32.0;
    const double arm = anchorX - carCentre.x;
    // The mass the spring feels along its upright axis. A push at the anchor moves both bodies and
    // also pitches the chassis, by more the longer the arm, so the arm term lowers the effective
    // mass and with it the stiffness.
    const double effectiveMass = 1.0 / (1.0 / carMass + 1.0 / wheelMass + arm * arm / carInertia);
    // 2.77 Hz is about 17.4 rad/s. Stiffness is then mass * omega^2, and damping 2 * mass * ratio
    // * omega with a ratio of 0.7.
    const double omega = 2 * pi * 2.77;
    EXPECT_NEAR(game->getRearWheelJoint()->GetStiffness(), effectiveMass * omega * omega,
                1e-3 * effectiveMass * omega * omega);
    EXPECT_NEAR(game->getRearWheelJoint()->GetDamping(), 2 * effectiveMass * 0.7 * omega,
                1e-3 * effectiveMass * omega);
    EXPECT_NEAR(parts.rearWheel->GetMass(), wheelMass, 1e-4 * wheelMass);

    // Box2D's helper leaves the pitch term out and comes out stiffer.
    float linearK = 0, linearC = 0;
    b2LinearStiffness(linearK, linearC, 2.77f, 0.7f, parts.car, parts.rearWheel);
    EXPECT_GT(linearK, game->getRearWheelJoint()->GetStiffness() * 1.02f);

    // Front weight weld: angular effective mass 1 / (1/I_weight + 1/I_car) about the centres.
    b2WeldJoint* weightWeld = nullptr;
    for (b2Joint* j = game->getWorld()->GetJointList(); j; j = j->GetNext()) {
        // This weld has the weight as body A and the chassis as B, whereas the driver's weld has
        // the chassis as A. Searching by A therefore finds the right one.
        if (j->GetType() == e_weldJoint && j->GetBodyA() == parts.frontWeight) {
            weightWeld = static_cast<b2WeldJoint*>(j);
        }
    }
    ASSERT_NE(weightWeld, nullptr);
    EXPECT_EQ(weightWeld->GetBodyB(), parts.car);
    // Density times the area of a disc of radius 0.3 m, whose square is 0.09: about 1.27 kg. The
    // next line is the inertia of a solid disc, half its mass times the radius squared.
    const double weightMass = 4.5 * pi * 0.09;
    const double weightInertia = 0.5 * weightMass * 0.09;
    const double weldMass = 1.0 / (1.0 / weightInertia + 1.0 / carInertia);
    const double weldOmega = 2 * pi * 8.0;
    EXPECT_NEAR(weightWeld->GetStiffness(), weldMass * weldOmega * weldOmega,
                1e-3 * weldMass * weldOmega * weldOmega);
    EXPECT_NEAR(weightWeld->GetDamping(), 2 * weldMass * 1.0 * weldOmega, 1e-3 * weldMass * weldOmega);
    // b2AngularStiffness uses inertias about the body origins, which differ from the centroidal ones.
    EXPECT_GT(parts.car->GetInertia(), static_cast<float>(carInertia) * 1.01f);
}

TEST_F(CarAssemblyTest, DriverWeldsAndAnchors) {
    GameScene* game = start(1, 1);
    ASSERT_NE(game, nullptr);
    CarParts parts = findParts(game);
    // Keyed by the second body, which differs between the welds of the weight, the driver's body
    // and the head, so none overwrites another.
    std::map<b2Body*, b2WeldJoint*> weldByB;
    for (b2Joint* j = game->getWorld()->GetJointList(); j; j = j->GetNext()) {
        if (j->GetType() == e_weldJoint) {
            weldByB[j->GetBodyB()] = static_cast<b2WeldJoint*>(j);
        }
    }
    // Looking up a missing key with [] would insert a null joint that the lines below then
    // dereference. A part that findParts left null fails here too.
    ASSERT_TRUE(weldByB.count(parts.driverBody) && weldByB.count(parts.head));
    EXPECT_EQ(weldByB[parts.driverBody]->GetBodyA(), parts.car);
    EXPECT_EQ(weldByB[parts.head]->GetBodyA(), parts.driverBody);
    // Anchors: 30 px below the driver's body sprite, 20 px below the head sprite.
    EXPECT_NEAR(weldByB[parts.driverBody]->GetAnchorA().x, 307.0f / 32, 1e-5);
    // 198 / 32 = 6.1875 m; the head's anchor is at 248 / 32 = 7.75 m.
    EXPECT_NEAR(weldByB[parts.driverBody]->GetAnchorA().y, (228.0f - 30) / 32, 1e-5);
    EXPECT_NEAR(weldByB[parts.head]->GetAnchorA().y, (268.0f - 20) / 32, 1e-5);
    const float headK = weldByB[parts.head]->GetStiffness();
    const float headMass = 1.0f / (1.0f / JointSprings::centroidalInertia(parts.driverBody) +
                                   1.0f / JointSprings::centroidalInertia(parts.head));
    // A weld resists rotation, so inertias take the place of masses: stiffness is the combined
    // inertia times (2 * pi * 18 Hz) squared.
    EXPECT_NEAR(headK, headMass * std::pow(2 * b2_pi * 18.0f, 2), 1e-3 * headK);
    EXPECT_EQ(spriteOf(parts.head)->getAnchorPoint(), rr::Vec2(0.5f, 0.5f));
    EXPECT_NEAR(game->getCarSprite()->getAnchorPoint().x, 0.125f, 1e-6);
}

// Fields of the record are separated by bars, and the third to sixth are the four levels:
// "1|0|5|22|3|17|0|" means engine 5, tires 22, tank 3, suspension 17. Friction and restitution are
// what the wheels should then have.
struct LevelCase {
    const char* record; // the stored car record
    int engine, tires, tank, suspension;
    float friction, restitution;
};

class CarLevelsTest : public GameSceneFixture, public testing::WithParamInterface<LevelCase> {};

TEST_P(CarLevelsTest, LevelsFromTheCarRecord) {
    const LevelCase& c = GetParam();
    // Written directly to the store, so that damaged text reaches the reader as it stands.
    rr::SettingsStore::getInstance()->setStringForKey("car1", c.record);
    GameScene* game = start(1, 1);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getEngineLevel(), c.engine);
    EXPECT_EQ(game->getTiresLevel(), c.tires);
    EXPECT_EQ(game->getTankLevel(), c.tank);
    EXPECT_EQ(game->getSuspensionLevel(), c.suspension);
    CarParts parts = findParts(game);
    // One property from each wheel is enough, as both wheels have the same friction and
    // restitution.
    EXPECT_FLOAT_EQ(parts.rearWheel->GetFixtureList()->GetFriction(), c.friction);
    EXPECT_FLOAT_EQ(parts.frontWheel->GetFixtureList()->GetRestitution(), c.restitution);
}

// Each field is judged by itself: in "1|0|x|0|-3|2|0|" the first three levels fall back to 1 while
// suspension keeps its 2. Values below 1 become 1, and 2147483647 for engine or tank is cut to
// 100.
INSTANTIATE_TEST_SUITE_P(
    Records, CarLevelsTest,
    testing::Values(LevelCase{"1|0|1|1|1|1|0|", 1, 1, 1, 1, 0.73f, 0.98f},
                    LevelCase{"1|0|5|22|3|17|0|", 5, 22, 3, 17, 1.015f, 0.63f},
                    // A damaged record: missing or broken levels drive at level 1.
                    LevelCase{"1|0|4|", 4, 1, 1, 1, 0.73f, 0.98f}, LevelCase{"", 1, 1, 1, 1, 0.73f, 0.98f},
                    LevelCase{"1|0|x|0|-3|2|0|", 1, 1, 1, 2, 0.73f, 0.96f},
                    // Levels no upgrade reaches would overflow the torque arithmetic.
                    LevelCase{"1|0|2147483647|-2147483648|2147483647|-5|0|", 100, 1, 100, 1, 0.73f, 0.98f}));

TEST_F(CarAssemblyTest, CarThreeAtEngineLevel28) {
    // Only the engine is above level 1, so the torques below come from the car and its engine
    // level.
    storeCar(3, 28, 1, 1, 1);
    GameScene* game = start(1, 3);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getRearWheelJoint()->GetMaxMotorTorque(), 404.0f);
    EXPECT_EQ(game->getFrontWheelJoint()->GetMaxMotorTorque(), 504.0f);
}

} // namespace
