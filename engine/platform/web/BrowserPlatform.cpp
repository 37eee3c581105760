#include "engine/platform/web/BrowserPlatform.h"

#include "engine/platform/WidgetPath.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/platform/sdl/SdlPlatformBackend.h"
#include "engine/scene/Director.h"
#include "engine/ui/Text.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace rr {
namespace {

double g_lastFrameMs = 0;

// Frame figures for scripts/measure-web: the time each frame's work takes on the page's thread (the
// game's update and drawing, WebGL calls included; the GPU process rasterises afterwards) and the
// interval between frames. Kept from the last reset, at most about 18 minutes of frames.
struct FrameStats {
    std::vector<float> workMs;
    double firstMs = 0;
    double lastMs = 0;
    bool firstFrameReported = false;
};
FrameStats g_stats;
constexpr size_t kMaxRecordedFrames = 1 << 16;

void recordFrame(double startMs, double endMs) {
    if (!g_stats.firstFrameReported) {
        g_stats.firstFrameReported = true;
        // Milliseconds since the page's navigation began.
        EM_ASM({ Module['ridgerunFirstFrameMs'] = performance.now(); });
    }
    if (g_stats.workMs.size() < kMaxRecordedFrames) {
        if (g_stats.workMs.empty()) {
            g_stats.firstMs = startMs;
        }
        g_stats.workMs.push_back(static_cast<float>(endMs - startMs));
        g_stats.lastMs = startMs;
    }
}

void frame(void* user) {
    // At most about 60 frames a second: on faster displays (120 Hz) every other animation frame is left
    // out. The game clock counts the time that passed either way (the runner's wall clock); this only
    // saves the page the work of frames nobody needs.
    double now = emscripten_get_now();
    if (g_lastFrameMs > 0 && now - g_lastFrameMs < 1000.0 / 60.0 * 0.75) {
        return;
    }
    g_lastFrameMs = now;
    auto* runner = static_cast<AppRunner*>(user);
    int code = 0;
    if (runner->step(code)) {
        recordFrame(now, emscripten_get_now());
        return;
    }
    emscripten_cancel_main_loop();
    code = runner->finish(code);
    delete runner;
    std::printf("ridgerun: ended (exit code %d)\n", code);
}

Node* widgetAt(const char* path) {
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene && path ? findWidgetByPath(scene, path) : nullptr;
}

} // namespace

// What the page (and its browser test) can ask of the running scene, by widget path as in scripts:
// the text of a label, and where a visible widget is on the canvas (CSS pixels from the top left).
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* ridgerun_widget_text(const char* path) {
    static std::string text;
    auto* label = dynamic_cast<ui::Text*>(widgetAt(path));
    text = label ? label->getString() : std::string();
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* ridgerun_widget_position(const char* path) {
    static std::string position;
    position.clear();
    if (Node* widget = widgetAt(path)) {
        Vec2 screen = Director::getInstance()->designToScreen(worldCentreOf(widget));
        position = std::to_string(screen.x) + "," + std::to_string(screen.y);
    }
    return position.c_str();
}

// {"frames": N, "workMeanMs": ..., "workP50Ms": ..., "workP95Ms": ..., "intervalMeanMs": ...} since the
// last reset.
EMSCRIPTEN_KEEPALIVE const char* ridgerun_frame_stats() {
    static std::string json;
    std::vector<float> sorted = g_stats.workMs;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (float ms : sorted) {
        sum += ms;
    }
    size_t n = sorted.size();
    auto at = [&](double q) {
        return n ? sorted[std::min(n - 1, static_cast<size_t>(q * double(n)))] : 0.0f;
    };
    double interval = n > 1 ? (g_stats.lastMs - g_stats.firstMs) / double(n - 1) : 0.0;
    json = "{\"frames\": " + std::to_string(n) +
           ", \"workMeanMs\": " + std::to_string(n ? sum / double(n) : 0.0) +
           ", \"workP50Ms\": " + std::to_string(at(0.5)) + ", \"workP95Ms\": " + std::to_string(at(0.95)) +
           ", \"intervalMeanMs\": " + std::to_string(interval) + "}";
    return json.c_str();
}

EMSCRIPTEN_KEEPALIVE void ridgerun_frame_stats_reset() {
    g_stats.workMs.clear();
}

} // extern "C"

std::unique_ptr<PlatformBackend> createBrowserBackend() {
    return std::make_unique<SdlPlatformBackend>(SdlPlatformBackend::InBrowser{});
}

void runInBrowser(std::unique_ptr<AppRunner> runner) {
    // The page's gamepads (the Gamepad API, through SDL's browser joystick driver).
    runner->setGamepads(createSdlGamepads());
    int code = runner->start();
    if (code >= 0) {
        std::fprintf(stderr, "ridgerun: could not start (exit code %d)\n", code);
        return;
    }
    // 0 frames per second: one frame per animation frame; no simulated infinite loop, so main returns.
    emscripten_set_main_loop_arg(frame, runner.release(), 0, 0);
}

} // namespace rr
