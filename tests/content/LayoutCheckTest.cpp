// The room and backdrop rules of the layout check on small screens built for them: each case a layout
// that breaks one rule (or keeps it just so) and whether the check reports it.
#include "LayoutCheck.h"

#include "engine/io/FileUtils.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Helper.h"
#include "screenkit/BaseScene.h"
#include "support/HeadlessGame.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A screen that only loads the layout it is given.
class ProbeScene : public BaseScene {
public:
    explicit ProbeScene(std::string path) : m_path(std::move(path)) {}
    bool init() override { return BaseScene::init() && initWithFile(m_path); }
    rr::Node* menuPanel() const { return m_pMenuPanel; }

private:
    ~ProbeScene() override = default;
    std::string m_path;
};

// A screen of one panel (a backdrop 300 x 120 at 100, 100) holding the given widgets.
std::string screenWith(const std::string& children) {
    return R"({ "root": { "type": "Node", "name": "Root", "size": [960, 540], "children": [
      { "type": "Panel", "name": "Panel_Menu", "size": [960, 540], "anchor": [0.5, 0.5], "position": [480, 270],
        "children": [
          { "type": "Panel", "name": "Panel_Card", "size": [300, 120], "position": [100, 100],
            "backgroundColor": [200, 200, 200, 255], "children": [ )" +
           children + R"( ] } ] } ] } })";
}

struct Case {
    const char* name;
    std::string layout;
    const char* expected; // a part of the one line reported, or null when the layout passes
};

void PrintTo(const Case& value, std::ostream* out) {
    *out << value.name;
}

const char* const kBox = R"("type": "Panel", "backgroundColor": [90, 90, 90, 255], "size": [120, 30])";

const Case kCases[] = {
    {"a text 4 units from its panel's edge",
     screenWith(R"({ "type": "Text", "name": "Text_Label", "text": "Hi", "anchor": [0, 0.5], "left": 4,
                     "percentPosition": [0, 0.5] })"),
     "Text_Label \"Hi\""},
    {"a text 12 units from its panel's edge",
     screenWith(R"({ "type": "Text", "name": "Text_Label", "text": "Hi", "anchor": [0, 0.5], "left": 12,
                     "percentPosition": [0, 0.5] })"),
     nullptr},
    {"two items stacked 4 units apart",
     screenWith(std::string("{ ") + kBox + R"(, "name": "Panel_Upper", "position": [20, 64] },
                { )" +
                kBox + R"(, "name": "Panel_Lower", "position": [20, 30] })"),
     "are stacked less than 8 units apart"},
    {"two items stacked 10 units apart",
     screenWith(std::string("{ ") + kBox + R"(, "name": "Panel_Upper", "position": [20, 70] },
                { )" +
                kBox + R"(, "name": "Panel_Lower", "position": [20, 30] })"),
     nullptr},
    {"two items side by side, 2 units apart",
     screenWith(std::string("{ ") + kBox + R"(, "name": "Panel_Left", "position": [20, 40] },
                { )" +
                kBox + R"(, "name": "Panel_Right", "position": [142, 40] })"),
     nullptr},
};

class LayoutCheckTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { ASSERT_TRUE(rr::test::setUpHeadlessGame(m_renderer, m_dir.path())); }
    void TearDown() override {
        director()->reset();
        director()->setRenderer(nullptr);
        rr::SettingsStore::getInstance()->close();
    }
    static rr::Director* director() { return rr::Director::getInstance(); }
    static rr::Rect visible() {
        return rr::Rect(director()->getVisibleOrigin(), director()->getVisibleSize());
    }

    ProbeScene* show(const std::string& layout) {
        const std::string path = m_dir.file("Probe.csb");
        EXPECT_TRUE(rr::FileUtils::getInstance()->writeStringToFile(layout, path));
        rr::RefPtr<rr::Scene> scene = rr::Scene::create();
        rr::RefPtr<ProbeScene> probe(new ProbeScene(path));
        EXPECT_TRUE(probe->init());
        scene->addChild(probe);
        director()->runWithScene(scene);
        director()->mainLoop(1.0 / 60);
        return probe.get();
    }

    rr::test::TempDirectory m_dir;
    rr::NullRenderer m_renderer;
};

TEST_P(LayoutCheckTest, TheCheckReportsWhatBreaksTheRoomRules) {
    const Case& c = GetParam();
    show(c.layout);
    std::vector<std::string> failures = layout_check::checkScene(director()->getRunningScene(), visible());
    if (!c.expected) {
        EXPECT_TRUE(failures.empty()) << failures.front();
        return;
    }
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures.front().find(c.expected), std::string::npos) << failures.front();
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutCheckTest, ::testing::ValuesIn(kCases));

// A label placed beside its pill by its own node (the pill moved, the label did not) is caught, though
// it then overlaps nothing.
TEST_F(LayoutCheckTest, ALabelThatLeftItsPillIsReported) {
    ProbeScene* probe = show(screenWith(R"({ "type": "Text", "name": "Text_Label", "text": "Hi" })"));
    rr::Node* card = rr::ui::Helper::seekNodeByName(probe->menuPanel(), "Panel_Card");
    rr::Node* label = rr::ui::Helper::seekNodeByName(probe->menuPanel(), "Text_Label");
    ASSERT_TRUE(card && label);
    // Moved onto the menu panel at the same place, the label sits on the card by its centre.
    rr::RefPtr<rr::Node> keep(label);
    label->removeFromParent();
    label->setPosition(250, 160);
    probe->menuPanel()->addChild(label);
    const std::vector<layout_check::Backdrop> backdrops =
        layout_check::findBackdrops(director()->getRunningScene(), visible());
    ASSERT_EQ(backdrops.size(), 1u);
    EXPECT_EQ(backdrops.front().box.get(), card);
    EXPECT_TRUE(layout_check::checkBackdrops(director()->getRunningScene(), backdrops).empty());

    card->setPosition(500, 100);
    std::vector<std::string> failures =
        layout_check::checkBackdrops(director()->getRunningScene(), backdrops);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures.front().find("has left its backdrop"), std::string::npos) << failures.front();
    EXPECT_TRUE(layout_check::checkScene(director()->getRunningScene(), visible()).empty());
}

} // namespace
