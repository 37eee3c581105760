/*
 * Checks the screen that sells part upgrades for one car: the price of the next level, the
 * purchase itself and the ways out. startUpgrades() fills the DataUtil statics and the store and
 * then starts the scene, which shows the chosen part's cost and the levels of the four parts. Taps
 * then change the chosen part or buy a level, and the tests compare labels, coins and the stored
 * record. Cars and parts count from 1, and the chosen part lives in a static, so it outlasts the
 * scene.
 */
#include "menus/UpgradeCarScene.h"
#include "MenuTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "menus/SelectCarScene.h"
#include "menus/SelectMapScene.h"
#include "state/SettingsKeys.h"

#include <array>

namespace {

using menus_test::dialog;
using menus_test::MenuFixture;
using menus_test::openedOverlays;

std::string text(const std::string& key) {
    return DataUtil::getInstance()->getStringByKey(key);
}

class UpgradeCarSceneTest : public MenuFixture {
protected:
    // Supplies records for the cars a test does not set itself, which the car selection needs when
    // a test goes back to it.
    void SetUp() override {
        MenuFixture::SetUp();
        SelectMapScene::migrateMapRecords();
        SelectMapScene::migrateCarRecords();
    }
    // Sets everything before the scene starts, because the scene draws itself from these values.
    // It also overwrites the chosen part, so a test that checks whether the choice is kept must
    // start the scene directly the second time.
    UpgradeCarScene* startUpgrades(int car, int part, const std::string& record, int coins) {
        DataUtil::iCurrentCarId = car;
        DataUtil::iCurrentPartId = part;
        store()->setStringForKey("car" + std::to_string(car), record);
        store()->setIntegerForKey(kKeyTotalCoins, coins);
        start([] { return UpgradeCarScene::createScene(); });
        return runningLayer<UpgradeCarScene>();
    }
    // Turns a widget that cannot be found into "(hidden)", which lets the price table expect a
    // hidden button like any other text.
    std::string label(const std::string& path) {
        auto* t = dynamic_cast<rr::ui::Text*>(widget(path));
        return t ? t->getString() : "(hidden)";
    }
    bool upgradeShown() { return widget("Panel_Desc/Button_Upgrade") != nullptr; }
    std::string cost() { return label("Panel_Desc/Button_Upgrade/Text_Cost"); }
    std::string level(int part) { return label("Button_Part" + std::to_string(part) + "/Text_Level"); }
    // The button of the chosen part is the one that is not bright. A button that cannot be found
    // also gives false.
    bool bright(int part) {
        auto* button = dynamic_cast<rr::ui::Button*>(widget("Button_Part" + std::to_string(part)));
        return button && button->isBright();
    }
};

struct PriceCase {
    int car;
    const char* record;
    int part;
    const char* expectedCost; // "(hidden)" when the part is at its maximum
    // Stored level and maximum of parts 1 to 4; the maximum depends on the car as well as on the
    // part.
    std::array<const char*, 4> expectedLevels;
};

class UpgradePriceTest : public UpgradeCarSceneTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(UpgradePriceTest, ShowsThePriceOfTheNextLevelAndEveryLevel) {
    const PriceCase& c = GetParam();
    ASSERT_NE(startUpgrades(c.car, c.part, c.record, 0), nullptr);
    EXPECT_EQ(cost(), c.expectedCost);
    // The cost label sits inside the upgrade button, so both appear and vanish together.
    EXPECT_EQ(upgradeShown(), std::string(c.expectedCost) != "(hidden)");
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(level(k), text("level") + c.expectedLevels[k - 1]) << k;
        EXPECT_EQ(bright(k), k != c.part) << k;
    }
}

// The price grows with the stored level. For part 1 of car 1 the values fit 3000 plus 2000 per
// level: 3000 at level 0, 5000 at level 1 and 45000 at level 21. The same level costs more for
// other parts, from 5000 for part 1 to 14000 for part 4. At the maximum, such as 26 of 26, no
// price is left to show.
INSTANTIATE_TEST_SUITE_P(
    Cars, UpgradePriceTest,
    ::testing::Values(PriceCase{1, "1|0|1|1|1|1|0|", 1, "5000", {"1/22", "1/20", "1/20", "1/18"}},
                      PriceCase{1, "1|0|1|1|1|1|0|", 2, "8000", {"1/22", "1/20", "1/20", "1/18"}},
                      PriceCase{1, "1|0|1|1|1|1|0|", 3, "11000", {"1/22", "1/20", "1/20", "1/18"}},
                      PriceCase{1, "1|0|1|1|1|1|0|", 4, "14000", {"1/22", "1/20", "1/20", "1/18"}},
                      PriceCase{3, "1|0|1|1|1|21|0|", 4, "132000", {"1/28", "1/22", "1/26", "21/22"}},
                      PriceCase{2, "1|0|26|22|26|20|0|", 1, "(hidden)", {"26/26", "22/22", "26/26", "20/20"}},
                      PriceCase{2, "1|0|26|22|26|20|0|", 4, "(hidden)", {"26/26", "22/22", "26/26", "20/20"}},
                      PriceCase{3, "1|0|27|1|1|1|0|", 1, "63000", {"27/28", "1/22", "1/26", "1/22"}},
                      // A damaged record: missing levels read as 0 and show as stored (nothing).
                      PriceCase{1, "1|0|", 1, "3000", {"/22", "/20", "/20", "/18"}},
                      // Past the maximum (only a damaged store can hold it): nothing more to sell.
                      PriceCase{1, "1|0|30|1|1|1|0|", 1, "(hidden)", {"30/22", "1/20", "1/20", "1/18"}}));

