// The driving game's costs, headless on the real content: one game frame against the raw Box2D step of
// the same world built without the game, a terrain rebuild, heap allocations in steady driving, and how
// fast a bot run goes. Run: ridgerun_bench --benchmark_filter=Driving
#include "AllocCount.h"
#include "AllocWindow.h"
#include "WorldCopy.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/Widget.h"
#include "game/GameScene.h"
#include "game/GhostCar.h"
#include "game/MapLayer.h"
#include "game/RunStarter.h"
#include "game/record/RunArchive.h"
#include "game/record/RunRecorder.h"
#include "host/HttpClientUtil.h"
#include "state/DataUtil.h"
#include "support/HeadlessGame.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// Every heap allocation of the process, at the C level (tools/alloc_count), counted while a benchmark asks.
namespace {} // namespace

namespace {

constexpr float kStep = 1.0f / 60.0f;

class SilentAudio : public rr::AudioEngine {
public:
    void preloadEffect(const std::string&) override {}
    int playEffect(const std::string&) override { return 1; }
    void setEffectVolume(int, float) override {}
    void stopAllEffects() override {}
    void playBackgroundMusic(const std::string&, bool) override {}
    void setBackgroundMusicVolume(float) override {}
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
    void stopBackgroundMusic() override {}
    void playLoop(const std::string&) override {}
    void setLoopPitch(float) override {}
    void setLoopVolume(float) override {}
    void pauseLoop() override {}
    void resumeLoop() override {}
    void stopLoop() override {}
};

// A run of map 1 with car 1 at level 1, headless on the virtual clock, with its own settings file.
class HeadlessRun {
public:
    HeadlessRun() {
        rr::Log::setMinimumLevel(rr::LogLevel::Error);
        m_dir = std::filesystem::temp_directory_path() / ("ridgerun-drive-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        rr::test::setUpHeadlessGame(m_renderer, m_dir.string() + "/");
        HttpClientUtil::setBaseUrl("");
        DataUtil::getInstance()->initLanguage();
        rr::Audio::set(std::make_unique<SilentAudio>());
        m_scene = startRun(1, 1);
        m_game = m_scene && !m_scene->getChildren().empty()
                     ? dynamic_cast<GameScene*>(m_scene->getChildren().front().get())
                     : nullptr;
    }
    ~HeadlessRun() {
        rr::Director::getInstance()->reset();
        rr::Director::getInstance()->setRenderer(nullptr);
        rr::Audio::set(nullptr);
        rr::SettingsStore::getInstance()->close();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    GameScene* game() const { return m_game; }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            rr::Director::getInstance()->mainLoop(kStep);
        }
    }
    // Holds the gas pedal as a finger would.
    void holdGas() { m_game->gasCallBack(nullptr, rr::ui::Widget::TouchEventType::BEGAN); }
    // Settles the car for half a second, then drives `framesOnGas` frames on the gas. Null (with the
    // benchmark skipped) when the run did not start.
    GameScene* startDriving(benchmark::State& state, int framesOnGas) {
        if (!m_game) {
            state.SkipWithError("the run did not start");
            return nullptr;
        }
        frames(30);
        holdGas();
        frames(framesOnGas);
        return m_game;
    }

private:
    rr::NullRenderer m_renderer;
    std::filesystem::path m_dir;
    rr::RefPtr<rr::Scene> m_scene;
    GameScene* m_game = nullptr;
};

double secondsOf(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The two sides of the comparison as functions of their own, so that callgrind's inclusive cost of each
// is the instruction count of that side alone (scripts/measure-performance reads them).
__attribute__((noinline)) void drivingUpdate(GameScene* game) {
    game->update(kStep);
}
__attribute__((noinline)) void rawBox2dStep(b2World* world) {
    world->Step(kStep, 3, 2);
    world->ClearForces();
}

// One driving frame (the game's update with one physics step, every frame counted, terrain rebuilds
// included) against one raw step of a copy of its world. The copy is made afresh every half second so
// it stays on the same road, and warmed up for a few untimed steps so its contacts are as settled as the
// game's. RIDGERUN_DRIVING_FRAMES sets the frame count (fewer under callgrind).
void BM_DrivingUpdateVsRawStep(benchmark::State& state) {
    HeadlessRun run;
    GameScene* game = run.startDriving(state, 180);
    if (!game) {
        return;
    }
    std::unique_ptr<b2World> raw;
    double gameSeconds = 0, rawSeconds = 0, steadyGameSeconds = 0, steadyRawSeconds = 0, rebuildSeconds = 0;
    long frames = 0, rebuilds = 0, sinceClone = 30;
    for (auto _ : state) {
        if (game->isRunOver()) {
            state.SkipWithError("the run ended during the benchmark");
            break;
        }
        if (sinceClone++ >= 30) {
            raw = cloneWorld(game->getWorld());
            for (int i = 0; i < 5; ++i) {
                raw->Step(kStep, 3, 2);
            }
            sinceClone = 0;
        }
        const int rebuildsBefore = game->getMapLayer()->getRebuildCount();
        const auto t0 = std::chrono::steady_clock::now();
        drivingUpdate(game);
        const auto t1 = std::chrono::steady_clock::now();
        rawBox2dStep(raw.get());
        const auto t2 = std::chrono::steady_clock::now();
        ++frames;
        gameSeconds += secondsOf(t1 - t0);
        rawSeconds += secondsOf(t2 - t1);
        if (game->getMapLayer()->getRebuildCount() != rebuildsBefore) {
            ++rebuilds;
            rebuildSeconds += secondsOf(t1 - t0) - secondsOf(t2 - t1);
        } else {
            steadyGameSeconds += secondsOf(t1 - t0);
            steadyRawSeconds += secondsOf(t2 - t1);
        }
        state.SetIterationTime(secondsOf(t1 - t0));
    }
    if (frames > 0) {
        state.counters["game_us"] = gameSeconds / frames * 1e6;
        state.counters["raw_step_us"] = rawSeconds / frames * 1e6;
        state.counters["ratio"] = gameSeconds / rawSeconds;
        state.counters["ratio_without_rebuilds"] =
            steadyRawSeconds > 0 ? steadyGameSeconds / steadyRawSeconds : 0;
        state.counters["rebuild_extra_us"] = rebuilds ? rebuildSeconds / rebuilds * 1e6 : 0;
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["rebuild_frames"] = static_cast<double>(rebuilds);
}
long drivingFrames() {
    const char* frames = std::getenv("RIDGERUN_DRIVING_FRAMES");
    return frames && std::atol(frames) > 0 ? std::atol(frames) : 2000;
}
BENCHMARK(BM_DrivingUpdateVsRawStep)
    ->UseManualTime()
    ->Iterations(drivingFrames())
    ->Unit(benchmark::kMicrosecond);

// resetHillVertices with a changed window: curve, strips and ground body from scratch.
void BM_DrivingTerrainRebuild(benchmark::State& state) {
    HeadlessRun run;
    if (!run.game()) {
        state.SkipWithError("the run did not start");
        return;
    }
    MapLayer* layer = run.game()->getMapLayer();
    // Two car positions 40 m apart have different windows; past the first pick-ups nothing more is placed.
    layer->setOffsetX({60.0f, 6.0f});
    layer->setOffsetX({100.0f, 6.0f});
    bool flip = false;
    const int before = layer->getRebuildCount();
    b2World* world = run.game()->getWorld();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        layer->setOffsetX({flip ? 60.0f : 100.0f, 6.0f});
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(secondsOf(t1 - t0));
        flip = !flip;
        // A step between rebuilds, as in the game: Box2D's broad phase only settles new proxies there.
        world->Step(kStep, 3, 2);
    }
    state.counters["edges"] = layer->getBorderVertexCount() - 1;
    state.counters["rebuilds_per_call"] =
        static_cast<double>(layer->getRebuildCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrivingTerrainRebuild)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Heap allocations in steady driving: the game's update in frames without a rebuild, and whole frames
// (schedules, actions, drawing through the null renderer) likewise.
void BM_DrivingSteadyFrameAllocations(benchmark::State& state) {
    HeadlessRun run;
    GameScene* game = run.startDriving(state, 180);
    if (!game) {
        return;
    }
    if (!alloc_count_available()) {
        state.SkipWithError("allocations are not counted in a sanitizer build");
        return;
    }
    long everyAllocations = 0, everyFrames = 0;
    long updateAllocations = 0, updateFrames = 0, frameAllocations = 0, wholeFrames = 0;
    long quietAllocations = 0, quietUpdateAllocations = 0, quietFrames = 0;
    for (auto _ : state) {
        const int rebuildsBefore = game->getMapLayer()->getRebuildCount();
        const int coinsBefore = DataUtil::iCurrentCoins;
        const int distanceBefore = DataUtil::iCurrentDistance;
        startCounting();
        game->update(kStep);
        const long inUpdate = stopCounting();
        startCounting();
        rr::Director::getInstance()->mainLoop(0); // no physics step: schedules, actions and drawing only
        // The actions move on by the frame, as in play, so that pick-ups end and their slots come free.
        rr::Director::getInstance()->getActionManager()->update(kStep);
        const long inFrame = stopCounting();
        everyAllocations += inUpdate + inFrame;
        ++everyFrames;
        // Frames that rebuilt the terrain or credited coins are not steady.
        if (game->getMapLayer()->getRebuildCount() != rebuildsBefore ||
            DataUtil::iCurrentCoins != coinsBefore) {
            continue;
        }
        updateAllocations += inUpdate;
        ++updateFrames;
        frameAllocations += inFrame;
        ++wholeFrames;
        // Frames in which the distance (and so every HUD text) stayed the same.
        if (DataUtil::iCurrentDistance == distanceBefore) {
            quietAllocations += inUpdate + inFrame;
            quietUpdateAllocations += inUpdate;
            ++quietFrames;
        }
    }
    state.counters["allocs_per_update"] = updateFrames ? double(updateAllocations) / updateFrames : -1;
    state.counters["allocs_per_whole_frame"] = wholeFrames ? double(frameAllocations) / wholeFrames : -1;
    state.counters["allocs_per_frame_same_hud"] = quietFrames ? double(quietAllocations) / quietFrames : -1;
    state.counters["allocs_per_update_same_hud"] =
        quietFrames ? double(quietUpdateAllocations) / quietFrames : -1;
    state.counters["allocs_per_frame_every"] = everyFrames ? double(everyAllocations) / everyFrames : -1;
    state.counters["steady_frames"] = static_cast<double>(updateFrames);
    state.counters["same_hud_frames"] = static_cast<double>(quietFrames);
}
BENCHMARK(BM_DrivingSteadyFrameAllocations)->Iterations(1200)->Unit(benchmark::kMicrosecond);

// Puts `count` coins of every kind in turn on the road from terrain x `from` on, 30 px apart, at height y.
void placeCoins(GameScene* game, int count, float from, float y) {
    for (int i = 0; i < count; ++i) {
        game->getRun()->terrain().placePickUp(i % 4, from + 30.0f * static_cast<float>(i), y);
    }
}

// A whole driving frame (update, schedules, actions, drawing through the null renderer) with the given
// number of extra coins lying on the road beyond where the car gets to in the benchmark: their cost should
// not show. Every frame counted, rebuilds and the road's own pick-ups included; each count drives the same
// run from the same seed.
void BM_DrivingCoinsOnTheRoad(benchmark::State& state) {
    rr::Random::seed(7);
    HeadlessRun run;
    GameScene* game = run.startDriving(state, 180);
    if (!game) {
        return;
    }
    MapLayer* layer = game->getMapLayer();
    const float carX = game->getCarSprite()->getPositionX();
    placeCoins(game, static_cast<int>(state.range(0)), carX + 25000.0f, game->getCarSprite()->getPositionY());
    double seconds = 0;
    long frames = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        rr::Director::getInstance()->mainLoop(kStep);
        const auto t1 = std::chrono::steady_clock::now();
        seconds += secondsOf(t1 - t0);
        ++frames;
        state.SetIterationTime(secondsOf(t1 - t0));
    }
    if (game->isRunOver()) {
        state.SkipWithError("the run ended during the benchmark");
    }
    state.counters["frame_us"] = frames ? seconds / frames * 1e6 : 0;
    state.counters["layer_children"] = static_cast<double>(layer->getChildrenCount());
}
BENCHMARK(BM_DrivingCoinsOnTheRoad)
    ->Arg(0)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(1200)
    ->Unit(benchmark::kMicrosecond);

// Heap allocations of picking up: every half second a coin (every kind in turn) or, every fourth time, a
// canister is put where the car is; the whole frame that takes it and the frames until its pick-up ends
// (the coin credited, the canister's refill) are counted, but for the frame after a credit, in which the
// HUD writes its coin text (the label's own cost).
void BM_DrivingPickUpAllocations(benchmark::State& state) {
    HeadlessRun run;
    GameScene* game = run.startDriving(state, 180);
    if (!game) {
        return;
    }
    if (!alloc_count_available()) {
        state.SkipWithError("allocations are not counted here");
        return;
    }
    RunTerrain& terrain = game->getRun()->terrain();
    long takeAllocations = 0, takes = 0, afterAllocations = 0, afterFrames = 0;
    int placed = 0;
    for (auto _ : state) {
        const int which = placed % 4 == 3 ? kCanisterList : placed % 4;
        ++placed;
        const rr::Vec2 at = game->getCarSprite()->getPosition();
        terrain.placePickUp(which, at.x, at.y);
        const size_t before = terrain.pickUps(which).size();
        startCounting();
        run.frames(1);
        const long inTake = stopCounting();
        if (terrain.pickUps(which).size() < before) {
            takeAllocations += inTake;
            ++takes;
        }
        // The rest of the half second: the pick-up's actions run to their end.
        bool credited = false;
        for (int i = 0; i < 29; ++i) {
            const int coins = DataUtil::iCurrentCoins;
            startCounting();
            run.frames(1);
            const long inFrame = stopCounting();
            if (!credited) {
                afterAllocations += inFrame;
                ++afterFrames;
            }
            credited = DataUtil::iCurrentCoins != coins;
        }
        if (game->isRunOver()) {
            state.SkipWithError("the run ended during the benchmark");
            break;
        }
    }
    state.counters["allocs_per_take"] = takes ? double(takeAllocations) / takes : -1;
    state.counters["allocs_per_frame_after"] = afterFrames ? double(afterAllocations) / afterFrames : -1;
    state.counters["takes"] = static_cast<double>(takes);
}
BENCHMARK(BM_DrivingPickUpAllocations)->Iterations(40)->Unit(benchmark::kMillisecond);

// The recording stage's cost in a driving update: what the recorder takes of the run as it records (a pose
// after every 4th step, a world digest after every 60th), timed apart from the update, with its heap
// allocations.
void BM_DrivingRecordingStage(benchmark::State& state) {
    HeadlessRun run;
    GameScene* game = run.startDriving(state, 60);
    if (!game) {
        return;
    }
    const RunRecorder* probe = game->getRunRecorder();
    uint64_t digests = 0;
    using Clock = std::chrono::steady_clock;
    double updateSeconds = 0, recordSeconds = 0;
    long allocations = 0, frames = 0;
    const bool counting = alloc_count_available();
    for (auto _ : state) {
        const auto start = Clock::now();
        game->update(kStep);
        const auto updated = Clock::now();
        if (counting) {
            startCounting();
        }
        const int steps = game->getPhysicsSteps();
        if (steps % RunRecording::kCheckpointInterval == 0) {
            digests ^= probe->stateDigest();
        }
        if (steps % RunRecording::kPoseInterval == 0) {
            const CarPose pose = probe->currentPose();
            benchmark::DoNotOptimize(pose);
        }
        if (counting) {
            allocations += stopCounting();
        }
        const auto recorded = Clock::now();
        updateSeconds += std::chrono::duration<double>(updated - start).count();
        recordSeconds += std::chrono::duration<double>(recorded - updated).count();
        ++frames;
    }
    state.counters["update_us"] = updateSeconds / frames * 1e6;
    state.counters["record_ns"] = recordSeconds / frames * 1e9;
    benchmark::DoNotOptimize(digests);
    state.counters["record_share_percent"] = recordSeconds / updateSeconds * 100;
    state.counters["record_allocs_per_frame"] = counting ? double(allocations) / frames : -1;
}
BENCHMARK(BM_DrivingRecordingStage)->Iterations(3600)->Unit(benchmark::kMicrosecond);

// A whole driving frame (update, schedules, actions, drawing through the null renderer) with the best
// run's ghost beside the car and with it switched off, frame by frame in the same run.
void BM_DrivingGhostFrameCost(benchmark::State& state) {
    HeadlessRun first;
    if (!first.game()) {
        state.SkipWithError("the run did not start");
        return;
    }
    first.frames(30);
    first.holdGas();
    first.frames(1200);
    // Only a run that ended counts as a best (one left through the pause menu does not).
    first.game()->gameOver(1);
    rr::RefPtr<rr::Scene> scene = startRun(1, 1);
    first.frames(1);
    GameScene* game = dynamic_cast<GameScene*>(scene->getChildren().front().get());
    GhostCar* ghost = game ? game->getGhostCar() : nullptr;
    if (!ghost) {
        state.SkipWithError("no ghost in the second run");
        return;
    }
    first.frames(30);
    game->gasCallBack(nullptr, rr::ui::Widget::TouchEventType::BEGAN);
    using Clock = std::chrono::steady_clock;
    double seconds[2] = {};
    long frames[2] = {};
    for (auto _ : state) {
        const int shown = static_cast<int>(frames[0] + frames[1]) % 2;
        ghost->setVisible(shown != 0);
        const auto start = Clock::now();
        rr::Director::getInstance()->mainLoop(kStep);
        seconds[shown] += std::chrono::duration<double>(Clock::now() - start).count();
        ++frames[shown];
    }
    state.counters["frame_us_without_ghost"] = seconds[0] / frames[0] * 1e6;
    state.counters["frame_us_with_ghost"] = seconds[1] / frames[1] * 1e6;
    state.counters["ghost_extra_percent"] = (seconds[1] / frames[1] / (seconds[0] / frames[0]) - 1) * 100;
}
BENCHMARK(BM_DrivingGhostFrameCost)->Iterations(2400)->Unit(benchmark::kMicrosecond);

// A bot holding the gas on map 1 until the run ends (or two minutes of game time): game seconds
// simulated per wall second, headless and undrawn.
void BM_DrivingHeadlessBotRun(benchmark::State& state) {
    double gameSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        HeadlessRun run;
        if (!run.game()) {
            state.SkipWithError("the run did not start");
            return;
        }
        // As in a headless run of the game: nobody sees the bot, so its frames are not drawn.
        rr::Director::getInstance()->setDrawsFrames(false);
        const auto t0 = std::chrono::steady_clock::now();
        run.frames(30);
        run.holdGas();
        int frames = 30;
        while (!run.game()->isRunOver() && frames < 120 * 60) {
            run.frames(1);
            ++frames;
        }
        const auto t1 = std::chrono::steady_clock::now();
        gameSeconds += frames / 60.0;
        wallSeconds += secondsOf(t1 - t0);
        state.SetIterationTime(secondsOf(t1 - t0));
        state.counters["end_code"] = run.game()->getRunEndCode();
        state.counters["distance_m"] = DataUtil::iCurrentDistance;
    }
    state.counters["game_s_per_wall_s"] = gameSeconds / wallSeconds;
}
BENCHMARK(BM_DrivingHeadlessBotRun)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
