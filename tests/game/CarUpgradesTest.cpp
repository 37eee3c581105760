/*
 * Pins the numbers that upgrade levels give the car: densities, friction, bounce, suspension
 * frequency, motor torque, fuel use and the pedal ramps. Much of it runs as parameterised tests,
 * where rows of inputs and expected results are fed to one test body. The ramp functions take the
 * last motor command and return the next, so the tests follow a ramp by feeding each result back
 * in. Forward commands are negative and brake commands positive.
 */
#include "game/CarUpgrades.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// One level with the six values expected for it. The rows are filled by position, so a change in
// field order must be made in them too.
struct SampleRow {
    int level;
    float frontWeightDensity;
    float wheelFriction;
    float wheelRestitution;
    float frequency;
    float rearDensity;
    float frontDensity;
};

class UpgradeSampleTest : public testing::TestWithParam<SampleRow> {};

TEST_P(UpgradeSampleTest, MatchesTheSampleTable) {
    const SampleRow& row = GetParam();
    EXPECT_NEAR(CarUpgrades::frontWeightDensity(row.level), row.frontWeightDensity, 5e-5);
    EXPECT_NEAR(CarUpgrades::wheelFriction(row.level), row.wheelFriction, 5e-5);
    EXPECT_NEAR(CarUpgrades::wheelRestitution(row.level), row.wheelRestitution, 5e-5);
    EXPECT_NEAR(CarUpgrades::suspensionFrequency(row.level), row.frequency, 5e-5);
    EXPECT_NEAR(CarUpgrades::rearWheelDensity(row.level), row.rearDensity, 5e-5);
    EXPECT_NEAR(CarUpgrades::frontWheelDensity(row.level), row.frontDensity, 5e-5);
}

// The levels lie on both sides of the points where a step size changes. Front weight density rises
// by 0.5 per level up to 6 (4.5 + 5 * 0.5 = 7.0), by 0.3 up to 16 (10.0) and by 0.2 after that
// (11.2 at 22).
INSTANTIATE_TEST_SUITE_P(Levels, UpgradeSampleTest,
                         testing::Values(SampleRow{1, 4.5f, 0.73f, 0.98f, 2.77f, 2.55f, 2.56f},
                                         SampleRow{6, 7.0f, 0.865f, 0.88f, 2.62f, 2.8f, 2.86f},
                                         SampleRow{10, 8.2f, 0.925f, 0.82f, 2.54f, 3.0f, 3.1f},
                                         SampleRow{16, 10.0f, 0.97f, 0.73f, 2.42f, 3.3f, 3.46f},
                                         SampleRow{18, 10.4f, 0.985f, 0.53f, 2.40f, 3.4f, 3.58f},
                                         SampleRow{22, 11.2f, 1.015f, 0.13f, 2.36f, 3.6f, 3.82f}));

TEST(CarUpgradesTest, FormulasAreContinuousAtTheirBoundaries) {
    // One level on either side of a boundary differs by one step of either range, never by a jump.
    EXPECT_NEAR(CarUpgrades::frontWeightDensity(7) - CarUpgrades::frontWeightDensity(6), 0.3, 1e-5);
    EXPECT_NEAR(CarUpgrades::frontWeightDensity(17) - CarUpgrades::frontWeightDensity(16), 0.2, 1e-5);
    // Friction changes its step at levels 5 and 10, while density and frequency change theirs at 6
    // and 16.
    EXPECT_NEAR(CarUpgrades::wheelFriction(6) - CarUpgrades::wheelFriction(5), 0.015, 1e-5);
    EXPECT_NEAR(CarUpgrades::wheelFriction(11) - CarUpgrades::wheelFriction(10), 0.0075, 1e-5);
    EXPECT_NEAR(CarUpgrades::suspensionFrequency(7) - CarUpgrades::suspensionFrequency(6), -0.02, 1e-5);
    EXPECT_NEAR(CarUpgrades::suspensionFrequency(17) - CarUpgrades::suspensionFrequency(16), -0.01, 1e-5);
    // Restitution drops by 0.1 per level from 17 on: 0.63 at 17, 0.13 at 22.
    EXPECT_NEAR(CarUpgrades::wheelRestitution(17), 0.63, 1e-5);
    EXPECT_NEAR(CarUpgrades::wheelRestitution(22), 0.13, 1e-5);
}

struct TorqueCase {
    int base;
    int engineLevel;
    float torque;
};

class TorqueTest : public testing::TestWithParam<TorqueCase> {};

TEST_P(TorqueTest, BaseRaisedByEightPerEngineLevel) {
    // The comparison is exact because the results are small whole numbers, which a float holds
    // without rounding: 180 + 8 * 28 = 404.
    EXPECT_EQ(CarUpgrades::maxMotorTorque(GetParam().base, GetParam().engineLevel), GetParam().torque);
}

