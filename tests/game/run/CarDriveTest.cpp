/*
 * Checks the car's drive against real Box2D wheel joints, in a world that is never stepped, so
 * every change comes from a direct call. SetUp makes the car body first, since each wheel joint
 * needs it, then hands the joints and a counting listener to the drive. It also keeps a copy of
 * the setup, through which the tests read the motors the drive has set.
 */
#include "game/run/CarDrive.h"
#include "game/CarUpgrades.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct CountingListener : CarDrive::Listener {
    int firstPresses = 0;
    int fuelTicks = 0;
    int soundTicks = 0;
    void onFirstPress() override { ++firstPresses; }
    void onFuelTick() override { ++fuelTicks; }
    void onEngineSoundTick() override { ++soundTicks; }
};

// A body on two wheel joints, enough for the drive's motors; no scene, no content.
class CarDriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        m_car = m_world.CreateBody(&def);
        CarDrive::Setup setup;
        setup.rearWheel = wheel();
        setup.frontWheel = wheel();
        setup.carBody = m_car;
        setup.frontSpeedRatio = 2.0f;
        setup.creepWorldX = 50.0f;
        m_drive.setUp(setup, &m_listener);
        m_setup = setup;
    }
    b2WheelJoint* wheel() {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        b2WheelJointDef joint;
        joint.Initialize(m_car, m_world.CreateBody(&def), b2Vec2(0, 0), b2Vec2(0, 1));
        return static_cast<b2WheelJoint*>(m_world.CreateJoint(&joint));
    }
    b2World m_world{b2Vec2(0, -10)};
    b2Body* m_car = nullptr;
    CountingListener m_listener;
    CarDrive m_drive;
    CarDrive::Setup m_setup;
};

TEST_F(CarDriveTest, PedalsDriveTheMotorsAndTheFirstPressStartsTheClocksOnce) {
    EXPECT_FALSE(m_drive.hasStarted());
    m_drive.press(RunView::Pedal::Gas, true);
    // The expected speed comes from the same ramp function the drive is tuned by, so new tuning
    // values need no change here.
    const float first = CarUpgrades::forwardRampStep(0, 1, 1, 1);
    EXPECT_EQ(m_drive.motorSpeed(), first);
    EXPECT_TRUE(m_setup.rearWheel->IsMotorEnabled());
    // Under gas the front wheel turns at the full drive speed and the rear one at that speed
    // divided by the ratio of 2. Braking, below, gives the rear the full step and the front half.
    EXPECT_EQ(m_setup.rearWheel->GetMotorSpeed(), first / 2.0f);
    EXPECT_EQ(m_setup.frontWheel->GetMotorSpeed(), first);
    for (const char* timer : {"speedUp", "consumFuel", "playEnginSound"}) {
        EXPECT_TRUE(m_drive.timers().isRunning(timer)) << timer;
    }
    m_drive.press(RunView::Pedal::Gas, false);
    EXPECT_FALSE(m_setup.rearWheel->IsMotorEnabled());
    EXPECT_EQ(m_drive.motorSpeed(), 0.0f);
    EXPECT_FALSE(m_drive.timers().isRunning("speedUp"));

    m_drive.press(RunView::Pedal::Brake, true);
    const float brake = CarUpgrades::brakeRampStep(0, 1, 1, 1);
    EXPECT_EQ(m_setup.rearWheel->GetMotorSpeed(), brake);
    EXPECT_EQ(m_setup.frontWheel->GetMotorSpeed(), brake * 0.5f);
    EXPECT_TRUE(m_drive.timers().isRunning("speedDown"));
    EXPECT_EQ(m_listener.firstPresses, 1);

    // Past the creep line the gas only creeps.
    m_car->SetTransform(b2Vec2(51, 0), 0);
    // The car stands at 51, past the line at 50, so the speed is a fixed -10 instead of a ramp
    // step. Forward is negative.
    m_drive.press(RunView::Pedal::Gas, true);
    EXPECT_EQ(m_drive.motorSpeed(), -10.0f);
}

TEST_F(CarDriveTest, FuelTicksTellLowOnceAndEmptyOnlyWhileTheRunGoesOn) {
    // Tank level 1 burns 1.55 a tick: below 10 after 59 ticks, below 0 after 65.
    int tick = 0;
    CarDrive::FuelLevel level = CarDrive::FuelLevel::Enough;
    while (level == CarDrive::FuelLevel::Enough) {
        level = m_drive.burnFuel(false);
        ++tick;
    }
    EXPECT_EQ(level, CarDrive::FuelLevel::NewlyLow);
    EXPECT_EQ(tick, 59);
    EXPECT_TRUE(m_drive.isFuelLow());
    // The bound of 100 ends the loop if the tank never reports empty.
    while (level != CarDrive::FuelLevel::Empty && tick < 100) {
        level = m_drive.burnFuel(false);
        ++tick;
        EXPECT_NE(level, CarDrive::FuelLevel::NewlyLow) << tick;
    }
    EXPECT_EQ(tick, 65);
    EXPECT_LT(m_drive.fuel(), 0.0f);
    // A run already over does not end again: the tank just stays low.
    EXPECT_EQ(m_drive.burnFuel(true), CarDrive::FuelLevel::StillLow);
    m_drive.refill();
    EXPECT_EQ(m_drive.fuel(), CarDrive::kFullTank);
    // One tick from full leaves 98.45, far above the low mark of 10.
    EXPECT_EQ(m_drive.burnFuel(false), CarDrive::FuelLevel::Enough);
    EXPECT_FALSE(m_drive.isFuelLow());
}

} // namespace
