#include "game/GhostCar.h"
#include "engine/base/Random.h"
#include "game/GameScene.h"
#include "game/PhysicsClock.h"
#include "game/RunStarter.h"
#include "game/record/RunArchive.h"
#include "game/record/RunRecorder.h"
#include "support/GameFixture.h"
#include "support/LogCapture.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace rr;

namespace {

GameScene* gameSceneOf(Scene* scene) {
    for (const RefPtr<Node>& child : scene->getChildren()) {
        if (auto* game = dynamic_cast<GameScene*>(child.get())) {
            return game;
        }
    }
    return nullptr;
}

} // namespace

// Each run starts from the same random state and physics clock, so two runs with the same input match.
class GhostCarTest : public test::GameFixture {
protected:
    void TearDown() override {
        RunArchive::setGhostAllowed(true);
        GameFixture::TearDown();
    }
    GameScene* start() {
        Random::setState(42);
        PhysicsClock::setAccumulator(0);
        RefPtr<Scene> scene = startRun(1, 1);
        frames(1);
        return gameSceneOf(scene.get());
    }
    // Idles, then holds the gas for `frames` frames; returns the busiest frame's draw calls.
    int drive(int idle, int held) {
        frames(idle);
        press("Panel_Menu/Button_Gas");
        int most = 0;
        for (int i = 0; i < held; ++i) {
            frames(1);
            most = std::max(most, m_renderer.drawCallCount());
        }
        release("Panel_Menu/Button_Gas");
        return most;
    }
    // A first run, out of fuel after 5 s of gas: the best of map 1 with car 1 (a run left through the
    // pause menu counts for nothing, so it would not be one).
    void recordBest() {
        GameScene* game = start();
        ASSERT_NE(game, nullptr);
        drive(30, 300);
        game->gameOver(1);
        Director::getInstance()->replaceScene(Scene::create());
        frames(1);
        RunRecording best;
        ASSERT_TRUE(RunArchive::loadBest(1, 1, best));
    }
};

TEST_F(GhostCarTest, NoGhostWithoutABestRunOrWithTheSettingOff) {
    GameScene* game = start();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getGhostCar(), nullptr);
    recordBest();
    store()->setBoolForKey("ghost", false);
    EXPECT_EQ(start()->getGhostCar(), nullptr);
    store()->setBoolForKey("ghost", true);
    EXPECT_NE(start()->getGhostCar(), nullptr);
}

// The ghost is one picture, a draw call of its own just before the car's, which it does not split.
TEST_F(GhostCarTest, TheBestRunDrivesAlongFromTheFirstPressAndAddsOneDrawCall) {
    recordBest();
    RunArchive::setGhostAllowed(false);
    ASSERT_NE(start(), nullptr);
    const int withoutGhost = drive(30, 240);

    RunArchive::setGhostAllowed(true);
    GameScene* game = start();
    ASSERT_NE(game, nullptr);
    GhostCar* ghost = game->getGhostCar();
    ASSERT_NE(ghost, nullptr);
    // Before this run's first press the ghost waits at the point where its own run started.
    frames(120);
    EXPECT_EQ(ghost->ghostStep(game->getPhysicsSteps(), game->getRunRecorder()->startStep()), 30);
    const int withGhost = drive(0, 240);
    EXPECT_EQ(game->getRunRecorder()->startStep(), 120);
    EXPECT_EQ(ghost->ghostStep(game->getPhysicsSteps(), game->getRunRecorder()->startStep()), 30 + 240);
    EXPECT_EQ(withGhost, withoutGhost + 1);
    // Within the driving frame's budget (DrawCallBudgetTest).
    EXPECT_LE(withGhost, 8);
}

TEST_F(GhostCarTest, TheGhostChangesNothingInTheRun) {
    recordBest();
    uint64_t digests[2] = {};
    for (bool ghostOn : {false, true}) {
        RunArchive::setGhostAllowed(ghostOn);
        GameScene* game = start();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->getGhostCar() != nullptr, ghostOn);
        drive(30, 400);
        frames(60);
        digests[ghostOn] = game->getRunRecorder()->stateDigest();
    }
    EXPECT_EQ(digests[0], digests[1]);
}

// The best run is read as every run starts: a directory there aborted the start, a FIFO blocked it for
// ever and /dev/zero read until memory ran out. Each now starts the run without a ghost and says why.
TEST_F(GhostCarTest, AHostileBestNeitherAbortsNorBlocksTheStartOfARun) {
    std::filesystem::create_directories(RunArchive::directory());
    const std::string best = RunArchive::bestPath(1, 1);
    for (int kind = 0; kind < 4; ++kind) {
        std::filesystem::remove_all(best);
        if (kind == 0) {
            std::filesystem::create_directories(best);
        } else if (kind == 1) {
            ASSERT_EQ(mkfifo(best.c_str(), 0600), 0);
        } else if (kind == 2) {
            std::filesystem::create_symlink("/dev/zero", best);
        } else {
            std::ofstream(best, std::ios::binary).put('R');
            std::filesystem::resize_file(best, RecordingLimits::kMaxFileBytes + 1);
        }
        test::LogCapture log;
        GameScene* game = start();
        ASSERT_NE(game, nullptr) << kind;
        EXPECT_EQ(game->getGhostCar(), nullptr) << kind;
        EXPECT_TRUE(log.contains("skipped: " + best)) << kind;
        Director::getInstance()->replaceScene(Scene::create());
        frames(1);
    }
}