// Car 1 at level 1: 168 rear, 208 front; car 3 at engine level 28: 404 and 504.
INSTANTIATE_TEST_SUITE_P(Examples, TorqueTest,
                         testing::Values(TorqueCase{160, 1, 168}, TorqueCase{200, 1, 208},
                                         TorqueCase{180, 28, 404}, TorqueCase{280, 28, 504}));

struct FuelCase {
    int tankLevel;
    double use;
};

class FuelUseTest : public testing::TestWithParam<FuelCase> {};

TEST_P(FuelUseTest, PerTick) {
    EXPECT_NEAR(CarUpgrades::fuelUse(GetParam().tankLevel), GetParam().use, 1e-12);
}

// Use falls by 0.05 per level up to 6, by 0.03 up to 16 and by 0.01 after that: 1.3 - 10 * 0.03 =
// 1.0 at 16.
INSTANTIATE_TEST_SUITE_P(Levels, FuelUseTest,
                         testing::Values(FuelCase{1, 1.55}, FuelCase{6, 1.3}, FuelCase{7, 1.27},
                                         FuelCase{16, 1.0}, FuelCase{17, 0.99}, FuelCase{26, 0.9}));

// Runs the ramp from standstill, so element i is the command after i + 1 steps.
std::vector<float> forwardRamp(int steps, int l1, int l3, int l4) {
    std::vector<float> values;
    float s = 0;
    for (int i = 0; i < steps; ++i) {
        values.push_back(s = CarUpgrades::forwardRampStep(s, l1, l3, l4));
    }
    return values;
}

TEST(CarUpgradesTest, ForwardRampAtLevelOne) {
    const std::vector<float> ramp = forwardRamp(20, 1, 1, 1);
    // The threshold at these levels is -80 - 3 = -83. Fifteen steps reach -82.5, still short of
    // it, so the sixteenth is also a full 5.5 and lands on -88; from there the steps are 1.25.
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(ramp[i], -5.5f * (i + 1)) << i;
    }
    EXPECT_FLOAT_EQ(ramp[15], -88.0f);
    EXPECT_FLOAT_EQ(ramp[16], -89.25f);
    EXPECT_FLOAT_EQ(ramp[17], -90.5f);
    EXPECT_FLOAT_EQ(ramp[19], -93.0f);
}

TEST(CarUpgradesTest, BrakeRampAtLevelOne) {
    float s = 0;
    std::vector<float> ramp;
    for (int i = 0; i < 14; ++i) {
        ramp.push_back(s = CarUpgrades::brakeRampStep(s, 1, 1, 1));
    }
    // A full step still follows 60.5, but only a small one follows 66, so the brake's threshold
    // lies between the two.
    for (int i = 0; i < 12; ++i) {
        EXPECT_FLOAT_EQ(ramp[i], 5.5f * (i + 1)) << i;
    }
    EXPECT_FLOAT_EQ(ramp[11], 66.0f);
    EXPECT_FLOAT_EQ(ramp[12], 67.25f);
    EXPECT_FLOAT_EQ(ramp[13], 68.5f);
    // A brake press while driving forward starts from 0.
    EXPECT_FLOAT_EQ(CarUpgrades::brakeRampStep(-40.0f, 1, 1, 1), 5.5f);
}

struct RampLevelsCase {
    int l1, l3, l4;
    float bigStep, smallStep;
};

class RampLevelsTest : public testing::TestWithParam<RampLevelsCase> {};

TEST_P(RampLevelsTest, StepsShrinkPastTheThreshold) {
    const RampLevelsCase& c = GetParam();
    const float threshold = static_cast<float>(-80 - c.l1 - c.l4 - c.l3);
    EXPECT_FLOAT_EQ(CarUpgrades::forwardRampStep(0, c.l1, c.l3, c.l4), -c.bigStep);
    // The threshold itself still gets the big step. For levels 10, 3 and 4 it is -97: from there
    // the command goes to -110, but from -98 only to -102.
    EXPECT_FLOAT_EQ(CarUpgrades::forwardRampStep(threshold, c.l1, c.l3, c.l4), threshold - c.bigStep);
    EXPECT_FLOAT_EQ(CarUpgrades::forwardRampStep(threshold - 1, c.l1, c.l3, c.l4),
                    threshold - 1 - c.smallStep);
}

INSTANTIATE_TEST_SUITE_P(Levels, RampLevelsTest,
                         testing::Values(RampLevelsCase{1, 1, 1, 5.5f, 1.25f},
                                         // engine 10, suspension 4: (15 - 2) and (6 - 2)
                                         RampLevelsCase{10, 3, 4, 13.0f, 4.0f},
                                         // engine 4, suspension 20: (9 - 2) and (3 - 1)
                                         RampLevelsCase{4, 5, 20, 7.0f, 2.0f}));

} // namespace
