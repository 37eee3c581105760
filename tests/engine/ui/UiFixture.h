/*
 * Gives widget tests a running scene without a window, a temporary content directory to fill with
 * images and sheets, and helpers that send touches and advance frames. The renderer notes each
 * quad and clip before or instead of passing it to the null renderer, so a test arranges nodes,
 * runs a frame and then reads what was drawn. Director, file search and both caches are
 * process-wide, which is why setup and teardown clear or rebind them around each test.
 */
#pragma once

#include "engine/io/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/SolidPng.h"
#include "support/LogCapture.h"
#include "support/TempDirectory.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ui_test {

// The headless renderer, remembering what widgets hand it.
class RecordingRenderer : public rr::NullRenderer, public rr::ClipTarget {
public:
    // Quads and clips therefore describe the latest frame only, while textRenders keeps counting
    // for the life of the renderer.
    void beginFrame() override {
        NullRenderer::beginFrame();
        quads.clear();
        clips.clear();
    }
    void submitQuad(rr::Texture* texture, const rr::Quad& quad, float z, rr::BlendMode blend) override {
        quads.push_back({texture, quad});
        NullRenderer::submitQuad(texture, quad, z, blend);
    }
    rr::RefPtr<rr::Texture> renderText(const std::string& text, const std::string& font, int size) override {
        ++textRenders;
        return NullRenderer::renderText(text, font, size);
    }
    // Redrawing into an earlier texture counts as a render too. The previous texture is moved on,
    // so this override keeps no reference of its own to it.
    rr::RefPtr<rr::Texture> updateText(rr::RefPtr<rr::Texture> previous, const std::string& text,
                                       const std::string& font, int size) override {
        ++textRenders;
        return NullRenderer::updateText(std::move(previous), text, font, size);
    }
    void pushClip(const rr::Rect& rect) override { clips.push_back("push " + describe(rect)); }
    void popClip() override { clips.push_back("pop"); }

    // Position and size are rounded to whole numbers, so clips compare as plain strings: a 200 x
    // 200 rectangle at (120, 80) gives "120,80 200x200".
    static std::string describe(const rr::Rect& r) {
        auto n = [](float v) { return std::to_string(static_cast<int>(std::lround(v))); };
        return n(r.getMinX()) + "," + n(r.getMinY()) + " " + n(r.size.width) + "x" + n(r.size.height);
    }

    struct Submitted {
        // Not owned: it can be followed only while a node or cache still holds the texture.
        rr::Texture* texture;
        rr::Quad quad;
    };
    std::vector<Submitted> quads;
    std::vector<std::string> clips;
    int textRenders = 0;
};

// A running scene at 960 x 540 on the virtual clock, with a fresh content directory of its own that the
// file search finds ("res" under it is a search path).
class UiFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override {
        // The caches are emptied first because tests reuse file names, and an entry left from
        // another test would hide the file written by this one.
        rr::SpriteFrameCache::getInstance()->removeAll();
        rr::TextureCache::getInstance()->removeAllTextures();
        director()->reset();
        director()->setRenderer(&m_renderer);
        director()->setFrameSize(960, 540);
        director()->setDesignResolutionSize(960, 540);
        rr::FileUtils* files = rr::FileUtils::getInstance();
        files->setResourceRoot(m_dir.path());
        files->setSearchPaths({"res"});
        m_scene = rr::Scene::create();
        director()->runWithScene(m_scene);
        // One frame up front lets the scene start running before the test body adds nodes or sends
        // touches.
        frames(1);
    }
    void TearDown() override {
        m_scene.reset();
        director()->reset();
        // The renderer is a member of the fixture and dies with it, so the director must not keep
        // its address.
        director()->setRenderer(nullptr);
        rr::SpriteFrameCache::getInstance()->removeAll();
        rr::TextureCache::getInstance()->removeAllTextures();
    }

    static rr::Director* director() { return rr::Director::getInstance(); }
    static rr::EventDispatcher* events() { return director()->getEventDispatcher(); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            director()->mainLoop(kFrame);
        }
    }

    // Writes a file under the content directory (name relative to it, folders made as needed).
    void writeFile(const std::string& name, const std::string& text) const {
        std::filesystem::path path = m_dir.file(name);
        std::filesystem::create_directories(path.parent_path());
        // Binary mode matters because PNG bytes come through here too, and newline translation
        // would corrupt them. The temporary stream closes at the end of the statement, so the file
        // is complete on return.
        std::ofstream(path, std::ios::binary) << text;
    }
    void writePng(const std::string& name, int width, int height) const {
        std::vector<unsigned char> png =
            rr::ui::encodeSolidPng(width, height, rr::Color4B{200, 100, 50, 255});
        writeFile(name, std::string(png.begin(), png.end()));
    }
    struct FrameSpec {
        std::string name;
        int x, y, width, height;
    };
    // A sprite sheet: a property list beside its atlas image.
    void writeSheet(const std::string& plist, const std::string& atlas, int atlasWidth, int atlasHeight,
                    const std::vector<FrameSpec>& frameSpecs) const {
        // Keeps the slash: "res/s.plist" gives "res/". Without a slash, npos + 1 wraps to 0 and
        // the directory is empty.
        std::string dir = plist.substr(0, plist.find_last_of('/') + 1);
        writePng(dir + atlas, atlasWidth, atlasHeight);
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
                          "version=\"1.0\"><dict><key>frames</key><dict>";
        auto integer = [](const char* key, int v) {
            return std::string("<key>") + key + "</key><integer>" + std::to_string(v) + "</integer>";
        };
        for (const FrameSpec& f : frameSpecs) {
            xml += "<key>" + f.name + "</key><dict>" + integer("x", f.x) + integer("y", f.y) +
                   integer("width", f.width) + integer("height", f.height) + "</dict>";
        }
        // The texture is named without its directory, although the image was written to the
        // directory of the list.
        xml += "</dict><key>metadata</key><dict><key>texture</key><string>" + atlas +
               "</string></dict></dict></plist>\n";
        writeFile(plist, xml);
    }

    // A finger down at from and up at to, one frame apart.
    void tap(const rr::Vec2& at, int id = 1) { touch(at, at, id); }
    void touch(const rr::Vec2& from, const rr::Vec2& to, int id = 1) {
        events()->dispatchTouchBegan(id, from);
        frames(1);
        // A tap has equal points and so sends no move: it takes two frames, a drag three.
        if (!(from == to)) {
            events()->dispatchTouchMoved(id, to);
            frames(1);
        }
        events()->dispatchTouchEnded(id, to);
        frames(1);
    }

    RecordingRenderer m_renderer;
    rr::test::TempDirectory m_dir;
    rr::RefPtr<rr::Scene> m_scene;
};

} // namespace ui_test