TEST_F(UpgradeCarSceneTest, BuyingTheLastEngineLevelSpendsEveryCoin) {
    // Level 21 of 22 with exactly the 45000 that the last step costs, so one purchase reaches both
    // the maximum and zero coins.
    ASSERT_NE(startUpgrades(1, 1, "1|0|21|1|1|1|0|", 45000), nullptr);
    EXPECT_EQ(cost(), "45000");
    tapWidget("Panel_Desc/Button_Upgrade");
    EXPECT_EQ(store()->getIntegerForKey(kKeyTotalCoins), 0);
    EXPECT_EQ(DataUtil::iTotalCoins, 0);
    // Only the third field, the level of part 1, goes up; the other fields must come through
    // unchanged.
    EXPECT_EQ(store()->getStringForKey("car1"), "1|0|22|1|1|1|0|");
    EXPECT_EQ(level(1), text("level") + "22/22");
    EXPECT_FALSE(upgradeShown());
    EXPECT_EQ(label("Panel_Menu/Panel_Coin/Text_Coin"), "0");
    EXPECT_TRUE(openedOverlays().empty());
}

TEST_F(UpgradeCarSceneTest, OneCoinShortOpensTheNotEnoughCoinsDialog) {
    // One coin below the price of 45000. The dialog opens, and neither the record nor the coins
    // may change.
    ASSERT_NE(startUpgrades(1, 1, "1|0|21|1|1|1|0|", 44999), nullptr);
    tapWidget("Panel_Desc/Button_Upgrade");
    ASSERT_EQ(openedOverlays().size(), 1u);
    EXPECT_EQ(openedOverlays()[0], dialog(1));
    EXPECT_EQ(store()->getStringForKey("car1"), "1|0|21|1|1|1|0|");
    EXPECT_EQ(store()->getIntegerForKey(kKeyTotalCoins), 44999);
}

TEST_F(UpgradeCarSceneTest, AShortRecordSellsNothing) {
    // The record ends after the level of part 1, so part 3 has no field to raise. Coins are not
    // the obstacle: 50000 is well above the 11000 that part 3 costs at level 1.
    ASSERT_NE(startUpgrades(1, 3, "1|0|5|", 50000), nullptr);
    tapWidget("Panel_Desc/Button_Upgrade");
    EXPECT_EQ(store()->getStringForKey("car1"), "1|0|5|");
    EXPECT_EQ(store()->getIntegerForKey(kKeyTotalCoins), 50000)
        << "no coins for a level that cannot be stored";
}

TEST_F(UpgradeCarSceneTest, ChoosingAPartRedrawsAndIsKeptBetweenVisits) {
    ASSERT_NE(startUpgrades(1, 1, "1|0|1|3|1|1|0|", 0), nullptr);
    tapWidget("Button_Part2");
    EXPECT_EQ(DataUtil::iCurrentPartId, 2);
    // Part 2 stands at level 3, hence 14000 where level 1 would cost 8000.
    EXPECT_EQ(cost(), "14000");
    EXPECT_EQ(label("Panel_Desc/Text_Part"), text("upgrade_tires"));
    EXPECT_EQ(label("Panel_Desc/Text_Desc"), text("upgrade_tires_desc"));
    EXPECT_FALSE(bright(2));
    EXPECT_TRUE(bright(1));
    tapWidget("Button_Part2"); // the part already chosen: a click, nothing else
    EXPECT_EQ(clicks(), 2);
    // Started without startUpgrades(), which would set the part again and hide whether the choice
    // was kept.
    start([] { return UpgradeCarScene::createScene(); });
    EXPECT_EQ(cost(), "14000");
}

TEST_F(UpgradeCarSceneTest, GoStartsARun) {
    ASSERT_NE(startUpgrades(1, 1, "1|0|1|1|1|1|0|", 0), nullptr);
    tapWidget("Panel_Menu/Button_Go");
    // Only checks that the upgrade screen has gone and that some other scene has taken its place.
    EXPECT_EQ(runningLayer<UpgradeCarScene>(), nullptr);
    EXPECT_NE(director()->getRunningScene(), nullptr);
    EXPECT_EQ(clicks(), 1);
}

TEST_F(UpgradeCarSceneTest, BackReturnsToTheCarSelection) {
    ASSERT_NE(startUpgrades(1, 1, "1|0|1|1|1|1|0|", 0), nullptr);
    pressKey(rr::KeyCode::Back);
    EXPECT_NE(runningLayer<SelectCarScene>(), nullptr);
    EXPECT_EQ(clicks(), 0);
    // The Back key has already left the screen, so it is opened again for the button. The key made
    // no click, so the count of 1 below belongs to the button.
    start([] { return UpgradeCarScene::createScene(); });
    tapWidget("Panel_Menu/Button_Back");
    EXPECT_NE(runningLayer<SelectCarScene>(), nullptr);
    EXPECT_EQ(clicks(), 1);
}

} // namespace
