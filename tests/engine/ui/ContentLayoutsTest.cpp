/*
 * Loads every .csb file directly under the built content's res directory and expects a tree and an
 * empty log from each; without built content the test is skipped.
 */
#include "UiFixture.h"

#include "engine/ui/LayoutReader.h"

#include <filesystem>

using namespace rr;

// Every layout shipped with the game loads without a single complaint: no unknown field, no missing
// sheet, frame or image.
class ContentLayoutsTest : public ui_test::UiFixture {};

TEST_F(ContentLayoutsTest, EveryShippedLayoutLoadsCleanly) {
    std::filesystem::path res = std::filesystem::path(RIDGERUN_CONTENT_DIR) / "res";
    if (!std::filesystem::is_directory(res)) {
        GTEST_SKIP() << "no built content at " << res;
    }
    FileUtils::getInstance()->setResourceRoot(RIDGERUN_CONTENT_DIR);
    FileUtils::getInstance()->setSearchPaths({"res", "physics"});
    int layouts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(res)) {
        if (entry.path().extension() != ".csb") {
            continue;
        }
        ++layouts;
        std::string name = "res/" + entry.path().filename().string();
        // A new capture for each file ties a logged line to the layout that caused it.
        test::LogCapture log;
        EXPECT_TRUE(ui::LayoutReader::createNode(name)) << name;
        EXPECT_TRUE(log.lines().empty()) << name << ": " << log.lines().front();
    }
    // An empty directory would otherwise pass unnoticed.
    EXPECT_GT(layouts, 0);
}
