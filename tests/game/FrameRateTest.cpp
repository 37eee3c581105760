#include "GameSceneFixture.h"
#include "engine/base/Random.h"
#include "game/PhysicsClock.h"
#include "game/record/RunRecorder.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

// One input timeline driven at the frame rates players have, and with jittered frames: the run must come
// out the same, and the game-clock schedules that feed the simulation must stay on their time grid.

namespace {

using game_test::GameSceneFixture;

enum class Pedal { None, Gas, Brake };

struct PedalSpan {
    double from; // seconds since the run was set up
    double to;
    Pedal pedal;
};

// Map 1 with a car at level 1: gas for 3 s in every 4 s, with one short brake in the fifth pause, to the
// end of the map. The physics is chaotic, so the timeline is one whose outcome is not on a knife's edge:
// jittered frames land a press a step or two later, and that must not decide between a crash and the
// finish.
constexpr int kMap = 1;
constexpr int kCar = 1;
constexpr double kTimeLimit = 200;

std::vector<PedalSpan> makeTimeline() {
    std::vector<PedalSpan> spans;
    for (double t = 0.5; t < kTimeLimit; t += 4) {
        spans.push_back({t, t + 3, Pedal::Gas});
    }
    spans.insert(spans.begin() + 5, {19.6, 20.2, Pedal::Brake});
    return spans;
}
const std::vector<PedalSpan> kTimeline = makeTimeline();
constexpr double kFirstPress = 0.5;
constexpr double kFuelInterval = 0.7;
constexpr double kRampInterval = 0.2;

Pedal pedalAt(double t) {
    for (const PedalSpan& span : kTimeline) {
        if (t >= span.from && t < span.to) {
            return span.pedal;
        }
    }
    return Pedal::None;
}

const char* buttonOf(Pedal pedal) {
    return pedal == Pedal::Gas ? "Panel_Menu/Button_Gas" : "Panel_Menu/Button_Brake";
}

struct RunOutcome {
    int steps = 0;
    int distance = 0;
    int endCode = 0;
    // Frames on which the physics clock and the game clock disagreed on the number of steps due.
    int stepClockSlips = 0;
    double longestFrame = 0;
    std::vector<double> fuelTicks; // game times at which the fuel fell
    std::vector<double> rampTicks; // game times at which the first gas span changed the motor command
};

struct FrameRate {
    std::string name;
    std::function<std::function<double()>()> intervals; // a fresh interval source per run
};

std::function<double()> steady(double hz) {
    return [hz] { return 1.0 / hz; };
}

std::function<double()> steady60() {
    return steady(60);
}

std::function<double()> jittered(unsigned seed) {
    auto gen = std::make_shared<std::mt19937>(seed);
    return [gen] { return std::uniform_real_distribution<double>(0.008, 0.025)(*gen); };
}

class FrameRateTest : public GameSceneFixture {
protected:
    RunOutcome drive(const std::function<double()>& nextInterval) {
        rr::Random::seed(3);
        PhysicsClock::setAccumulator(0);
        storeCar(kCar, 1, 1, 1, 1);
        GameScene* game = start(kMap, kCar);
        RunOutcome out;
        if (!game) {
            ADD_FAILURE() << "no driving scene";
            return out;
        }
        Pedal held = Pedal::None;
        double t = 0;
        float fuel = game->getFuel();
        float motor = game->getMotorSpeed();
        while (!game->isRunOver() && t < kTimeLimit) {
            // The timeline is read on the game clock with the scheduler's tolerance, so a press due at
            // 0.5 s lands on the frame that reaches 0.5 s even when 45 frames of 1/90 s sum to a hair less.
            const Pedal wanted = pedalAt(t + 1e-6);
            if (wanted != held) {
                if (held != Pedal::None) {
                    release(buttonOf(held));
                }
                if (wanted != Pedal::None) {
                    press(buttonOf(wanted));
                }
                held = wanted;
                motor = game->getMotorSpeed();
            }
            const double dt = nextInterval();
            director()->mainLoop(dt);
            t += dt;
            out.longestFrame = std::max(out.longestFrame, dt);
            // The run's update starts on its first frame, so every frame so far has fed the clock.
            const int due = static_cast<int>(std::floor((t + 1e-6) / PhysicsClock::kStepSeconds));
            if (!game->isRunOver() && game->getPhysicsSteps() != due) {
                ++out.stepClockSlips;
            }
            // A refill sets 100; a tick in the same frame leaves it just below.
            const float now = game->getFuel();
            if (now < fuel || (now > fuel && now < 100.0f)) {
                out.fuelTicks.push_back(t);
            }
            fuel = game->getFuel();
            if (t < kTimeline[0].to && game->getMotorSpeed() != motor) {
                out.rampTicks.push_back(t);
            }
            motor = game->getMotorSpeed();
        }
        out.steps = game->getPhysicsSteps();
        out.distance = DataUtil::iCurrentDistance;
        out.endCode = game->getRunEndCode();
        return out;
    }

