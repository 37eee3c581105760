/*
 * Checks how widgets are placed, both by distances to their parent's edges and by rows and
 * columns. The first fixture writes a sprite sheet and a layout, loads the layout, resizes its
 * menu panel to the visible area of several screens and runs the layout pass, then compares
 * positions with sums done by hand. The second builds small panels in code whose children carry
 * gravity and margin. Positions refer to a widget's anchor, so half the widget's size enters the
 * sums for centred widgets but not for panels.
 */
#include "UiFixture.h"

#include "engine/ui/Helper.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"

#include <ostream>

using namespace rr;
using namespace rr::ui;

namespace {

// Authored for 960 x 540. Edge distances count from the parent's edges to the widget's own, except
// for the text, where they reach its anchor. The tests find widgets by these names.
const char* kPinnedLayout = R"({
  "sheets": ["res/ui.plist"],
  "root": { "type": "Node", "name": "Root", "size": [960, 540], "children": [
    { "type": "Panel", "name": "Panel_Menu", "size": [960, 540], "children": [
      { "type": "Button", "name": "Button_Sound", "normal": "sound_on.png", "right": 20, "top": 20 },
      { "type": "Panel", "name": "Panel_Coin", "size": [200, 50], "left": 20, "top": 20 },
      { "type": "ImageView", "name": "Image_Centre", "image": "sound_on.png", "percentPosition": [0.5, 0.5] },
      { "type": "Text", "name": "Text_Score", "text": "", "right": 248, "top": 42 },
      { "type": "LoadingBar", "name": "LoadingBar_Fuel", "image": "bar.png", "size": [760, 20],
        "left": 100, "right": 100, "stretchWidth": true, "bottom": 10 },
      { "type": "Panel", "name": "Panel_Bottom", "percentSize": [1, 0.2], "bottom": 0, "left": 0, "children": [
        { "type": "Button", "name": "Button_Go", "normal": "sound_on.png", "right": 10, "percentPosition": [0, 0.5] }
      ] }
    ] }
  ] }
})";

// A frame size in pixels and the visible design area expected for it.
struct Screen {
    float frameWidth, frameHeight;
    float visibleWidth, visibleHeight;
};

// The test framework finds this by argument-dependent lookup, so it must stay in the same
// namespace as Screen. A failing case is then shown as 1024x768 rather than as raw bytes.
void PrintTo(const Screen& value, std::ostream* out) {
    *out << value.frameWidth << "x" << value.frameHeight;
}

} // namespace

class LayoutPassTest : public ui_test::UiFixture, public ::testing::WithParamInterface<Screen> {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The layout names this sheet and its two frames. The 64 x 60 of sound_on.png is where the
        // 32 and 30 in the expected positions come from.
        writeSheet("res/ui.plist", "ui.png", 256, 64,
                   {{"sound_on.png", 0, 0, 64, 60}, {"bar.png", 64, 0, 190, 20}});
        writeFile("res/Pinned.csb", kPinnedLayout);
    }
};

TEST_P(LayoutPassTest, PinnedAndRelativeWidgetsFollowTheVisibleArea) {
    const Screen& screen = GetParam();
    director()->setFrameSize(screen.frameWidth, screen.frameHeight);
    director()->setDesignResolutionSize(960, 540);
    Size visible = director()->getVisibleSize();
    ASSERT_FLOAT_EQ(visible.width, screen.visibleWidth);
    ASSERT_FLOAT_EQ(visible.height, screen.visibleHeight);
    float w = visible.width, h = visible.height;

    RefPtr<Node> root = LayoutReader::createNode("res/Pinned.csb");
    ASSERT_TRUE(root);
    Node* menu = root->getChildByName("Panel_Menu");
    // The panel is loaded at its authored size; the pass measures against the parent's current
    // size, so this has to come before doLayout.
    menu->setContentSize(visible);
    Helper::doLayout(menu);

    auto at = [&](Node* parent, const char* name) {
        Node* node = parent->getChildByName(name);
        EXPECT_NE(node, nullptr) << name;
        // A missing widget has already failed the check above; the dummy position lets the
        // remaining checks run instead of crashing on null.
        return node ? node->getPosition() : Vec2(-1, -1);
    };
    // A button is placed by its centre. On 960 x 540 that is 960 - 20 - 32 = 888 and 540 - 20 - 30
    // = 490.
    EXPECT_EQ(at(menu, "Button_Sound"), Vec2(w - 20 - 32, h - 20 - 30));
    // A panel is placed by its bottom left corner, so its whole height of 50 comes off and its
    // width does not matter.
    EXPECT_EQ(at(menu, "Panel_Coin"), Vec2(20, h - 20 - 50));
    EXPECT_EQ(at(menu, "Image_Centre"), Vec2(w / 2, h / 2));
    Node* bar = menu->getChildByName("LoadingBar_Fuel");
    // Stretched between the two 100 margins: 760 on a 960 wide area, 520 on a 720 wide one.
    EXPECT_FLOAT_EQ(bar->getContentSize().width, w - 200);
    EXPECT_EQ(bar->getPosition(), Vec2(w / 2, 10 + 10));
    Node* bottom = menu->getChildByName("Panel_Bottom");
    EXPECT_FLOAT_EQ(bottom->getContentSize().width, w);
    // A fifth of the parent's height, 108 of 540, replaces whatever size the panel had.
    EXPECT_FLOAT_EQ(bottom->getContentSize().height, h * 0.2f);
    EXPECT_EQ(bottom->getPosition(), Vec2(0, 0));
    // Nested: placed against the bottom panel's new size.
    Vec2 go = at(bottom, "Button_Go");
    // Right edge 10 in from the panel's, less half the button: 960 - 10 - 32 = 918. That fits only
    // if the panel was widened before its children were placed.
    EXPECT_FLOAT_EQ(go.x, w - 10 - 32);
    EXPECT_FLOAT_EQ(go.y, h * 0.2f * 0.5f);
}

