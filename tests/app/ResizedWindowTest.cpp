// The game in a real window on an X server of the test's own, under a window manager (openbox) and with
// none: resized to three sizes, turned upright and back, fullscreened and back with F11, maximised. After
// each, the window as the X server shows it is the frame the game last showed drawn whole (the clock
// held, so that it is the same frame), and the game is laid out for the size the window really has.
#include "app/GameApplication.h"
#include "engine/base/FrameDirty.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/AppRunner.h"
#include "engine/platform/WidgetPath.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "game/RunStarter.h"
#include "host/HttpClientUtil.h"
#include "support/TempDirectory.h"
#include "support/WindowPixels.h"
#include "support/XServer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rr::test {
namespace {

constexpr int kScreenWidth = 2560;
constexpr int kScreenHeight = 1440;

enum class Showing { StillMenu, PulsingRow, MidRun };

struct WindowCase {
    const char* name;
    bool windowManager;
    Showing showing;
    // SDL's EGL surface on X11 (which keeps its back buffer across swaps) instead of GLX (which copies
    // boxes).
    bool egl = false;
};

struct Shot {
    int width = 0;
    int height = 0;
    std::vector<Color4B> pixels;
};

// Pixels whose channels differ by more than a few levels.
int differing(const Shot& a, const Shot& b) {
    int count = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        const Color4B &p = a.pixels[i], &q = b.pixels[i];
        count += std::abs(p.r - q.r) > 4 || std::abs(p.g - q.g) > 4 || std::abs(p.b - q.b) > 4 ? 1 : 0;
    }
    return count;
}

class ResizedWindowTest : public testing::TestWithParam<WindowCase> {
protected:
    void SetUp() override {
        // The server is this process's DISPLAY from the start: SDL takes it once, when video starts.
        if (SDL_WasInit(SDL_INIT_VIDEO)) {
            GTEST_SKIP() << "SDL video already started in this process; run each window test on its own";
        }
        std::string error;
        ASSERT_TRUE(m_x.start(kScreenWidth, kScreenHeight, GetParam().windowManager, error)) << error;
        if (GetParam().egl) {
            SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        }
        const std::string data = m_dir.file("data");
        std::filesystem::create_directories(data);
        if (GetParam().showing == Showing::PulsingRow) {
            copySampleConfiguration(data);
        }
        m_configUrl = HttpClientUtil::getBaseUrl();
        HttpClientUtil::setBaseUrl("");
        RunOptions options;
        options.dataDir = data;
        options.contentDir = RIDGERUN_CONTENT_DIR;
        m_runner = std::make_unique<AppRunner>(m_app, options);
        m_runner->setWindowBackendFactory([](bool offscreen) { return createSdlBackend(offscreen); });
        if (GetParam().showing == Showing::MidRun) {
            m_runner->setAfterLaunch([] { startRun(1, 1); });
        }
        ASSERT_EQ(m_runner->start(), -1);
        m_started = true;
        m_window = SDL_GL_GetCurrentWindow();
        ASSERT_NE(m_window, nullptr);
        ASSERT_NE(x11WindowId(m_window), 0u);
        // At the screen's corner, so that the largest size still lies on the screen: the server reads back
        // only a window that it shows whole.
        ASSERT_EQ(m_x.run("xdotool windowmove " + std::to_string(x11WindowId(m_window)) + " 0 0"), 0);
        settle();
        if (GetParam().showing == Showing::MidRun) {
            // The gas held down, as a finger on the pedal: the car drives through every change.
            Node* gas = findWidgetByPath(Director::getInstance()->getRunningScene(), "Panel_Menu/Button_Gas");
            ASSERT_NE(gas, nullptr);
            Director::getInstance()->getEventDispatcher()->dispatchTouchBegan(7, worldCentreOf(gas));
            frames(60);
        }
    }

    void TearDown() override {
        if (m_started) {
            m_runner->finish(0);
        }
        m_runner.reset();
        if (GetParam().egl) {
            SDL_ResetHint(SDL_HINT_VIDEO_X11_FORCE_EGL);
        }
        if (!m_configUrl.empty()) {
            HttpClientUtil::setBaseUrl(m_configUrl);
        }
    }

