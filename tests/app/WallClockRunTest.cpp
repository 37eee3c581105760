#include "app/Entry.h"
#include "app/GameApplication.h"
#include "app/Launcher.h"
#include "app/ReplayCommand.h"
#include "engine/platform/AppRunner.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/GameScene.h"
#include "game/GhostCar.h"
#include "game/PhysicsClock.h"
#include "game/record/RunArchive.h"
#include "game/record/RunRecorder.h"
#include "state/DataUtil.h"
#include "support/RunRidgerun.h"
#include "support/RunningLayer.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

// A run driven as a window or a page drives it: every frame hands the game clock the wall clock's time
// since the last one. The wall clock here is made up (frames of 8 to 60 ms from a seeded source, and one
// stall of 2 s), fed through the runner's clock seam, so the test never waits for time to pass.

using namespace testsupport;
using rr::test::runningLayer;

namespace {

constexpr int kMap = 2;
constexpr int kCar = 1;
constexpr int64_t kStallMicros = 2000000;
constexpr int kStallFrame = 200;
constexpr double kClamp = 0.25;
constexpr double kTolerance = 1e-6;

// Microseconds as a busy machine's frames come: 8 to 60 ms each, and one 2 s stall.
class MadeUpWallClock {
public:
    explicit MadeUpWallClock(unsigned seed) : m_random(seed) {}
    int64_t operator()() {
        ++m_calls;
        m_now += m_calls == kStallFrame ? kStallMicros
                                        : std::uniform_int_distribution<int64_t>(8000, 60000)(m_random);
        return m_now;
    }

private:
    std::mt19937 m_random;
    int64_t m_now = 5000000;
    int m_calls = 0;
};

// What the physics clock must have done after each frame of the run: every step that the game time fed
// to it holds, and at the stall (clamped to 0.25 s, more than five steps) one step with the backlog dropped.
struct StepWatch {
    uint32_t ticks = 0;
    int baseSteps = 0;
    double baseAccumulator = 0;
    double fed = 0; // game time since the base
    int frames = 0;
    int slips = 0;
    int stalls = 0;
    int longFrames = 0; // frames over 0.25 s: none may pass the clamp

    void afterFrame(GameScene& game) {
        const uint32_t ticks = game.getRunRecorder()->ticks();
        if (ticks == this->ticks) {
            return;
        }
        this->ticks = ticks;
        if (frames++ == 0) {
            baseAccumulator = game.getRunRecorder()->recording().accumulator;
        }
        const double dt = rr::Director::getInstance()->getFrameInterval();
        longFrames += dt > kClamp;
        if (dt == kClamp) {
            ++stalls;
            baseSteps = game.getPhysicsSteps();
            baseAccumulator = 0;
            fed = 0;
            return;
        }
        fed += dt;
        const int due =
            baseSteps +
            static_cast<int>(std::floor((baseAccumulator + fed + kTolerance) / PhysicsClock::kStepSeconds));
        slips += game.getPhysicsSteps() != due;
    }
};

class WallClockRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = makeTempDir("wall-clock");
        std::filesystem::create_directories(s_dir + "/data");
        const std::string script = s_dir + "/script.txt";
        writeFile(script, "wait 0.5\npress Panel_Menu/Button_Gas\nwait 14\n");
        Launcher launch;
        std::vector<std::string> args = {
            "ridgerun",   "--headless",         "--content",          RIDGERUN_CONTENT_DIR,
            "--data-dir", s_dir + "/data",      "--config-url",       "",
            "--run",      std::to_string(kMap), std::to_string(kCar), "--script",
            script};
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        ASSERT_TRUE(launch.parse(static_cast<int>(argv.size()), argv.data(), {}));
        ASSERT_TRUE(launch.readRun());
        ASSERT_TRUE(launch.applySettings());
        rr::AppRunner runner(*ridgerunEntry(), launch.options);
        launch.bindPlay(runner);
        runner.setWallClock(MadeUpWallClock(7));
        runner.setBeforeFrame([] {
            GameScene* game = runningLayer<GameScene>();
            if (game && game->getRunRecorder()) {
                s_watch.afterFrame(*game);
                s_gameTime = rr::Director::getInstance()->getGameTime();
            }
            return -1;
        });
        s_exitCode = runner.run();
        s_file = s_dir + "/data/runs/run-000001.rrrun";
        DataUtil::resetStateForTesting();
    }

    static inline std::string s_dir, s_file;
    static inline int s_exitCode = -1;
    static inline StepWatch s_watch;
    static inline double s_gameTime = 0;
};

} // namespace

TEST_F(WallClockRunTest, EveryFrameTakesTheStepsItsTimeHoldsAndAStallIsClamped) {
    ASSERT_EQ(s_exitCode, 0);
    EXPECT_GT(s_watch.frames, 300);
    EXPECT_EQ(s_watch.slips, 0) << "frames whose physics steps were not floor(elapsed / step)";
    EXPECT_EQ(s_watch.stalls, 1);
    EXPECT_EQ(s_watch.longFrames, 0);
    // The script's waits count the frames' game time: 14.5 s of it, the stall counting 0.25 s.
    EXPECT_NEAR(s_gameTime, 14.5, 0.2);
}

