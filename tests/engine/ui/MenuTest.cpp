/*
 * Drives a three-item menu with touches sent through the event dispatcher. Each item's callback
 * records its index in m_fired, so a test sends a gesture and then compares that list, along with
 * the selected state of the items. The later tests cover hidden and disabled items, a menu removed
 * by its own callback, and an item whose image is missing.
 */
#include "UiFixture.h"

#include "engine/ui/Menu.h"

#include <ostream>

using namespace rr;
using namespace rr::ui;

// Three 60 x 40 items in a row 30 apart, centred on (480, 80): they cover x 360..420, 450..510, 540..600.
class MenuTest : public ui_test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        writePng("res/icon.png", 60, 40);
        writePng("res/icon_down.png", 60, 40);
        std::vector<RefPtr<MenuItemImage>> items;
        for (int i = 0; i < 3; ++i) {
            items.push_back(MenuItemImage::create("icon.png", "icon_down.png", [this, i](Ref* sender) {
                // m_items is read when the item fires, not when the callback is made, so it may be
                // filled after creation.
                EXPECT_EQ(sender, m_items[static_cast<size_t>(i)]);
                m_fired.push_back(i);
            }));
            ASSERT_TRUE(items.back());
            m_items.push_back(items.back().get());
        }
        m_menu = Menu::createWithArray(items);
        m_menu->setPosition(480, 80);
        m_menu->alignItemsHorizontallyWithPadding(30);
        m_scene->addChild(m_menu.get(), 10);
    }

    RefPtr<Menu> m_menu;
    // Plain pointers: the menu keeps the items alive, so these must not be used once it is gone.
    std::vector<MenuItemImage*> m_items;
    std::vector<int> m_fired;
};

TEST_F(MenuTest, AlignsTheRowCentredOnTheMenuPosition) {
    // An item width of 60 plus the padding of 30 puts the centres 90 apart.
    EXPECT_EQ(m_items[0]->getPosition(), Vec2(-90, 0));
    EXPECT_EQ(m_items[1]->getPosition(), Vec2(0, 0));
    EXPECT_EQ(m_items[2]->getPosition(), Vec2(90, 0));
}

struct MenuGesture {
    const char* what;
    Vec2 down;
    std::vector<Vec2> moves;
    Vec2 up;
    std::vector<int> fired;
};

void PrintTo(const MenuGesture& value, std::ostream* out) {
    *out << value.what;
}

class MenuGestureTest : public MenuTest, public ::testing::WithParamInterface<MenuGesture> {};

TEST_P(MenuGestureTest, AnItemFiresWhenTheTouchEndsOnTheItemItBeganOn) {
    const MenuGesture& g = GetParam();
    events()->dispatchTouchBegan(1, g.down);
    for (const Vec2& at : g.moves) {
        events()->dispatchTouchMoved(1, at);
    }
    events()->dispatchTouchEnded(1, g.up);
    EXPECT_EQ(m_fired, g.fired) << g.what;
    for (MenuItemImage* item : m_items) {
        EXPECT_FALSE(item->isSelected());
    }
}

// The items cover y 60..100. Edges count as inside: (600, 100) is the last item's corner. In "off
// and back" no move returns to the item; the end point (470, 70) alone is enough.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuGestureTest,
    ::testing::Values(MenuGesture{"tap first", {390, 80}, {}, {390, 80}, {0}},
                      MenuGesture{"tap last edge", {600, 100}, {}, {600, 100}, {2}},
                      MenuGesture{"gap between items", {435, 80}, {}, {435, 80}, {}},
                      MenuGesture{"began on one, ended on another", {390, 80}, {{480, 80}}, {480, 80}, {}},
                      MenuGesture{"off and back", {480, 80}, {{480, 300}}, {470, 70}, {1}},
                      MenuGesture{"released off", {480, 80}, {}, {480, 300}, {}}));

TEST_F(MenuTest, TheItemShowsSelectedWhileTheFingerIsOnIt) {
    events()->dispatchTouchBegan(1, {480, 80});
    EXPECT_TRUE(m_items[1]->isSelected());
    events()->dispatchTouchMoved(1, {480, 300});
    EXPECT_FALSE(m_items[1]->isSelected());
    events()->dispatchTouchCancelled(1, {480, 300});
    EXPECT_TRUE(m_fired.empty());
}

TEST_F(MenuTest, HiddenDisabledAndSwallowedTapsDoNotFire) {
    m_items[0]->setVisible(false);
    m_items[1]->setEnabled(false);
    tap({390, 80});
    tap({480, 80});
    EXPECT_TRUE(m_fired.empty());

    // The menu swallows what it takes: a full-screen listener behind it hears nothing.
    RefPtr<Layer> below = Layer::create();
    int heardBelow = 0;
    auto listener = EventListenerTouchOneByOne::create();
    // Counts the call and claims the touch, as the count is then above 0.
    listener->onTouchBegan = [&heardBelow](Touch*, Event*) { return ++heardBelow > 0; };
    events()->addEventListenerWithSceneGraphPriority(listener, below.get());
    // Order 0 puts the layer under the menu, which was added with 10.
    m_scene->addChild(below.get(), 0);
    tap({570, 80});
    EXPECT_EQ(m_fired, (std::vector<int>{2}));
    EXPECT_EQ(heardBelow, 0);
}

TEST_F(MenuTest, ACallbackMayRemoveTheMenu) {
    Menu* menu = m_menu.get();
    // The callback holds a plain pointer, since a counted one would keep the menu alive. Removing
    // it drops the scene's reference while the tap is still being handled, and the callback goes
    // on to record 99.
    m_items[1]->setCallback([this, menu](Ref*) {
        menu->removeFromParent();
        m_fired.push_back(99);
    });
    m_menu.reset(); // the scene is the only owner now
    m_items.clear();
    tap({480, 80});
    EXPECT_EQ(m_fired, (std::vector<int>{99}));
    tap({480, 80});
    EXPECT_EQ(m_fired.size(), 1u);
}

TEST_F(MenuTest, AMissingNormalImageGivesNoItem) {
    test::LogCapture log;
    EXPECT_FALSE(MenuItemImage::create("absent.png", "", [](Ref*) {}));
    EXPECT_TRUE(log.contains("absent.png"));
}
