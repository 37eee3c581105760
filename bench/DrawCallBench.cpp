// Draw calls per frame of each screen, counted headless with the batching the GL backend uses, and the
// frame's cost on the CPU alone (scene update, tree walk, batching). With RIDGERUN_BATCH_REPORT=FILE the
// batches of each screen's frame are written to FILE with the nodes that made them.
#include "bench/BatchRecorder.h"

#include "engine/audio/AudioEngine.h"
#include "engine/audio/recording/RecordingAudio.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/ScriptDriver.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/RunStarter.h"
#include "menus/SelectMapScene.h"
#include "platform/HttpClientUtil.h"
#include "state/DataUtil.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

constexpr float kWidth = 960;
constexpr float kHeight = 540;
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
        rr::FileUtils* files = rr::FileUtils::getInstance();
        files->setResourceRoot(RIDGERUN_CONTENT_DIR);
        files->setWritablePath(m_dataDir);
        files->setSearchPaths({"res", "physics"});
        rr::SettingsStore::getInstance()->open(files->getWritablePath() + "settings.db");
        HttpClientUtil::setBaseUrl("");
        // Each screen starts as a new process would, first start included.
        DataUtil::resetStateForTesting();
        rr::Director* director = rr::Director::getInstance();
        director->reset();
        director->setAnimationInterval(kFrame);
        director->setRenderer(&m_recorder);
        director->setFrameSize(kWidth, kHeight);
        director->setDesignResolutionSize(kWidth, kHeight);
        rr::Audio::set(std::make_unique<rr::RecordingAudio>());
    }
    ~RecordedGame() {
        rr::Director* director = rr::Director::getInstance();
        director->reset();
        director->setRenderer(nullptr);
        rr::Audio::set(nullptr);
        rr::SettingsStore::getInstance()->close();
        // These textures have sizes but no pixels: a drawing backend later in the run must load its own.
        rr::SpriteFrameCache::getInstance()->removeAll();
        rr::TextureCache::getInstance()->removeAllTextures();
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

void writeReport(const std::string& screen, RecordedGame& game) {
    const char* path = std::getenv("RIDGERUN_BATCH_REPORT");
    static std::set<std::string> written;
    if (!path || !written.insert(screen).second) {
        return;
    }
    std::FILE* out = std::fopen(path, "a");
    if (!out) {
        return;
    }
    auto batches = game.recorder().describeLastFrame(rr::Director::getInstance()->getRunningScene());
    std::fprintf(out, "## %s: %d draw calls, %zu batches\n\n", screen.c_str(),
                 game.recorder().drawCallCount(), batches.size());
    std::fprintf(out, "| # | draws | what | quads | nodes (quads) |\n|---|---|---|---|---|\n");
    int index = 0;
    for (const BatchRecorder::BatchInfo& batch : batches) {
        std::string what = batch.isCommand ? "custom command"
                                           : batch.texture + " " + std::to_string(batch.textureWidth) + "x" +
                                                 std::to_string(batch.textureHeight);
        std::string nodes;
        for (const auto& [node, count] : batch.nodes) {
            nodes += (nodes.empty() ? "" : ", ") + node +
                     (batch.isCommand ? "" : " (" + std::to_string(count) + ")");
        }
        std::fprintf(out, "| %d | %d | %s | %zu | %s |\n", ++index, batch.drawCalls, what.c_str(),
                     batch.quadCount, nodes.c_str());
    }
    std::fprintf(out, "\n");
    std::fclose(out);
}

struct Screen {
    const char* name;
    bool driving;       // starts with a run on map 1 with car 1 instead of the map selection
    const char* script; // how to get there from the start
};

// Map selection is the first scene; Button_Go leads on to the car selection, the upgrade screen and the run.
const Screen kScreens[] = {
    {"map selection", false, "wait 0.5"},
    {"car selection", false, "wait 1\ntap Panel_Menu/Button_Go\nwait 1"},
    {"upgrade", false, "wait 1\ntap Panel_Menu/Button_Go\nwait 1\ntap Panel_Menu/Button_Go\nwait 1"},
    {"driving, at the start", true, "wait 1"},
    {"driving, 4 s on the gas", true, "press Panel_Menu/Button_Gas\nwait 4"},
    {"pause", true,
     "press Panel_Menu/Button_Gas\nwait 2\nrelease Panel_Menu/Button_Gas\ntap Panel_Menu/Button_Pause\nwait "
     "1"},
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
    for (auto _ : state) {
        game.frame();
    }
    state.counters["draw_calls"] = game.recorder().drawCallCount();
    writeReport(screen.name, game);
}
// A fixed number of frames: the screen stays what it is named (a run left alone ends, out of fuel).
BENCHMARK(BM_ScreenDrawCalls)
    ->DenseRange(0, std::size(kScreens) - 1)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

} // namespace
