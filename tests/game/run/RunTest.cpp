#include "game/run/Run.h"
#include "engine/io/FileUtils.h"
#include "game/record/RecordingProof.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The run core on its own: built from a setup with the real content, stepped tick by tick with no scene.
namespace {

constexpr double kTick = 1.0 / 60.0;

class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        rr::FileUtils* files = rr::FileUtils::getInstance();
        files->setResourceRoot(RIDGERUN_CONTENT_DIR);
        files->setSearchPaths({"res", "physics"});
    }

    static RunSetup setup(uint64_t seed = 7) {
        RunSetup s;
        s.pickUpSeed = seed;
        s.pictures = RecordingProof::picturesOfContent(s.carId);
        return s;
    }
    static std::unique_ptr<::Run> make(const RunSetup& s) {
        std::string error;
        std::unique_ptr<::Run> run = ::Run::create(s, error);
        EXPECT_NE(run, nullptr) << error;
        return run;
    }
    // Steps `ticks` ticks, gathering the notices of the kind asked for.
    static std::vector<RunNotice> steps(::Run& run, int ticks, RunNotice::Kind kind, bool paused = false) {
        std::vector<RunNotice> seen;
        RunInput input;
        input.paused = paused;
        for (int i = 0; i < ticks; ++i) {
            run.step(input, kTick);
            for (const RunNotice& notice : run.notices()) {
                if (notice.kind == kind) {
                    seen.push_back(notice);
                }
            }
            run.clearNotices();
        }
        return seen;
    }
    // A pick-up of `list` where the car's box is: the next tick takes it.
    static void layAtCar(::Run& run, int list) {
        const rr::Rect box = run.carBox();
        run.terrain().placePickUp(list, box.getMidX(), box.getMidY());
    }
};

TEST_F(RunTest, TheSameSetupAndInputsGiveTheSameRunTickForTick) {
    std::unique_ptr<::Run> a = make(setup());
    std::unique_ptr<::Run> b = make(setup());
    ASSERT_TRUE(a && b);
    const RunEvent script[] = {RunEvent::GasDown, RunEvent::GasUp, RunEvent::BrakeDown, RunEvent::BrakeUp};
    for (int tick = 0; tick < 600; ++tick) {
        RunInput input;
        if (tick % 150 == 10) {
            input.add(script[(tick / 150) % 4]);
        }
        a->step(input, kTick);
        b->step(input, kTick);
        ASSERT_EQ(a->digest(), b->digest()) << "tick " << tick;
    }
    EXPECT_GT(a->distance(), 0);
    // Another seed lays other coins: the same road, another run.
    std::unique_ptr<::Run> c = make(setup(8));
    ASSERT_TRUE(c);
    EXPECT_NE(c->terrain().getRandomSeed(), a->terrain().getRandomSeed());
}

struct CreditCase {
    const char* name;
    int list;
    int ticksToCredit; // after the tick that takes it
    int coins;
    float fuel; // the tank after the credit
};

class RunCreditTest : public RunTest, public testing::WithParamInterface<CreditCase> {};

// A coin counts when its sparkle has run (0.25 s), a canister when it has risen (0.5 s), counted from the
// tick after the one that took it; a run that ends meanwhile still gets it.
TEST_P(RunCreditTest, APickUpCountsWhenItsTakingHasRunEvenAfterTheEnd) {
    const CreditCase& c = GetParam();
    std::unique_ptr<::Run> run = make(setup());
    ASSERT_TRUE(run);
    run->press(RunView::Pedal::Gas, true);
    steps(*run, 40, RunNotice::Kind::PickUpTaken);
    run->press(RunView::Pedal::Gas, false);
    const int coins = run->coins();
    layAtCar(*run, c.list);
    ASSERT_EQ(steps(*run, 1, RunNotice::Kind::PickUpTaken).size(), 1u);
    EXPECT_EQ(run->pendingCredits(), 1u);
    run->end(2);
    steps(*run, c.ticksToCredit - 1, RunNotice::Kind::PickUpTaken);
    EXPECT_EQ(run->coins(), coins) << "not yet";
    EXPECT_EQ(run->pendingCredits(), 1u);
    steps(*run, 1, RunNotice::Kind::PickUpTaken);
    EXPECT_EQ(run->pendingCredits(), 0u);
    EXPECT_EQ(run->coins(), coins + c.coins);
    if (c.fuel > 0) {
        EXPECT_EQ(run->fuel(), c.fuel);
    }
}

