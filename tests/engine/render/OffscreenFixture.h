#pragma once

#include "engine/io/FileUtils.h"
#include "engine/platform/RunOptions.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/platform/sdl/SdlPlatformBackend.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Text.h"
#include "support/LogCapture.h"
#include "support/TempDirectory.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rr::test {

// Pixels of a PNG, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Color4B> pixels;

    // Rows are stored without padding, so at width 960 the pixel (2, 1) is entry 962. Coordinates
    // are not range checked; the caller keeps them inside the image.
    Color4B at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Pixels in the box (top-left origin) that differ from the background.
    int countNot(const Color4B& background, int x0, int y0, int x1, int y1) const {
        int count = 0;
        // The right and bottom edges are exclusive: 0, 0, 400, 540 covers columns 0 to 399 and
        // rows 0 to 539.
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                count += at(x, y) == background ? 0 : 1;
            }
        }
        return count;
    }
};

// On failure the image is left as it was, so its size and pixels mean something only after true.
inline bool readPng(const std::string& path, Image& image) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        return false;
    }
    // Whatever format the file decodes to, this makes every pixel four bytes in the order R, G, B,
    // A, which the loop below relies on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        return false;
    }
    image.width = rgba->w;
    image.height = rgba->h;
    image.pixels.resize(static_cast<size_t>(rgba->w) * rgba->h);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are found by pitch, the row length in bytes, because a surface may pad its rows
        // beyond four bytes per pixel.
        const auto* row =
            static_cast<const unsigned char*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            image.pixels[static_cast<size_t>(y) * rgba->w + x] = {row[x * 4], row[x * 4 + 1], row[x * 4 + 2],
                                                                  row[x * 4 + 3]};
        }
    }
    SDL_FreeSurface(rgba);
    return true;
}

// Writes a real PNG whose pixel (x, y from the top) is paint(x, y).
inline void writePng(const std::string& path, int width, int height,
                     const std::function<Color4B(int, int)>& paint) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    // A fatal assertion ends only this helper, not the test: solidPng() would still return its
    // path.
    ASSERT_NE(surface, nullptr);
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<unsigned char*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < width; ++x) {
            Color4B c = paint(x, y);
            row[x * 4] = c.r, row[x * 4 + 1] = c.g, row[x * 4 + 2] = c.b, row[x * 4 + 3] = c.a;
        }
    }
    ASSERT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
}

// Alpha is ignored and the tolerance is inclusive per channel: with 3, a red of 252 matches 255
// and 251 does not.
inline bool near(const Color4B& a, const Color4B& b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

inline std::string describe(const Color4B& c) {
    std::string text = "(";
    text += std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
    return text;
}

// A white label with its bottom-left corner on whole design units, so that its texels meet the screen's
// pixels one to one (where the design size is the screen size).
inline RefPtr<ui::Text> addLabel(Node* parent, const std::string& text, int fontSize, Vec2 bottomLeft) {
    RefPtr<ui::Text> label = ui::Text::create(text, "", fontSize);
    label->setAnchorPoint({0, 0});
    label->setPosition(bottomLeft);
    parent->addChild(label.get());
    return label;
}

constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};

// A scene drawn by the GL renderer on SDL's offscreen driver (no display), or in a window, at a 960 x 540
// design size.
// Images for the tests are written into a fresh directory that is also the resource root.
class OffscreenFixture : public ::testing::Test {
protected:
    virtual Size screenSize() const { return {960, 540}; }
    // A real window on the display (Xvfb in CI) instead of the offscreen surface.
    virtual bool windowed() const { return false; }
    // Called on the backend before it opens (to fake what SDL reports, say).
    virtual void configureBackend(SdlPlatformBackend&) {}

