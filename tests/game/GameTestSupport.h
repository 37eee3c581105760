#pragma once

#include "engine/io/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "state/DataUtil.h"
#include "support/TempDirectory.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace game_test {

inline void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The text of a terrain file holding these key points (after the unused header element).
inline std::string terrainJson(const std::vector<std::pair<int, int>>& points) {
    std::string text = "[[0,0]";
    for (const auto& [x, y] : points) {
        text += ",[" + std::to_string(x) + "," + std::to_string(y) + "]";
    }
    return text + "]";
}

// Frames of the given sizes in the sprite-frame cache, as a loaded sheet would put them there.
inline void addFakeFrames(std::initializer_list<std::pair<const char*, rr::Size>> frames) {
    for (const auto& [name, size] : frames) {
        rr::RefPtr<rr::Texture> texture = rr::Texture::create(
            std::string("fake/") + name, static_cast<int>(size.width), static_cast<int>(size.height));
        rr::SpriteFrameCache::getInstance()->addSpriteFrame(
            rr::SpriteFrame::create(texture, rr::Rect(0, 0, size.width, size.height)), name);
    }
}

inline void addFakePickUpFrames() {
    addFakeFrames({{"coin_1.png", {40, 40}},
                   {"coin_2.png", {40, 40}},
                   {"coin_3.png", {40, 40}},
                   {"coin_4.png", {40, 40}},
                   {"fuel_canister.png", {44, 52}}});
}

// A resource root of its own for one test: files written into it are what the game reads.
class ContentDirFixture : public testing::Test {
protected:
    void SetUp() override {
        DataUtil::resetStateForTesting();
        rr::Director::getInstance()->reset();
        m_oldRoot = rr::FileUtils::getInstance()->getResourceRoot();
        m_oldPaths = rr::FileUtils::getInstance()->getSearchPaths();
        rr::FileUtils::getInstance()->setResourceRoot(m_dir.path());
        rr::FileUtils::getInstance()->setSearchPaths({"res", "physics"});
    }
    void TearDown() override {
        rr::Director::getInstance()->reset();
        rr::FileUtils::getInstance()->setResourceRoot(m_oldRoot);
        rr::FileUtils::getInstance()->setSearchPaths(m_oldPaths);
    }
    void writeContent(const std::string& name, const std::string& text) { writeFile(m_dir.file(name), text); }
    void writeTerrain(int mapId, const std::vector<std::pair<int, int>>& points) {
        writeContent("scence/scence" + std::to_string(mapId) + ".json", terrainJson(points));
    }
    const rr::test::TempDirectory& dir() const { return m_dir; }

private:
    rr::test::TempDirectory m_dir;
    std::string m_oldRoot;
    std::vector<std::string> m_oldPaths;
};

} // namespace game_test
