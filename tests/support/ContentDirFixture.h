/*
 * Gives a test its own resource root, so that the game's readers find the files the test wrote.
 * SetUp resets the game state and the director, saves the shared FileUtils settings and points
 * them at the temporary directory; TearDown puts them back. The write helpers build on each other,
 * from terrain points to JSON text to a file.
 */
#pragma once

#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "state/DataUtil.h"
#include "support/TempDirectory.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace rr::test {

// Creates the parent directories first, because an output stream does not, and a fresh root has no
// "scence" directory yet.
inline void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The text of a terrain file holding these key points (after the unused header element).
inline std::string terrainJson(const std::vector<std::pair<int, int>>& points) {
    // The header is in place from the start, so each point brings its own leading comma: (1,2) and
    // (3,4) give [[0,0],[1,2],[3,4]].
    std::string text = "[[0,0]";
    for (const auto& [x, y] : points) {
        text += ",[" + std::to_string(x) + "," + std::to_string(y) + "]";
    }
    return text + "]";
}

// A resource root of its own for one test: files written into it are what the game reads.
class ContentDirFixture : public testing::Test {
protected:
    void SetUp() override {
        DataUtil::resetStateForTesting();
        Director::getInstance()->reset();
        // Must be read before the setters below replace them, or TearDown would restore the
        // temporary values.
        m_oldRoot = FileUtils::getInstance()->getResourceRoot();
        m_oldPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->setResourceRoot(m_dir.path());
        FileUtils::getInstance()->setSearchPaths({"res", "physics"});
    }
    void TearDown() override {
        Director::getInstance()->reset();
        FileUtils::getInstance()->setResourceRoot(m_oldRoot);
        FileUtils::getInstance()->setSearchPaths(m_oldPaths);
    }
    void writeContent(const std::string& name, const std::string& text) { writeFile(m_dir.file(name), text); }
    void writeTerrain(int mapId, const std::vector<std::pair<int, int>>& points) {
        writeContent("scence/scence" + std::to_string(mapId) + ".json", terrainJson(points));
    }
    const TempDirectory& dir() const { return m_dir; }

private:
    TempDirectory m_dir;
    std::string m_oldRoot;
    std::vector<std::string> m_oldPaths;
};

} // namespace rr::test