    // The configuration the game saves from its server: three promoted apps, each with its icon.
    static void copySampleConfiguration(const std::string& data) {
        namespace fs = std::filesystem;
        const fs::path samples = fs::path(RIDGERUN_SOURCE_DIR) / "samples" / "config";
        fs::copy_file(samples / "android" / "10_ad_conf.json", fs::path(data) / "ad_conf.json");
        fs::copy_file(samples / "android" / "10_base_conf.json", fs::path(data) / "base_conf.json");
        fs::copy_file(samples / "android" / "game_url.json", fs::path(data) / "game_url.json");
        for (const auto& icon : fs::directory_iterator(samples / "icon")) {
            fs::copy_file(icon.path(), fs::path(data) / icon.path().filename());
        }
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            int code = 0;
            ASSERT_TRUE(m_runner->step(code)) << "the game ended with " << code;
        }
    }

    Size windowSize() const {
        int width = 0, height = 0;
        EXPECT_TRUE(readWindowSize(m_window, width, height));
        return Size(float(width), float(height));
    }

    // Runs frames (at the display's pace) until the window's size has held for a quarter of a second, or
    // has become something else than `from` when that is awaited; the server and the window manager
    // answer in their own time.
    void settle(Size from = Size(), bool awaitsChange = false) {
        Size last = windowSize();
        int held = 0;
        for (int frame = 0; frame < 600 && held < 15; ++frame) {
            frames(1);
            const Size now = windowSize();
            const bool waiting = awaitsChange && now.width == from.width && now.height == from.height;
            held = !waiting && now.width == last.width && now.height == last.height ? held + 1 : 0;
            last = now;
        }
    }

    Shot window() const {
        Shot shot;
        EXPECT_TRUE(readWindowPixels(m_window, shot.width, shot.height, shot.pixels));
        return shot;
    }

    // The window shows the last frame as it would look drawn whole, and the game is laid out for the
    // window's size.
    void expectShownWhole(const std::string& step) {
        SCOPED_TRACE(step);
        m_runner->holdClock(true);
        frames(3);
        const Shot shown = window();
        Director::getInstance()->getRenderer()->invalidate();
        FrameDirty::mark();
        frames(1);
        const Shot whole = window();
        m_runner->holdClock(false);
        keep(step, shown);

        const Size frame = Director::getInstance()->getFrameSize();
        EXPECT_EQ(frame.width, float(shown.width));
        EXPECT_EQ(frame.height, float(shown.height));
        ASSERT_EQ(shown.width, whole.width);
        ASSERT_EQ(shown.height, whole.height);
        // Within a few stray pixels where a box's edge rounds the other way.
        EXPECT_LE(differing(shown, whole), shown.width * shown.height / 1000)
            << "of " << shown.width << " x " << shown.height;
    }

    void resize(int width, int height) {
        const Size before = windowSize();
        ASSERT_EQ(m_x.run("xdotool windowsize " + std::to_string(x11WindowId(m_window)) + " " +
                          std::to_string(width) + " " + std::to_string(height)),
                  0);
        settle(before, true);
        const Size now = windowSize();
        EXPECT_EQ(now.width, float(width));
        EXPECT_EQ(now.height, float(height));
        expectShownWhole("resized to " + std::to_string(width) + " x " + std::to_string(height));
    }

    // F11 as the player presses it, through the X server.
    void pressF11(const std::string& step) {
        const Size before = windowSize();
        const bool wasFullscreen = isFullscreen();
        ASSERT_EQ(m_x.run("xdotool key --window " + std::to_string(x11WindowId(m_window)) + " F11"), 0);
        // The key reaches the game at its next frame; then the window manager answers, or nobody does.
        for (int frame = 0; frame < 300 && isFullscreen() == wasFullscreen; ++frame) {
            frames(1);
        }
        ASSERT_NE(isFullscreen(), wasFullscreen) << "F11 did not reach the game";
        settle(before, GetParam().windowManager);
        const Size now = windowSize();
        if (!GetParam().windowManager) {
            // Nobody carries the request out: the window stays as it was, and so does the game.
            EXPECT_EQ(now.width, before.width);
            EXPECT_EQ(now.height, before.height);
        } else if (!wasFullscreen) {
            EXPECT_EQ(now.width, float(kScreenWidth));
            EXPECT_EQ(now.height, float(kScreenHeight));
        }
        expectShownWhole(step);
    }

    void maximise() {
        const Size before = windowSize();
        SDL_MaximizeWindow(m_window);
        settle(before, GetParam().windowManager);
        if (GetParam().windowManager) {
            EXPECT_GT(windowSize().width, before.width);
        }
        expectShownWhole("maximised");
    }

    bool isFullscreen() const { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

    // RIDGERUN_KEEP_FRAMES=dir keeps what the window showed after each step, to look at.
    void keep(const std::string& step, const Shot& shot) const {
        const char* dir = std::getenv("RIDGERUN_KEEP_FRAMES");
        if (!dir || !*dir) {
            return;
        }
        std::filesystem::create_directories(dir);
        std::string name = std::string(GetParam().name) + "-" + std::to_string(++m_kept) + "-" + step;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
        }
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Color4B*>(shot.pixels.data()), shot.width,
                                               shot.height, 32, shot.width * 4, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr);
        IMG_SavePNG(surface, (std::filesystem::path(dir) / (name + ".png")).c_str());
        SDL_FreeSurface(surface);
    }

    XServer m_x;
    TempDirectory m_dir;
    std::string m_configUrl;
    GameApplication m_app;
    std::unique_ptr<AppRunner> m_runner;
    bool m_started = false;
    SDL_Window* m_window = nullptr;
    mutable int m_kept = 0;
};

TEST_P(ResizedWindowTest, EveryChangeOfSizeIsShownWholeAndLaidOutForTheWindowItGot) {
    expectShownWhole("opened");
    resize(1280, 800);
    resize(2400, 1080);
    resize(1024, 768);
    // Turned upright (a window taller than wide keeps the game going), and back.
    resize(720, 1280);
    resize(1024, 768);
    pressF11("F11 once");
    pressF11("F11 again");
    maximise();
}

INSTANTIATE_TEST_SUITE_P(Windows, ResizedWindowTest,
                         testing::Values(WindowCase{"OpenboxStillMenu", true, Showing::StillMenu},
                                         WindowCase{"OpenboxPulsingRow", true, Showing::PulsingRow},
                                         WindowCase{"OpenboxMidRun", true, Showing::MidRun},
                                         WindowCase{"OpenboxEglPulsingRow", true, Showing::PulsingRow, true},
                                         WindowCase{"BareStillMenu", false, Showing::StillMenu},
                                         WindowCase{"BarePulsingRow", false, Showing::PulsingRow},
                                         WindowCase{"BareMidRun", false, Showing::MidRun}),
                         [](const testing::TestParamInfo<WindowCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace rr::test
