// Frames of the game drawn offscreen on Mesa's llvmpipe, beside a bare SDL program that only clears and
// swaps a surface of the same size; the *Windowed benchmarks draw both in a window, presented as a player
// sees them (they need a display, e.g. xvfb-run). Run: ridgerun_bench (times per frame or per start;
// draw_calls per frame).
#include "AllocCount.h"
#include "engine/audio/AudioEngine.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/RunOptions.h"
#include "engine/platform/sdl/SdlPlatformBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/Widget.h"
#include "game/GameScene.h"
#include "game/GhostCar.h"
#include "game/RunStarter.h"
#include "game/record/RunArchive.h"
#include "game/record/RunRecorder.h"
#include "host/HttpClientUtil.h"
#include "menus/SelectMapScene.h"
#include "state/DataUtil.h"
#include "support/HeadlessGame.h"
#include "support/IgnoringInputSink.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;
constexpr double kFrame = 1.0 / 60.0;

// Benchmarks alternate between offscreen and windowed surfaces in one process, and SDL keeps its video
// driver while any start of it is not ended: a switch ends them all.
void leaveOtherVideoDriver(bool windowed) {
    const char* current = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!current || (std::string(current) == "offscreen") != windowed) {
        return;
    }
    SDL_GL_UnloadLibrary();
    while (SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

// The game's engine set up as the desktop runner does, on the offscreen surface (or in a window), with
// downloads off and a settings store of its own.
class DrawnGame {
public:
    explicit DrawnGame(bool windowed = false) {
        std::string data =
            std::filesystem::temp_directory_path() / ("ridgerun-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(data);
        rr::RunOptions options;
        options.headless = true;
        if (windowed && !std::getenv("DISPLAY")) {
            m_error = "no display: run under xvfb-run";
            return;
        }
        leaveOtherVideoDriver(windowed);
        auto backend = std::make_unique<rr::SdlPlatformBackend>(!windowed);
        // Frames as fast as they come: the figures are about drawing, not about waiting for a display.
        backend->setPacedToDisplay(false);
        m_backend = std::move(backend);
        std::string error;
        if (!m_backend->open(options, error)) {
            m_error = error;
            return;
        }
        // Every repetition starts from a fresh game, as a new process would.
        rr::test::setUpHeadlessGame(*m_backend->renderer(), data + "/");
        // Each iteration measures a whole frame, also where nothing on the screen changes.
        rr::Director::getInstance()->setDrawEveryFrame(true);
        // The frames' fill is reported beside their draw calls.
        if (rr::Renderer* renderer = rr::Director::getInstance()->getRenderer()) {
            renderer->setCountsFill(true);
        }
        HttpClientUtil::setBaseUrl("");
        rr::Audio::set(m_backend->createAudio());
        m_dataDir = data;
    }
    ~DrawnGame() {
        rr::Director::getInstance()->reset();
        rr::Director::getInstance()->setRenderer(nullptr);
        rr::Audio::set(nullptr);
        m_backend->close();
        rr::SettingsStore::getInstance()->close();
        std::error_code ignored;
        std::filesystem::remove_all(m_dataDir, ignored);
    }

    const std::string& error() const { return m_error; }
    void frame() {
        m_backend->pollEvents(m_input);
        rr::Director::getInstance()->mainLoop(kFrame);
        m_backend->presentFrame();
    }
    // glFinish: llvmpipe draws on its own threads; the frame is only done when they are.
    void finishedFrame() {
        frame();
        glFinish();
    }
    int drawCalls() const { return rr::Director::getInstance()->getRenderer()->drawCallCount(); }
    double coveredScreens() const { return rr::Director::getInstance()->getRenderer()->coveredScreens(); }

private:
    std::unique_ptr<rr::PlatformBackend> m_backend;
    rr::test::IgnoringInputSink m_input;
    std::string m_error;
    std::string m_dataDir;
};

void runFrames(benchmark::State& state, DrawnGame& game) {
    for (auto _ : state) {
        game.finishedFrame();
    }
    state.counters["draw_calls"] = game.drawCalls();
    state.counters["covered_screens"] = game.coveredScreens();
}

void BM_MapSelectionFrame(benchmark::State& state) {
    DrawnGame game;
    if (!game.error().empty()) {
        state.SkipWithError(game.error().c_str());
        return;
    }
    rr::Director::getInstance()->runWithScene(SelectMapScene::createScene());
    for (int i = 0; i < 30; ++i) {
        game.frame();
    }
    runFrames(state, game);
}
BENCHMARK(BM_MapSelectionFrame)->Unit(benchmark::kMillisecond);

void BM_DrivingFrame(benchmark::State& state) {
    DrawnGame game;
    if (!game.error().empty()) {
        state.SkipWithError(game.error().c_str());
        return;
    }
    startRun(1, 1);
    // Past the start: the car has landed and the terrain window has moved; it stands there.
    for (int i = 0; i < 60; ++i) {
        game.frame();
    }
    runFrames(state, game);
}
BENCHMARK(BM_DrivingFrame)->Unit(benchmark::kMillisecond);

GameScene* drivingLayerOf(const rr::RefPtr<rr::Scene>& scene) {
    return scene && !scene->getChildren().empty()
               ? dynamic_cast<GameScene*>(scene->getChildren().front().get())
               : nullptr;
}

// A run of map 1 with car 1, the car landed and then three seconds on the gas: at speed, the terrain
// window moving and the distance label changing every metre. Null when the run did not start.
GameScene* driveOnTheGas(DrawnGame& game) {
    GameScene* driving = drivingLayerOf(startRun(1, 1));
    if (!driving) {
        return nullptr;
    }
    for (int i = 0; i < 30; ++i) {
        game.finishedFrame();
    }
    driving->gasCallBack(nullptr, rr::ui::Widget::TouchEventType::BEGAN);
    for (int i = 0; i < 180; ++i) {
        game.finishedFrame();
    }
    return driving;
}

// Twenty seconds of driving on the gas, every frame counted: terrain rebuilds, pick-ups, dust and the
// labels' new texts included. The standing frame above is the same scene without them.
void timeDrivingOnTheGas(benchmark::State& state, bool windowed) {
    DrawnGame game(windowed);
    if (!game.error().empty()) {
        state.SkipWithError(game.error().c_str());
        return;
    }
    GameScene* driving = driveOnTheGas(game);
    if (!driving) {
        state.SkipWithError("the run did not start");
        return;
    }
    runFrames(state, game);
    state.counters["run_over"] = driving->isRunOver() ? 1 : 0;
}

void BM_DrivingFrameOnTheGas(benchmark::State& state) {
    timeDrivingOnTheGas(state, false);
}
BENCHMARK(BM_DrivingFrameOnTheGas)->Iterations(1200)->Unit(benchmark::kMillisecond);

// Heap allocations per driving frame drawn through GL, on the gas (the distance label changes every
// metre), every frame counted: all of them, and those the GL driver and window system make themselves.
void BM_DrivingFrameAllocationsGl(benchmark::State& state) {
    if (!alloc_count_available()) {
        state.SkipWithError("allocations are not counted in a sanitizer build");
        return;
    }
    DrawnGame game;
    if (!game.error().empty()) {
        state.SkipWithError(game.error().c_str());
        return;
    }
    if (!driveOnTheGas(game)) {
        state.SkipWithError("the run did not start");
        return;
    }
    alloc_count_classify(1);
    const AllocCounts before = alloc_count_read();
    alloc_count_enable(1);
    long frames = 0;
    for (auto _ : state) {
        game.finishedFrame();
        ++frames;
    }
    alloc_count_enable(0);
    alloc_count_classify(0);
    const AllocCounts after = alloc_count_read();
    const double all = double(after.all - before.all), driver = double(after.driver - before.driver);
    state.counters["allocs_per_frame"] = frames ? all / double(frames) : -1;
    state.counters["driver_allocs_per_frame"] = frames ? driver / double(frames) : -1;
    state.counters["own_allocs_per_frame"] = frames ? (all - driver) / double(frames) : -1;
    state.counters["draw_calls"] = game.drawCalls();
}
BENCHMARK(BM_DrivingFrameAllocationsGl)->Iterations(600)->Unit(benchmark::kMillisecond);

// The same frames with the best run's ghost beside the car: a first run on the gas is stored as the best
// of map 1 with car 1, and the second one races it. Counters: the draw calls of the last frame and of the
// busiest, and heap allocations per frame (all, and the GL driver's and window system's own).
void BM_DrivingGhostFrameGl(benchmark::State& state) {
    if (!alloc_count_available()) {
        state.SkipWithError("allocations are not counted in a sanitizer build");
        return;
    }
    DrawnGame game;
    if (!game.error().empty()) {
        state.SkipWithError(game.error().c_str());
        return;
    }
    GameScene* first = driveOnTheGas(game);
    if (!first) {
        state.SkipWithError("the run did not start");
        return;
    }
    for (int i = 0; i < 600; ++i) {
        game.frame();
    }
    // Only a run that ended counts as a best (one left through the pause menu does not).
    first->gameOver(1);
    GameScene* driving = driveOnTheGas(game);
    if (!driving || !driving->getGhostCar()) {
        state.SkipWithError("no ghost in the second run");
        return;
    }
    alloc_count_classify(1);
    const AllocCounts before = alloc_count_read();
    alloc_count_enable(1);
    long frames = 0;
    int most = 0;
    for (auto _ : state) {
        game.finishedFrame();
        ++frames;
        most = std::max(most, game.drawCalls());
    }
    alloc_count_enable(0);
    alloc_count_classify(0);
    const AllocCounts after = alloc_count_read();
    const double all = double(after.all - before.all), driver = double(after.driver - before.driver);
    state.counters["allocs_per_frame"] = frames ? all / double(frames) : -1;
    state.counters["driver_allocs_per_frame"] = frames ? driver / double(frames) : -1;
    state.counters["own_allocs_per_frame"] = frames ? (all - driver) / double(frames) : -1;
    state.counters["draw_calls"] = game.drawCalls();
    state.counters["max_draw_calls"] = most;
}
BENCHMARK(BM_DrivingGhostFrameGl)->Iterations(600)->Unit(benchmark::kMillisecond);

// Draw calls of the driving frames through GL over ten minutes of play in one process: run after run on
// the gas, each new run started when the last one ends, as long play leaves the text atlas, caches and
// pools. Counters: the most draw calls of a driving frame in any minute, and in the first and last minute.
// RIDGERUN_DRAW_CALL_MINUTES sets the length.
void BM_DrivingDrawCallsOverTime(benchmark::State& state) {
    DrawnGame game;
    if (!game.error().empty()) {
        state.SkipWithError(game.error().c_str());
        return;
    }
    const char* minutesText = std::getenv("RIDGERUN_DRAW_CALL_MINUTES");
    const int minutes = minutesText ? std::max(1, std::atoi(minutesText)) : 10;
    const long framesPerMinute = 60 * 60;
    std::vector<int> mostPerMinute(size_t(minutes), 0);
    long runs = 0;
    for (auto _ : state) {
        GameScene* driving = nullptr;
        for (long frame = 0; frame < minutes * framesPerMinute; ++frame) {
            if (!driving || driving->isRunOver()) {
                driving = drivingLayerOf(startRun(1, 1));
                if (!driving) {
                    state.SkipWithError("the run did not start");
                    return;
                }
                ++runs;
                // The new scene takes over at the end of this frame; the gas is held from its start.
                game.frame();
                driving->gasCallBack(nullptr, rr::ui::Widget::TouchEventType::BEGAN);
                continue;
            }
            game.frame();
            if (!driving->isRunOver()) {
                int& most = mostPerMinute[size_t(frame / framesPerMinute)];
                most = std::max(most, game.drawCalls());
            }
        }
    }
    state.counters["max_draw_calls"] = *std::max_element(mostPerMinute.begin(), mostPerMinute.end());
    state.counters["first_minute_max"] = mostPerMinute.front();
    state.counters["last_minute_max"] = mostPerMinute.back();
    state.counters["minutes"] = minutes;
    state.counters["runs"] = double(runs);
}
BENCHMARK(BM_DrivingDrawCallsOverTime)->Iterations(1)->Unit(benchmark::kSecond);

// The bare program: an ES 2.0 surface of the same size that is only cleared and swapped.
struct BareSurface {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    // Offscreen, or a window shown on the display.
    bool open(bool windowed = false) {
        leaveOtherVideoDriver(windowed);
        if (windowed) {
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        } else {
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        // The game's surface: colour only.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        window = SDL_CreateWindow("bare", 0, 0, kWidth, kHeight,
                                  Uint32(SDL_WINDOW_OPENGL) | (windowed ? Uint32(SDL_WINDOW_SHOWN) : 0u));
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        SDL_GL_SetSwapInterval(0);
        return context != nullptr;
    }
    void frame() {
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        glFinish();
    }
    ~BareSurface() {
        if (context) {
            SDL_GL_DeleteContext(context);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        // Video stays up, as the game's backend leaves it (see SdlPlatformBackend::startVideo).
    }
};

void BM_BareClearAndSwap(benchmark::State& state) {
    BareSurface bare;
    if (!bare.open()) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    for (auto _ : state) {
        bare.frame();
    }
}
BENCHMARK(BM_BareClearAndSwap)->Unit(benchmark::kMillisecond);

// The same two frames in a window, each swap copying the frame to the display as a player's window does
// (on X, llvmpipe puts every frame into the window's image): the driving frame on the gas and the bare one.
void BM_DrivingFrameOnTheGasWindowed(benchmark::State& state) {
    timeDrivingOnTheGas(state, true);
}
BENCHMARK(BM_DrivingFrameOnTheGasWindowed)->Iterations(1200)->Unit(benchmark::kMillisecond);

void BM_BareClearAndSwapWindowed(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    BareSurface bare;
    if (!bare.open(true)) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    for (auto _ : state) {
        bare.frame();
    }
}
BENCHMARK(BM_BareClearAndSwapWindowed)->Unit(benchmark::kMillisecond);

// Start-up to the first drawn frame, in process: surface, engine, first scene and its frame. The first
// run also pays for loading the libraries.
void BM_StartUpToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        DrawnGame game;
        if (!game.error().empty()) {
            state.SkipWithError(game.error().c_str());
            return;
        }
        rr::Director::getInstance()->runWithScene(SelectMapScene::createScene());
        game.finishedFrame();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_BareStartUpToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        BareSurface bare;
        if (!bare.open()) {
            state.SkipWithError(SDL_GetError());
            return;
        }
        bare.frame();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_BareStartUpToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Whole processes from exec to a written PNG of their first frame: the game (offscreen, downloads off)
// against this program run as the bare one (--bare-first-frame).
double runProcess(const std::vector<std::string>& args) {
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string g_self;

void timeProcess(benchmark::State& state, const std::vector<std::string>& args) {
    for (auto _ : state) {
        double seconds = runProcess(args);
        if (seconds < 0) {
            state.SkipWithError(("failed: " + args[0]).c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_ProcessStartUpToFirstFrame(benchmark::State& state) {
    std::string dir =
        std::filesystem::temp_directory_path() / ("ridgerun-bench-start-" + std::to_string(getpid()));
    timeProcess(state, {RIDGERUN_BINARY, "--headless", "--frames", "1", "--config-url", "", "--data-dir", dir,
                        "--screenshot", dir + "/first.png"});
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_ProcessStartUpToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_BareProcessStartUpToFirstFrame(benchmark::State& state) {
    std::string path =
        std::filesystem::temp_directory_path() / ("ridgerun-bench-bare-" + std::to_string(getpid()) + ".png");
    timeProcess(state, {g_self, "--bare-first-frame", path});
    std::filesystem::remove(path);
}
BENCHMARK(BM_BareProcessStartUpToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The bare program's whole life: surface, one cleared frame, its PNG.
int bareFirstFrame(const char* path) {
    BareSurface bare;
    if (!bare.open()) {
        return 1;
    }
    bare.frame();
    std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kWidth, kHeight, 32, kWidth * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    bool saved = surface && IMG_SavePNG(surface, path) == 0;
    SDL_FreeSurface(surface);
    return saved ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--bare-first-frame") {
        return bareFirstFrame(argv[2]);
    }
    g_self = std::filesystem::canonical("/proc/self/exe");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
