// Draw calls per frame of each screen, counted headless with the batching the GL backend uses, and the
// frame's cost on the CPU alone (scene update, tree walk, batching). With RIDGERUN_BATCH_REPORT=FILE the
// batches of each screen's busiest frame are written to FILE with the nodes that made them, and what
// changes to the content or the engine would save.
#include "bench/BatchRecorder.h"

#include "engine/audio/AudioEngine.h"
#include "engine/audio/recording/RecordingAudio.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/ScriptDriver.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/RunStarter.h"
#include "host/HttpClientUtil.h"
#include "menus/SelectMapScene.h"
#include "state/DataUtil.h"
#include "support/HeadlessGame.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr double kFrame = 1.0 / 60.0;

class NoHost : public rr::ScriptHost {
public:
    void background() override {}
    void foreground() override {}
    bool hostSet(const std::string&, const std::string&, std::string&) override { return true; }
    bool screenshot(const std::string&, std::string& error) override {
        error = "no pixels here";
        return false;
    }
};

// The game as the headless runner sets it up, drawing into the batch recorder, with downloads off and a
// settings store of its own.
class RecordedGame {
public:
    RecordedGame() {
        m_dataDir =
            std::filesystem::temp_directory_path() / ("ridgerun-drawcalls-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dataDir);
        // Each screen starts as a new process would, first start included.
        rr::test::setUpHeadlessGame(m_recorder, m_dataDir + "/");
        HttpClientUtil::setBaseUrl("");
        rr::Director::getInstance()->setAnimationInterval(kFrame);
        rr::Audio::set(std::make_unique<rr::RecordingAudio>());
    }
    ~RecordedGame() {
        rr::Director* director = rr::Director::getInstance();
        director->reset();
        director->setRenderer(nullptr);
        rr::Audio::set(nullptr);
        rr::SettingsStore::getInstance()->close();
        // The caches keep their textures, as they do in the game (animations hold frames of them); a GL
        // backend later in the run uploads the pixels of a texture loaded here when it first draws it.
        DataUtil::resetStateForTesting();
        std::error_code ignored;
        std::filesystem::remove_all(m_dataDir, ignored);
    }

    // Plays the script's lines (widget paths, waits) to the end, one frame at a time.
    bool play(const std::string& script, std::string& error) {
        rr::ScriptDriver driver;
        if (!driver.loadText(script, "bench", error)) {
            return false;
        }
        for (;;) {
            rr::ScriptDriver::Status status = driver.step(m_host, kFrame);
            if (status == rr::ScriptDriver::Status::Failed) {
                error = driver.error();
                return false;
            }
            frame();
            if (status == rr::ScriptDriver::Status::Finished) {
                return true;
            }
        }
    }
    void frame() { rr::Director::getInstance()->mainLoop(kFrame); }
    BatchRecorder& recorder() { return m_recorder; }

private:
    BatchRecorder m_recorder;
    NoHost m_host;
    std::string m_dataDir;
};

// The frame of the screen that needed the most draw calls, with what made each batch.
struct WorstFrame {
    int drawCalls = -1;
    double coveredScreens = 0; // the most of any frame watched, not only of this one
    std::vector<BatchRecorder::BatchInfo> batches;
    std::vector<std::pair<std::string, int>> whatIfs;
};

// The changes that could bring a frame's draw calls further down, each on top of the one before.
std::vector<std::pair<std::string, int>> whatIfs(const BatchRecorder& recorder) {
    BatchRecorder::WhatIf labelsAbove;
    labelsAbove.labelsAfterImages = true;
    BatchRecorder::WhatIf oneUiSheet = labelsAbove;
    oneUiSheet.sameSheet["res/ui.png"] = "res/game.png";
    BatchRecorder::WhatIf withCar = oneUiSheet;
    withCar.sameSheet["physics/car_images.png"] = "res/game.png";
    return {
        {"A: labels above the images (a global z; only where no image covers a label, as in the HUD)",
         recorder.drawCallsIf(labelsAbove)},
        {"B: A + the ui.png frames packed into game.png", recorder.drawCallsIf(oneUiSheet)},
        {"C: B + the car frames packed into game.png", recorder.drawCallsIf(withCar)},
    };
}

// Runs frames, keeping the one with the most draw calls (the first of equals).
WorstFrame watchFrames(RecordedGame& game, int frames) {
    WorstFrame worst;
    for (int i = 0; i < frames; ++i) {
        game.frame();
        worst.coveredScreens = std::max(worst.coveredScreens, game.recorder().coveredScreens());
        if (game.recorder().drawCallCount() > worst.drawCalls) {
            worst.drawCalls = game.recorder().drawCallCount();
            worst.batches = game.recorder().describeLastFrame(rr::Director::getInstance()->getRunningScene());
            worst.whatIfs = whatIfs(game.recorder());
        }
    }
    return worst;
}

void writeReport(const std::string& screen, const WorstFrame& worst) {
    const char* path = std::getenv("RIDGERUN_BATCH_REPORT");
    static std::set<std::string> written;
    if (!path || !written.insert(screen).second) {
        return;
    }
    std::FILE* out = std::fopen(path, "a");
    if (!out) {
        return;
    }
    std::fprintf(out, "## %s: %d draw calls, %zu batches\n\n", screen.c_str(), worst.drawCalls,
                 worst.batches.size());
    std::fprintf(out, "| # | draws | what | quads | nodes (quads) |\n|---|---|---|---|---|\n");
    int index = 0;
    for (const BatchRecorder::BatchInfo& batch : worst.batches) {
        std::string what = batch.isCommand ? "custom command"
                                           : batch.texture + " " + std::to_string(batch.textureWidth) + "x" +
                                                 std::to_string(batch.textureHeight) +
                                                 (batch.additive ? ", additive" : "");
        std::string nodes;
        for (const auto& [node, count] : batch.nodes) {
            nodes += (nodes.empty() ? "" : ", ") + node +
                     (batch.isCommand ? "" : " (" + std::to_string(count) + ")");
        }
        std::fprintf(out, "| %d | %d | %s | %zu | %s |\n", ++index, batch.drawCalls, what.c_str(),
                     batch.quadCount, nodes.c_str());
    }
    std::fprintf(out, "\n| Change | Draw calls |\n|---|---|\n| as it is | %d |\n", worst.drawCalls);
    for (const auto& [change, calls] : worst.whatIfs) {
        std::fprintf(out, "| %s | %d |\n", change.c_str(), calls);
    }
    std::fprintf(out, "\n");
    std::fclose(out);
}

struct Screen {
    const char* name;
    bool driving;       // starts with a run on map 1 with car 1 instead of the map selection
    const char* script; // how to get there from the start
    int watchedFrames;  // frames on the screen searched for the one with the most draw calls
};

// Map selection is the first scene; Button_Go leads on to the car selection, the upgrade screen and the run.
const Screen kScreens[] = {
    {"map selection", false, "wait 0.5", 120},
    {"car selection", false, "wait 1\ntap Panel_Menu/Button_Go\nwait 1", 120},
    {"upgrade", false, "wait 1\ntap Panel_Menu/Button_Go\nwait 1\ntap Panel_Menu/Button_Go\nwait 1", 120},
    {"driving, at the start", true, "wait 0.5", 120},
    {"driving, on the gas", true, "press Panel_Menu/Button_Gas", 600},
    {"pause", true,
     "press Panel_Menu/Button_Gas\n"
     "wait 2\n"
     "release Panel_Menu/Button_Gas\n"
     "tap Panel_Menu/Button_Pause\n"
     "wait 1",
     120},
};

void BM_ScreenDrawCalls(benchmark::State& state) {
    const Screen& screen = kScreens[state.range(0)];
    state.SetLabel(screen.name);
    RecordedGame game;
    if (screen.driving) {
        startRun(1, 1);
    } else {
        rr::Director::getInstance()->runWithScene(SelectMapScene::createScene());
    }
    std::string error;
    if (!game.play(screen.script, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Some time on the screen before the timed frames: blinking hints and pick-ups come and go.
    WorstFrame worst = watchFrames(game, screen.watchedFrames);
    writeReport(screen.name, worst);
    for (auto _ : state) {
        game.frame();
    }
    state.counters["draw_calls"] = game.recorder().drawCallCount();
    state.counters["max_draw_calls"] = worst.drawCalls;
    state.counters["covered_screens"] = game.recorder().coveredScreens();
    state.counters["max_covered_screens"] = worst.coveredScreens;
}
// A second of frames: the screen stays what it is named (a run left alone ends, out of fuel).
BENCHMARK(BM_ScreenDrawCalls)
    ->DenseRange(0, std::size(kScreens) - 1)
    ->Iterations(60)
    ->Unit(benchmark::kMicrosecond);

} // namespace
