/*
 * Checks the layout reader from JSON text to node tree. A good file is read back widget by widget
 * and drawn once; the failing inputs show the two ways trouble is handled. A missing image or
 * sheet is logged and the tree still loads, while bad structure, from broken JSON to an unknown
 * field, gives no tree and one line that names the file and the place. Those tests start capturing
 * the log before they load, since its lines are part of what is checked.
 */
#include "UiFixture.h"

#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

#include <ostream>

using namespace rr;
using namespace rr::ui;

namespace {

// Some values here lean on the reader's own rules: fontColor has no alpha, percent is above 100,
// and several widgets give no size and take that of their image.
const char* kMenuLayout = R"({
  "sheets": ["res/ui.plist"],
  "root": {
    "type": "Node", "name": "Root", "size": [960, 540],
    "children": [
      { "type": "ImageView", "name": "Image_Bg", "image": "bg.png", "imageType": "file", "position": [480, 270] },
      { "type": "Panel", "name": "Panel_Menu", "size": [960, 540], "zOrder": 2,
        "children": [
          { "type": "Panel", "name": "Panel_Coin", "size": [200, 50], "position": [20, 470],
            "backgroundColor": [0, 0, 0, 128],
            "children": [
              { "type": "Text", "name": "Text_Coin", "text": "12345", "fontSize": 30, "fontColor": [255, 220, 0],
                "position": [120, 25] }
            ] },
          { "type": "Button", "name": "Button_Sound", "normal": "sound_on.png", "position": [900, 480] },
          { "type": "Button", "name": "Button_Go", "normal": "go.png", "pressed": "go_down.png",
            "title": "GO", "titleFontSize": 36, "titleColor": [10, 20, 30], "position": [800, 80], "tag": 7 },
          { "type": "LoadingBar", "name": "LoadingBar_Fuel", "image": "bar.png", "percent": 140,
            "position": [480, 500] },
          { "type": "Sprite", "name": "Sprite_FuelWarning", "image": "warn.png", "position": [300, 500],
            "visible": false, "scale": 0.5, "rotation": 15, "opacity": 100, "color": [255, 0, 0] },
          { "type": "ScrollView", "name": "ScrollView_Pages", "size": [400, 300], "innerSize": [1200, 300],
            "direction": "horizontal", "position": [280, 120],
            "children": [ { "type": "Node", "name": "Page_1", "position": [10, 10] } ] }
        ] }
    ]
  }
})";

} // namespace

class LayoutReaderTest : public ui_test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The background is a loose image file, matching its imageType of "file"; the other
        // pictures are frames of one sheet, each given as name, x, y, width and height.
        writePng("res/bg.png", 96, 54);
        writeSheet("res/ui.plist", "ui.png", 256, 256,
                   {{"sound_on.png", 0, 0, 64, 60},
                    {"go.png", 64, 0, 120, 80},
                    {"go_down.png", 64, 80, 120, 80},
                    {"bar.png", 0, 160, 200, 20},
                    {"warn.png", 0, 200, 40, 40}});
    }
};