TEST_F(WallClockRunTest, ItsRecordingKeepsTheClockAndVerifies) {
    RunRecording rec;
    std::string error;
    ASSERT_TRUE(RunRecording::readFile(s_file, rec, error)) << error;
    EXPECT_EQ(rec.formatVersion, RunRecording::kFormatVersion);
    EXPECT_EQ(rec.flags, 0u);
    EXPECT_GT(rec.tickIntervals.size(), 200u);
    EXPECT_GE(rec.firstPressStep, 25);
    RunResult result = runRidgerun({"--content", RIDGERUN_CONTENT_DIR, "--replay", s_file, "--verify"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("replay matches: " + std::to_string(rec.steps) + " steps"),
              std::string::npos)
        << result.output;
}

// The run replayed with itself as the ghost: on every step that has a pose the ghost stands exactly
// where the car is, so the ghost follows the recorded clock, not the tick count.
TEST_F(WallClockRunTest, ItsGhostDrivesExactlyWhereTheRunWent) {
    rr::RunOptions options;
    options.contentDir = RIDGERUN_CONTENT_DIR;
    std::string error;
    std::unique_ptr<ReplayCommand> replay = ReplayCommand::create(s_file, true, options, error);
    ASSERT_NE(replay, nullptr) << error;
    std::filesystem::create_directories(options.dataDir + "/runs");
    std::filesystem::copy_file(s_file, options.dataDir + "/runs/best-map" + std::to_string(kMap) + "-car" +
                                           std::to_string(kCar) + ".rrrun");
    RunArchive::setGhostAllowed(true);
    rr::AppRunner runner(*ridgerunEntry(), options);
    replay->attach(runner);
    int compared = 0, apart = 0;
    rr::Director::getInstance()->addFrameHook([&] {
        GameScene* game = runningLayer<GameScene>();
        GhostCar* ghost = game ? game->getGhostCar() : nullptr;
        if (!ghost || game->getPhysicsSteps() % RunRecording::kPoseInterval != 0 || game->isRunOver()) {
            return;
        }
        rr::Sprite* parts[kPosePartCount];
        game->partSprites(parts);
        // The ghost's sprites are its children in drawing order: head, driver's body, car, wheels.
        constexpr int kDrawOrder[kPosePartCount] = {4, 3, 0, 1, 2};
        const auto& shadows = ghost->getChildren();
        ASSERT_EQ(shadows.size(), static_cast<size_t>(kPosePartCount));
        for (int i = 0; i < kPosePartCount; ++i) {
            const rr::Sprite* car = parts[kDrawOrder[i]];
            const rr::Node* shadow = shadows[static_cast<size_t>(i)].get();
            apart += car->getPosition().x != shadow->getPosition().x ||
                     car->getPosition().y != shadow->getPosition().y ||
                     car->getRotation() != shadow->getRotation();
        }
        ++compared;
    });
    const int code = replay->finish(runner.run());
    RunArchive::setGhostAllowed(true);
    RunArchive::setStoring(true);
    DataUtil::resetStateForTesting();
    EXPECT_EQ(code, 0);
    EXPECT_GT(compared, 50);
    EXPECT_EQ(apart, 0);
}

// Watched at double speed (F), the replay takes two recorded ticks a frame, each with the interval it was
// recorded with, and still matches digest for digest; paused (Space), frames go by and no tick runs.
TEST_F(WallClockRunTest, ItsReplayAtDoubleSpeedStaysExactAndPausedRunsNoTick) {
    struct Case {
        rr::KeyCode key;
        int frameLimit; // -1: to the end
        RunReplay::Status status;
    };
    for (const Case& c : {Case{rr::KeyCode::F, -1, RunReplay::Status::Matched},
                          Case{rr::KeyCode::Space, 30, RunReplay::Status::Running}}) {
        rr::RunOptions options;
        options.contentDir = RIDGERUN_CONTENT_DIR;
        options.headless = true;
        options.frames = c.frameLimit;
        std::string error;
        std::unique_ptr<ReplayCommand> replay = ReplayCommand::create(s_file, false, options, error);
        ASSERT_NE(replay, nullptr) << error;
        rr::AppRunner runner(*ridgerunEntry(), options);
        replay->attach(runner);
        static_cast<rr::InputSink&>(runner).keyPressed(c.key);
        int ticks = 0;
        const int hook = rr::Director::getInstance()->addFrameHook([&] { ++ticks; });
        const int code = replay->finish(runner.run());
        rr::Director::getInstance()->removeFrameHook(hook);
        RunArchive::setStoring(true);
        RunArchive::setGhostAllowed(true);
        DataUtil::resetStateForTesting();
        EXPECT_EQ(code, 0);
        EXPECT_EQ(replay->status(), c.status) << static_cast<int>(c.key);
        if (c.key == rr::KeyCode::Space) {
            EXPECT_EQ(ticks, 0) << "a paused replay runs no tick";
        }
    }
}