    void SetUp() override {
        if (windowed()) {
            const char* display = std::getenv("DISPLAY");
            if (!display || !*display) {
                GTEST_SKIP() << "no DISPLAY: the window test runs under Xvfb (scripts/test starts it)";
            }
            // Changing video drivers within one process makes Mesa unload its driver, which the leak
            // checker then reports; ctest runs every test in a process of its own.
            const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
            if (driver && std::string(driver) == "offscreen") {
                GTEST_SKIP() << "this process already draws offscreen; run the window tests on their own";
            }
            unsetenv("SDL_VIDEODRIVER");
        } else {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        }
        m_dir = std::make_unique<TempDirectory>();
        FileUtils::getInstance()->setResourceRoot(m_dir->path());
        FileUtils::getInstance()->setSearchPaths({});
        RunOptions options;
        options.headless = !windowed();
        options.screenWidth = static_cast<int>(screenSize().width);
        options.screenHeight = static_cast<int>(screenSize().height);
        options.windowTitle = "ridgerun";
        auto backend = std::make_unique<SdlPlatformBackend>(!windowed());
        configureBackend(*backend);
        m_backend = std::move(backend);
        std::string error;
        ASSERT_TRUE(m_backend->open(options, error)) << error;
        m_renderer = dynamic_cast<GlRenderer*>(m_backend->renderer());
        ASSERT_NE(m_renderer, nullptr);
        director()->reset();
        director()->setRenderer(m_renderer);
        director()->setFrameSize(screenSize().width, screenSize().height);
        director()->setDesignResolutionSize(960, 540);
        m_scene = Scene::create();
        director()->runWithScene(m_scene);
    }

    void TearDown() override {
        // The scene, the director's state and the caches are let go while the backend is still
        // open, so that whatever they free on the GL side still has its context.
        m_scene.reset();
        director()->reset();
        director()->setRenderer(nullptr);
        TextureCache::getInstance()->removeAllTextures();
        SpriteFrameCache::getInstance()->removeAll();
        m_renderer = nullptr;
        if (m_backend) {
            m_backend->close();
        }
        m_backend.reset();
        FileUtils::getInstance()->setResourceRoot("");
    }

    static Director* director() { return Director::getInstance(); }

    std::string solidPng(const std::string& name, const Color4B& color, int width = 40, int height = 40) {
        std::string path = m_dir->file(name);
        writePng(path, width, height, [&](int, int) { return color; });
        return path;
    }

    // The position is in the parent's coordinates, or the scene's without one, and y runs upwards
    // while Image rows run down: y 150 in the scene lands near row 390 of a 540-high frame. If the
    // sprite can't be created, the test is marked failed and null is returned.
    RefPtr<Sprite> addSprite(const std::string& file, Vec2 position, Node* parent = nullptr) {
        RefPtr<Sprite> sprite = Sprite::create(file);
        EXPECT_NE(sprite, nullptr) << file;
        if (sprite) {
            sprite->setPosition(position);
            (parent ? parent : m_scene.get())->addChild(sprite.get());
        }
        return sprite;
    }

    // Draws one frame and reads it back through a screenshot file.
    Image drawFrame() {
        {
            LogCapture log;
            // The step is a fixed sixtieth of a second, so animation does not depend on how fast
            // the machine runs.
            director()->mainLoop(1.0 / 60.0);
            EXPECT_FALSE(log.contains("GL error"));
        }
        Image image;
        std::string path = m_dir->file("frame.png");
        EXPECT_TRUE(m_renderer->saveScreenshot(path));
        EXPECT_TRUE(readPng(path, image));
        keepFrame(path);
        // Presenting comes after the read-back, since a GL swap may leave the back buffer
        // undefined.
        m_backend->presentFrame();
        return image;
    }

    // RIDGERUN_KEEP_FRAMES=dir keeps every frame a test draws there, named after the test, to look at.
    static void keepFrame(const std::string& path) {
        const char* keep = std::getenv("RIDGERUN_KEEP_FRAMES");
        if (!keep || !*keep) {
            return;
        }
        // This is null outside a running test, so call it only from within one.
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Parameterized tests have slashes in their names, which would be taken as directories:
        // Sizes/Suite.Draws/0 becomes Sizes_Suite.Draws_0.
        std::replace(name.begin(), name.end(), '/', '_');
        std::filesystem::create_directories(keep);
        // The name carries no frame number, so a later frame of the same test replaces the earlier
        // copy.
        std::filesystem::copy_file(path, std::filesystem::path(keep) / (name + ".png"),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // Declared first and so destroyed last, after the members that may still use its files.
    std::unique_ptr<TempDirectory> m_dir;
    std::unique_ptr<PlatformBackend> m_backend;
    // Not owned: it points into m_backend and is cleared before that goes.
    GlRenderer* m_renderer = nullptr;
    RefPtr<Scene> m_scene;
};

} // namespace rr::test