// A label centred on a pill keeps its centre there when the pass runs again (a resize) after its
// string has grown: measured to its edges it would shift by half its new width.
TEST_P(LayoutPassTest, APinnedTextKeepsItsAnchorWhateverItShows) {
    const Screen& screen = GetParam();
    director()->setFrameSize(screen.frameWidth, screen.frameHeight);
    director()->setDesignResolutionSize(960, 540);
    const Size visible = director()->getVisibleSize();
    RefPtr<Node> root = LayoutReader::createNode("res/Pinned.csb");
    ASSERT_TRUE(root);
    Node* menu = root->getChildByName("Panel_Menu");
    auto* score = dynamic_cast<Text*>(menu->getChildByName("Text_Score"));
    ASSERT_NE(score, nullptr);
    // No half width is taken off: on 960 x 540 the anchor sits at (712, 498) whatever the text
    // measures.
    const Vec2 pinned(visible.width - 248, visible.height - 42);
    menu->setContentSize(visible);
    Helper::doLayout(menu);
    EXPECT_EQ(score->getPosition(), pinned);
    score->setString("4054 m / 4500 m");
    // Guards the check that follows: with a width of zero, a pass that measured to the text's
    // edges would give the same position and go unnoticed.
    ASSERT_GT(score->getContentSize().width, 0);
    Helper::doLayout(menu);
    EXPECT_EQ(score->getPosition(), pinned);
}

// The design's own shape, a narrower one that cuts the width to 720, and a wider one that cuts the
// height to 480.
INSTANTIATE_TEST_SUITE_P(Screens, LayoutPassTest,
                         ::testing::Values(Screen{960, 540, 960, 540}, Screen{1024, 768, 720, 540},
                                           Screen{2160, 1080, 960, 480}));

class LinearLayoutTest : public ui_test::UiFixture {
protected:
    // Adds one 15 x 15 dot with its own parameter object. Margins are given left, top, right,
    // bottom. The calling test must have written dot.png beforehand.
    RefPtr<ImageView> dot(Layout* row, LinearLayoutParameter::LinearGravity gravity, Margin margin) {
        RefPtr<ImageView> view = ImageView::create("dot.png", TextureResType::LOCAL);
        row->addChild(view.get());
        auto parameter = LinearLayoutParameter::create();
        parameter->setGravity(gravity);
        parameter->setMargin(margin);
        view->setLayoutParameter(parameter);
        return view;
    }
};

TEST_F(LinearLayoutTest, ARowPlacesDotsLeftToRightWithMarginsAndGravity) {
    writePng("res/dot.png", 15, 15);
    using G = LinearLayoutParameter::LinearGravity;
    RefPtr<Layout> row = Layout::create();
    row->setLayoutType(Layout::Type::HORIZONTAL);
    row->setContentSize(Size(75, 25));
    m_scene->addChild(row.get());
    RefPtr<ImageView> first = dot(row.get(), G::TOP, Margin{});
    RefPtr<ImageView> second = dot(row.get(), G::TOP, Margin{10, 0, 0, 0});
    RefPtr<ImageView> third = dot(row.get(), G::BOTTOM, Margin{10, 0, 0, 2});
    RefPtr<ImageView> fourth = dot(row.get(), G::CENTER_VERTICAL, Margin{10, 0, 0, 0});
    // Placed before the next frame is drawn.
    frames(1);
    // Centres: half a dot from the left is 7.5, and 25 - 7.5 = 17.5 puts it against the top.
    EXPECT_EQ(first->getPosition(), Vec2(7.5f, 17.5f));
    // The first dot ends at 15; a margin of 10 and half a dot give 32.5.
    EXPECT_EQ(second->getPosition(), Vec2(32.5f, 17.5f));
    // Bottom gravity counts upwards from the lower edge: a margin of 2 plus 7.5 is 9.5.
    EXPECT_EQ(third->getPosition(), Vec2(57.5f, 9.5f));
    // The dot spans 75 to 90, wholly past the row's width of 75: a row neither wraps nor squeezes
    // its children.
    EXPECT_EQ(fourth->getPosition(), Vec2(82.5f, 12.5f));
}

TEST_F(LinearLayoutTest, AColumnPlacesTopToBottom) {
    writePng("res/dot.png", 15, 15);
    using G = LinearLayoutParameter::LinearGravity;
    RefPtr<Layout> column = Layout::create();
    column->setLayoutType(Layout::Type::VERTICAL);
    column->setContentSize(Size(100, 100));
    RefPtr<ImageView> first = dot(column.get(), G::LEFT, Margin{});
    RefPtr<ImageView> second = dot(column.get(), G::RIGHT, Margin{0, 5, 0, 0});
    RefPtr<ImageView> third = dot(column.get(), G::CENTER_HORIZONTAL, Margin{0, 5, 0, 0});
    // Called directly, as this column is not in the scene and no frame would lay it out.
    column->doLayout();
    EXPECT_EQ(first->getPosition(), Vec2(7.5f, 92.5f));
    // The first dot ends 15 below the top, at 85; less a margin of 5 and half a dot, that is 72.5.
    // Gravity sets only x here, 100 - 7.5 for the right edge.
    EXPECT_EQ(second->getPosition(), Vec2(92.5f, 72.5f));
    EXPECT_EQ(third->getPosition(), Vec2(50, 52.5f));
}