TEST_F(LayoutReaderTest, BuildsTheNamedTreeFromAFileOnTheSearchPath) {
    writeFile("res/MenuScene.csb", kMenuLayout);
    RefPtr<Node> root = LayoutReader::createNode("res/MenuScene.csb");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getName(), "Root");
    EXPECT_EQ(root->getContentSize(), Size(960, 540));

    // A wrong widget class makes the cast null, so these casts check the type as well as the name.
    auto* bg = dynamic_cast<ImageView*>(root->getChildByName("Image_Bg"));
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getContentSize(), Size(96, 54));

    auto* menu = dynamic_cast<Layout*>(root->getChildByName("Panel_Menu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getLocalZOrder(), 2);
    auto* coin = dynamic_cast<Layout*>(menu->getChildByName("Panel_Coin"));
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->getBackGroundColor(), (Color4B{0, 0, 0, 128}));
    auto* coinText = dynamic_cast<Text*>(coin->getChildByName("Text_Coin"));
    ASSERT_NE(coinText, nullptr);
    EXPECT_EQ(coinText->getString(), "12345");
    EXPECT_EQ(coinText->getFontSize(), 30);
    // The layout gives three channels for this colour; the alpha of 255 is filled in. A panel's
    // background needs all four, as a case further down shows.
    EXPECT_EQ(coinText->getTextColor(), (Color4B{255, 220, 0, 255}));
    // The width depends on the font, so only its being measured is checked.
    EXPECT_GT(coinText->getContentSize().width, 0);

    auto* sound = dynamic_cast<Button*>(menu->getChildByName("Button_Sound"));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getContentSize(), Size(64, 60));
    // The layout does not ask for touch; a button has it from the start.
    EXPECT_TRUE(sound->isTouchEnabled());
    auto* go = dynamic_cast<Button*>(menu->getChildByName("Button_Go"));
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->getTag(), 7);
    EXPECT_EQ(go->getTitleText(), "GO");
    EXPECT_EQ(go->getTitleFontSize(), 36);
    EXPECT_EQ(go->getTitleColor(), (Color3B{10, 20, 30}));
    EXPECT_EQ(go->getPosition(), Vec2(800, 80));

    auto* bar = dynamic_cast<LoadingBar*>(menu->getChildByName("LoadingBar_Fuel"));
    ASSERT_NE(bar, nullptr);
    // The layout says 140, which is limited to 100.
    EXPECT_EQ(bar->getPercent(), 100);
    EXPECT_EQ(bar->getContentSize(), Size(200, 20));

    auto* warning = dynamic_cast<Sprite*>(menu->getChildByName("Sprite_FuelWarning"));
    ASSERT_NE(warning, nullptr);
    EXPECT_FALSE(warning->isVisible());
    // The content size stays that of the frame; the scale of 0.5 is kept apart from it.
    EXPECT_EQ(warning->getContentSize(), Size(40, 40));
    EXPECT_FLOAT_EQ(warning->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(warning->getRotation(), 15);
    EXPECT_EQ(warning->getOpacity(), 100);
    EXPECT_EQ(warning->getColor(), (Color3B{255, 0, 0}));

    auto* scroll = dynamic_cast<ScrollView*>(menu->getChildByName("ScrollView_Pages"));
    ASSERT_NE(scroll, nullptr);
    // Clipping is not in the layout either: a scroll view comes with it.
    EXPECT_TRUE(scroll->isClippingEnabled());
    EXPECT_EQ(scroll->getDirection(), ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(scroll->getInnerContainerSize(), Size(1200, 300));
    // Children listed under a scroll view are put into its inner container, so code that wants a
    // page has to look there.
    EXPECT_NE(scroll->getInnerContainer()->getChildByName("Page_1"), nullptr);
}

TEST_F(LayoutReaderTest, TheLoadedTreeDrawsHeadless) {
    writeFile("res/MenuScene.csb", kMenuLayout);
    RefPtr<Node> root = LayoutReader::createNode("res/MenuScene.csb");
    ASSERT_TRUE(root);
    m_scene->addChild(root.get());
    frames(1);
    // Background image, coin panel fill, coin text, two buttons, go title, fuel bar (the sprite is hidden).
    EXPECT_EQ(m_renderer.quads.size(), 7u);
    // The rectangle is the scroll view's position and size; it is pushed although Page_1 draws
    // nothing, and popped again.
    EXPECT_EQ(m_renderer.clips, (std::vector<std::string>{"push 280,120 400x300", "pop"}));
}

TEST_F(LayoutReaderTest, AMissingSheetIsLoggedAndTheTreeStillLoads) {
    test::LogCapture log;
    // The layout itself is not read from a file here: the second argument is the name under which
    // messages report it.
    RefPtr<Node> root = LayoutReader::createNodeFromString(
        R"({"sheets": ["res/absent.plist"], "root": {"type": "Button", "name": "B", "normal": "nothing.png"}})",
        "res/X.csb");
    ASSERT_TRUE(root);
    EXPECT_TRUE(log.contains("res/X.csb"));
    EXPECT_TRUE(log.contains("res/absent.plist"));
    EXPECT_TRUE(log.contains("nothing.png"));
}

TEST_F(LayoutReaderTest, AbsurdNestingIsRejectedWithoutExhaustingTheStack) {
    // Well-formed JSON, 200000 arrays deep, so a reader that recursed once per level without a
    // limit could run out of stack.
    std::string brackets = std::string(200000, '[') + std::string(200000, ']');
    std::string widgets = R"({"type": "Node"})";
    // Wraps the widget from the inside out, which makes 101 levels, well past the limit of 64.
    for (int i = 0; i < 100; ++i) {
        widgets = R"({"type": "Node", "children": [)" + widgets + "]}";
    }
    test::LogCapture log;
    EXPECT_FALSE(LayoutReader::createNodeFromString(brackets, "res/Deep.csb"));
    EXPECT_FALSE(LayoutReader::createNodeFromString(R"({"root": )" + widgets + "}", "res/Deep.csb"));
    // Each rejected text logs one line and no more, in the order of the calls; the indexes below
    // rely on it.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].find("top level"), std::string::npos);
    EXPECT_NE(log.lines()[1].find("nested deeper than 64 levels"), std::string::npos);
}

TEST_F(LayoutReaderTest, AMissingFileGivesNoTreeAndOneLine) {
    test::LogCapture log;
    EXPECT_FALSE(LayoutReader::createNode("res/Nowhere.csb"));
    ASSERT_EQ(log.lines().size(), 1u);
    // Compared as a whole, so a change of wording has to be made here too.
    EXPECT_EQ(log.lines()[0], "ui: layout file not found [res/Nowhere.csb]");
}

struct BadLayout {
    // Shown in failure messages. The cases are numbered, not named, so it may contain spaces.
    const char* what;
    const char* json;
    const char* expected; // the one logged line must contain it (besides the file name)
};

void PrintTo(const BadLayout& value, std::ostream* out) {
    *out << value.what;
}

class BadLayoutTest : public LayoutReaderTest, public ::testing::WithParamInterface<BadLayout> {};

TEST_P(BadLayoutTest, YieldsNoTreeAndNamesFileAndField) {
    const BadLayout& bad = GetParam();
    writeFile("res/Bad.csb", bad.json);
    test::LogCapture log;
    EXPECT_FALSE(LayoutReader::createNode("res/Bad.csb")) << bad.what;
    // Exactly one line means the reader stops at its first complaint. It is asserted because the
    // checks below index into the log.
    ASSERT_EQ(log.lines().size(), 1u) << bad.what;
    EXPECT_NE(log.lines()[0].find("res/Bad.csb"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find(bad.expected), std::string::npos) << log.lines()[0];
}

// A place is written as the path from root with children counted from 0, followed by the widget's
// name if it has one: the second child Button_Go is root.children[1] "Button_Go". Values are not
// converted: 1 is no boolean, "10" no number and 1.5 no integer. A field known to one type can be
// unknown to another, so a title on an image view and a size on a text are refused. The first case
// is malformed through the comma after "Node".
INSTANTIATE_TEST_SUITE_P(
    Cases, BadLayoutTest,
    ::testing::Values(
        BadLayout{"malformed", R"({"root": {"type": "Node",}})", "malformed JSON at offset"},
        BadLayout{"empty file", "", "malformed JSON"},
        BadLayout{"not an object", R"([1, 2])", "top level: the file must hold a JSON object"},
        BadLayout{"no root", R"({"sheets": []})", "missing field \"root\""},
        BadLayout{"unknown top field", R"({"root": {"type": "Node"}, "version": 2})",
                  "unknown field \"version\""},
        BadLayout{"sheets not strings", R"({"sheets": [1], "root": {"type": "Node"}})", "field \"sheets\""},
        BadLayout{"unknown type", R"({"root": {"type": "Node", "children": [{"type": "Buton"}]}})",
                  "root.children[0]: unknown type \"Buton\""},
        BadLayout{"missing type", R"({"root": {"name": "Root"}})", "root \"Root\": missing field \"type\""},
        BadLayout{"unknown field",
                  R"({"root": {"type": "Node", "children": [{"type": "Node"},
                      {"type": "Button", "name": "Button_Go", "colour": [1, 2, 3]}]}})",
                  "root.children[1] \"Button_Go\": unknown field \"colour\""},
        BadLayout{"field of another type", R"({"root": {"type": "ImageView", "title": "x"}})",
                  "unknown field \"title\""},
        BadLayout{"text with a size", R"({"root": {"type": "Text", "size": [10, 10]}})",
                  "unknown field \"size\""},
        BadLayout{"wrong type nested",
                  R"({"root": {"type": "Node", "children": [{"type": "Panel", "children": [{"type": "Node"},
                      {"type": "Text", "name": "Text_Coin", "fontSize": "big"}]}]}})",
                  "root.children[0].children[1] \"Text_Coin\": field \"fontSize\" must be an integer"},
        BadLayout{"fractional integer", R"({"root": {"type": "Node", "zOrder": 1.5}})",
                  "field \"zOrder\" must be an integer"},
        BadLayout{"opacity out of range", R"({"root": {"type": "Node", "opacity": 300}})",
                  "field \"opacity\" must be between 0 and 255"},
        BadLayout{"position too short", R"({"root": {"type": "Node", "position": [1]}})",
                  "field \"position\" must be an array of 2 numbers"},
        BadLayout{"colour channels", R"({"root": {"type": "Node", "color": [0, 0, 256]}})",
                  "field \"color\""},
        BadLayout{"background without alpha", R"({"root": {"type": "Panel", "backgroundColor": [0, 0, 0]}})",
                  "field \"backgroundColor\" must be [r, g, b, a]"},
        BadLayout{"bad word", R"({"root": {"type": "Panel", "layoutType": "grid"}})",
                  "field \"layoutType\" must be one of \"absolute\", \"horizontal\", \"vertical\""},
        BadLayout{"bad image type",
                  R"({"root": {"type": "ImageView", "image": "a.png", "imageType": "plist"}})",
                  "field \"imageType\""},
        BadLayout{"visible not bool", R"({"root": {"type": "Node", "visible": 1}})",
                  "field \"visible\" must be true or false"},
        BadLayout{"children not array", R"({"root": {"type": "Node", "children": {}}})",
                  "field \"children\""},
        BadLayout{"child not object", R"({"root": {"type": "Node", "children": [3]}})",
                  "root.children[0]: a widget must be a JSON object"},
        BadLayout{"name not string", R"({"root": {"type": "Node", "name": 5}})",
                  "field \"name\" must be a string"},
        BadLayout{"pin not number", R"({"root": {"type": "Node", "left": "10"}})",
                  "field \"left\" must be a number"}));
