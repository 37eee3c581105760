#include "engine/platform/web/BrowserPlatform.h"

#include "engine/platform/WidgetPath.h"
#include "engine/platform/sdl/SdlPlatformBackend.h"
#include "engine/scene/Director.h"
#include "engine/ui/Text.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>

namespace rr {
namespace {

double g_lastFrameMs = 0;

void frame(void* user) {
    // The game steps a fixed 1/60 s per frame: on faster displays (120 Hz) every other animation frame
    // is left out, so the game keeps its speed.
    double now = emscripten_get_now();
    if (g_lastFrameMs > 0 && now - g_lastFrameMs < 1000.0 / 60.0 * 0.75) {
        return;
    }
    g_lastFrameMs = now;
    auto* runner = static_cast<AppRunner*>(user);
    int code = 0;
    if (runner->step(code)) {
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

} // extern "C"

std::unique_ptr<PlatformBackend> createBrowserBackend() {
    return std::make_unique<SdlPlatformBackend>(SdlPlatformBackend::InBrowser{});
}

void runInBrowser(std::unique_ptr<AppRunner> runner) {
    int code = runner->start();
    if (code >= 0) {
        std::fprintf(stderr, "ridgerun: could not start (exit code %d)\n", code);
        return;
    }
    // 0 frames per second: one frame per animation frame; no simulated infinite loop, so main returns.
    emscripten_set_main_loop_arg(frame, runner.release(), 0, 0);
}

} // namespace rr