INSTANTIATE_TEST_SUITE_P(PickUps, RunCreditTest,
                         testing::Values(CreditCase{"Coin", 0, 15, 10, 0},
                                         CreditCase{"BigCoin", 3, 15, 500, 0},
                                         CreditCase{"Canister", kCanisterList, 30, 0, 100.0f}),
                         [](const testing::TestParamInfo<CreditCase>& info) { return info.param.name; });

// Paused, the run's timers go on (a held pedal keeps ramping, as under the pause menu) but the world stands
// and no fuel burns.
TEST_F(RunTest, APausedTickRampsTheHeldPedalButStepsNothingAndBurnsNoFuel) {
    std::unique_ptr<::Run> run = make(setup());
    ASSERT_TRUE(run);
    run->press(RunView::Pedal::Gas, true);
    steps(*run, 5, RunNotice::Kind::FuelTick);
    const int stepsBefore = run->physicsSteps();
    const uint64_t digest = run->digest();
    const float motor = run->motorSpeed();
    EXPECT_TRUE(steps(*run, 90, RunNotice::Kind::FuelTick, true).empty());
    EXPECT_EQ(run->physicsSteps(), stepsBefore);
    EXPECT_EQ(run->digest(), digest) << "bodies, distance, coins and fuel all as they were";
    EXPECT_LT(run->motorSpeed(), motor) << "the ramp went on";
    EXPECT_FALSE(steps(*run, 60, RunNotice::Kind::FuelTick).empty());
}

// A drop from high up is told as a hard landing, once; it changes nothing of the run. Driving on the
// ground is none.
TEST_F(RunTest, AHardLandingIsToldOnceAndChangesNothing) {
    std::unique_ptr<::Run> calm = make(setup());
    std::unique_ptr<::Run> dropped = make(setup());
    ASSERT_TRUE(calm && dropped);
    EXPECT_TRUE(steps(*calm, 240, RunNotice::Kind::HardLanding).empty());
    steps(*dropped, 120, RunNotice::Kind::HardLanding);
    for (b2Body* body = dropped->world()->GetBodyList(); body; body = body->GetNext()) {
        if (body->GetType() == b2_dynamicBody) {
            body->SetTransform(body->GetPosition() + b2Vec2(0, 12), body->GetAngle());
            body->SetLinearVelocity(b2Vec2(0, 0));
        }
    }
    const std::vector<RunNotice> landings = steps(*dropped, 240, RunNotice::Kind::HardLanding);
    ASSERT_EQ(landings.size(), 1u);
    EXPECT_GE(landings[0].value, 700) << "cm/s into the ground";
}

struct BadSetup {
    const char* name;
    void (*spoil)(RunSetup&);
};

class RunSetupTest : public RunTest, public testing::WithParamInterface<BadSetup> {};

TEST_P(RunSetupTest, ASetupNoRunCanHaveIsRefusedWithAReason) {
    RunSetup s = setup();
    GetParam().spoil(s);
    std::string error;
    EXPECT_EQ(::Run::create(s, error), nullptr);
    EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Setups, RunSetupTest,
    testing::Values(BadSetup{"MapZero", [](RunSetup& s) { s.mapId = 0; }},
                    BadSetup{"CarFour", [](RunSetup& s) { s.carId = 4; }},
                    BadSetup{"LevelZero", [](RunSetup& s) { s.levels.tank = 0; }},
                    BadSetup{"LevelPastTheTop", [](RunSetup& s) { s.levels.engine = 101; }},
                    BadSetup{"NegativeBest", [](RunSetup& s) { s.carBest = -1; }},
                    BadSetup{"NoVisibleWidth", [](RunSetup& s) { s.visibleSize.width = 0; }},
                    BadSetup{"NanVisibleHeight", [](RunSetup& s) { s.visibleSize.height = 0.0f / 0.0f; }},
                    BadSetup{"ClockRemainderOfASecond", [](RunSetup& s) { s.accumulator = 1.0; }},
                    BadSetup{"NoWheelPicture", [](RunSetup& s) { s.pictures.wheelWidth = 0; }}),
    [](const testing::TestParamInfo<BadSetup>& info) { return info.param.name; });

} // namespace