    // Holds the gas from the first frame at or past step `pressStep` for six seconds; returns the car's
    // recorded poses (one every four steps) and sets `pressStep` to the step the press came before.
    std::vector<CarPose> holdGas(const std::function<double()>& nextInterval, int& pressStep) {
        rr::Random::seed(3);
        PhysicsClock::setAccumulator(0);
        storeCar(kCar, 1, 1, 1, 1);
        GameScene* game = start(kMap, kCar);
        std::vector<CarPose> poses;
        if (!game || !game->getRunRecorder()) {
            ADD_FAILURE() << "no driving scene";
            return poses;
        }
        bool pressed = false;
        while (!game->isRunOver() && (!pressed || game->getPhysicsSteps() < pressStep + 360)) {
            if (!pressed && game->getPhysicsSteps() >= pressStep) {
                pressStep = game->getPhysicsSteps();
                press("Panel_Menu/Button_Gas");
                pressed = true;
            }
            director()->mainLoop(nextInterval());
        }
        poses = game->getRunRecorder()->recording().poses;
        director()->reset();
        director()->setRenderer(&m_renderer);
        DataUtil::resetStateForTesting();
        return poses;
    }

    RunOutcome driveFresh(const std::function<double()>& intervals) {
        RunOutcome out = drive(intervals);
        director()->reset();
        director()->setRenderer(&m_renderer);
        DataUtil::resetStateForTesting();
        return out;
    }
};

// Ticks k = 1, 2, ... of a timer started at `start` must each fire within the frames that reach its due
// time: a timer that loses the remainder of every interval drifts by a frame per tick and fails this.
::testing::AssertionResult onGrid(const std::vector<double>& ticks, double start, double interval,
                                  double longestFrame) {
    for (size_t k = 0; k < ticks.size(); ++k) {
        const double due = start + interval * static_cast<double>(k + 1);
        // The press itself lands up to a frame late, and the tick up to a frame after it is due.
        if (ticks[k] < due - 1e-6 || ticks[k] > due + 2 * longestFrame + 1e-6) {
            return ::testing::AssertionFailure()
                   << "tick " << k + 1 << " at " << ticks[k] << " s, due at " << due << " s";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(FrameRateTest, RunComesOutTheSameAtEveryFrameRate) {
    const RunOutcome reference = driveFresh(steady(60));
    ASSERT_NE(reference.endCode, 0) << "the timeline must end the run";
    ASSERT_GT(reference.fuelTicks.size(), 50u);
    ASSERT_GE(reference.rampTicks.size(), 14u); // 3 s of ramp ticks

    // A jittered frame lands a press or a release up to a step later than 60 Hz does; on this course about
    // one such run in five then needs one more gas span to the finish (4 s of 96), whichever way the
    // timers are run. The steady rates take the very steps of 60 Hz.
    const std::vector<FrameRate> rates = {
        {"30 Hz", [] { return steady(30); }},          {"90 Hz", [] { return steady(90); }},
        {"120 Hz", [] { return steady(120); }},        {"144 Hz", [] { return steady(144); }},
        {"jitter seed 1", [] { return jittered(1); }}, {"jitter seed 2", [] { return jittered(2); }},
        {"jitter seed 3", [] { return jittered(3); }}};
    for (const FrameRate& rate : rates) {
        SCOPED_TRACE(rate.name);
        const RunOutcome run = driveFresh(rate.intervals());
        EXPECT_EQ(run.endCode, reference.endCode);
        EXPECT_NEAR(run.distance, reference.distance, 0.01 * reference.distance);
        const bool jittered = rate.name.rfind("jitter", 0) == 0;
        EXPECT_NEAR(run.steps, reference.steps, (jittered ? 0.05 : 0.01) * reference.steps);
        EXPECT_EQ(run.stepClockSlips, 0) << "physics steps left the game clock's grid";
        EXPECT_TRUE(onGrid(run.fuelTicks, kFirstPress, kFuelInterval, run.longestFrame));
        EXPECT_TRUE(onGrid(run.rampTicks, kFirstPress, kRampInterval, run.longestFrame));
    }
}

// Frames as a busy machine gives them (8 to 60 ms): with the press on the same physics step as at 60 Hz,
// every ramp tick turns the motors on the very step it does at 60 Hz, so the car goes the same way, bit
// for bit, step for step.
TEST_F(FrameRateTest, RealFrameTimesDriveTheCarOnTheStepsOf60Hz) {
    for (unsigned seed : {11u, 12u, 13u}) {
        SCOPED_TRACE(seed);
        auto gen = std::make_shared<std::mt19937>(seed);
        int pressStep = 30;
        const std::vector<CarPose> busy =
            holdGas([gen] { return std::uniform_real_distribution<double>(0.008, 0.060)(*gen); }, pressStep);
        int sameStep = pressStep;
        const std::vector<CarPose> steady = holdGas(steady60(), sameStep);
        ASSERT_EQ(sameStep, pressStep);
        ASSERT_GT(busy.size(), 90u);
        ASSERT_GT(steady.size(), 90u);
        const size_t count = std::min(busy.size(), steady.size());
        size_t apart = 0;
        for (size_t i = 0; i < count; ++i) {
            for (int part = 0; part < kPosePartCount; ++part) {
                apart += busy[i].x[part] != steady[i].x[part] || busy[i].y[part] != steady[i].y[part] ||
                         busy[i].angle[part] != steady[i].angle[part];
            }
        }
        EXPECT_EQ(apart, 0u) << "of " << count << " poses";
    }
}

// Rates that divide 60 Hz by a power of two feed the clock exactly; 90 and 144 Hz did not, until the
// clock counted the game clock's own time: the same timeline now takes the very same steps.
TEST_F(FrameRateTest, SteadyRatesTakeTheSameSteps) {
    const RunOutcome reference = driveFresh(steady(60));
    for (double hz : {90.0, 120.0, 144.0}) {
        SCOPED_TRACE(hz);
        const RunOutcome run = driveFresh(steady(hz));
        EXPECT_EQ(run.steps, reference.steps);
        EXPECT_EQ(run.distance, reference.distance);
    }
}

} // namespace
