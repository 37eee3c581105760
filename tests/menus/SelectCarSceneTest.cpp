#include "menus/SelectCarScene.h"
#include "MenuTestSupport.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "menus/SelectMapScene.h"
#include "menus/UpgradeCarScene.h"
#include "state/SettingsKeys.h"

namespace {

using menus_test::dialog;
using menus_test::MenuFixture;
using menus_test::openedOverlays;

std::string text(const std::string& key) {
    return DataUtil::getInstance()->getStringByKey(key);
}

class SelectCarSceneTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // The tests open the car selection without passing through the map selection, so the
        // default records are written here. A test that wants a damaged record has to overwrite it
        // after this point, or the migration would repair it.
        SelectMapScene::migrateMapRecords();
        SelectMapScene::migrateCarRecords();
    }
    SelectCarScene* startCarSelection() {
        start([] { return SelectCarScene::createScene(); });
        return runningLayer<SelectCarScene>();
    }
    rr::Node* pageWidget(int index, const char* name) {
        // Fetched anew on each call, so the lookup follows a change of scene. The result is null
        // when another screen is running or when the page or widget is absent.
        SelectCarScene* layer = runningLayer<SelectCarScene>();
        rr::Node* page = layer ? layer->getPageView()->getPageAtIndex(index) : nullptr;
        return page ? page->getChildByName(name) : nullptr;
    }
    std::string pageText(int index, const char* name) {
        auto* label = dynamic_cast<rr::ui::Text*>(pageWidget(index, name));
        // No expected text equals this placeholder, so an absent label fails the comparison
        // instead of crashing.
        return label ? label->getString() : "(missing)";
    }
};

TEST_F(SelectCarSceneTest, FreshInstallShowsCarOneOpenAndPricesUnderTheLock) {
    ASSERT_NE(startCarSelection(), nullptr);
    EXPECT_FALSE(pageWidget(0, "Panel_Lock")->isVisible());
    EXPECT_EQ(pageText(0, "Text_Desc"), text("best") + text("colon") + "0" + text("m"));
    EXPECT_TRUE(pageWidget(1, "Panel_Lock")->isVisible());
    EXPECT_EQ(pageText(1, "Text_Desc"), text("cost") + text("colon") + "300000" + text("coin"));
    EXPECT_TRUE(pageWidget(2, "Panel_Lock")->isVisible());
    EXPECT_EQ(pageText(2, "Text_Desc"), text("cost") + text("colon") + "500000" + text("coin"));
    for (int i = 0; i < 3; ++i) {
        auto* picture = dynamic_cast<rr::ui::ImageView*>(pageWidget(i, "Image_Car"));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getTextureName(), "car" + std::to_string(i + 1) + ".png");
        EXPECT_EQ(pageText(i, "Text_Name"), text("car" + std::to_string(i + 1)));
    }
}

TEST_F(SelectCarSceneTest, DraggingPastTheLastCarLandsOnIt) {
    SelectCarScene* layer = startCarSelection();
    ASSERT_NE(layer, nullptr);
    // The finger travels 800 to the left, yet the view stops at index 2, the last of three pages.
    drag({900, 270}, {100, 270});
    seconds(0.2);
    EXPECT_EQ(layer->getPageView()->getCurrentIndex(), 2);
    auto* dot = dynamic_cast<rr::ui::ImageView*>(layer->getIndicator()->getChildByTag(2));
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->getTextureName(), "select_dot.png");
    // Three dots at 25 each.
    EXPECT_EQ(layer->getIndicator()->getContentSize().width, 75);
}

TEST_F(SelectCarSceneTest, AnUnlockedCarLeadsToTheUpgradeScreen) {
    ASSERT_NE(startCarSelection(), nullptr);
    tapWidget("Panel_Menu/Button_Go");
    EXPECT_NE(runningLayer<UpgradeCarScene>(), nullptr);
    EXPECT_EQ(DataUtil::iCurrentCarId, 1);
}

struct LockedCarCase {
    int coins;
    int expectedDialog;
};

class LockedCarTest : public SelectCarSceneTest, public ::testing::WithParamInterface<LockedCarCase> {};

TEST_P(LockedCarTest, OffersTheUnlockOnlyWhenTheCoinsSuffice) {
    store()->setIntegerForKey(kKeyTotalCoins, GetParam().coins);
    SelectCarScene* layer = startCarSelection();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(DataUtil::iTotalCoins, GetParam().coins);
    // Turns one page, to index 1: car 2 with its price of 300000.
    drag({700, 270}, {600, 270});
    seconds(0.2);
    tap({700, 270}); // the current page
    EXPECT_EQ(runningLayer<SelectCarScene>(), layer);
    EXPECT_EQ(DataUtil::iCurrentCarId, 2);
    ASSERT_EQ(openedOverlays().size(), 1u);
    EXPECT_EQ(openedOverlays()[0], dialog(GetParam().expectedDialog));
}

// Having exactly the price is enough: 300000 coins open dialog 3, the unlock offer, and one coin
// less opens dialog 1.
INSTANTIATE_TEST_SUITE_P(Coins, LockedCarTest,
                         ::testing::Values(LockedCarCase{300000, 3}, LockedCarCase{299999, 1}));

TEST_F(SelectCarSceneTest, BackButtonClicksAndBackKeyDoesNot) {
    ASSERT_NE(startCarSelection(), nullptr);
    tapWidget("Panel_Menu/Button_Back");
    EXPECT_NE(runningLayer<SelectMapScene>(), nullptr);
    EXPECT_EQ(clicks(), 1);

    ASSERT_NE(startCarSelection(), nullptr);
    // Drops the click recorded for the button, so that the count below covers the back key alone.
    m_audio->clear();
    pressKey(rr::KeyCode::Back);
    EXPECT_NE(runningLayer<SelectMapScene>(), nullptr);
    EXPECT_EQ(clicks(), 0);
}

TEST_F(SelectCarSceneTest, BackKeyLeavesEvenWithAnUnlockDialogOpen) {
    store()->setIntegerForKey(kKeyTotalCoins, 400000);
    ASSERT_NE(startCarSelection(), nullptr);
    drag({700, 270}, {600, 270});
    seconds(0.2);
    tapWidget("Panel_Menu/Button_Go");
    ASSERT_EQ(openedOverlays().size(), 1u);
    pressKey(rr::KeyCode::Escape);
    EXPECT_NE(runningLayer<SelectMapScene>(), nullptr);
}

TEST_F(SelectCarSceneTest, DamagedCarRecordLooksLockedWithoutCrashing) {
    // The first record has neither a readable flag nor a price, so car 1 looks locked at a cost of
    // 0. The second stops after the best distance, which is still shown as 77.
    store()->setStringForKey("car1", "?|");
    store()->setStringForKey("car2", "1|77|");
    ASSERT_NE(startCarSelection(), nullptr);
    EXPECT_TRUE(pageWidget(0, "Panel_Lock")->isVisible());
    EXPECT_EQ(pageText(0, "Text_Desc"), text("cost") + text("colon") + "0" + text("coin"));
    EXPECT_FALSE(pageWidget(1, "Panel_Lock")->isVisible());
    EXPECT_EQ(pageText(1, "Text_Desc"), text("best") + text("colon") + "77" + text("m"));
}

} // namespace
