/*
 * Drives the map selection against a real settings file, from the record migration in its first
 * start to its pages, swipes, dialogs and keys. Records are texts whose fields end in "|": a map
 * has an unlock flag, a best distance and a price, and a car has four part levels between the
 * distance and the price. Tests prepare the store and the static flags of DataUtil before they
 * start the scene, since the migration and the clearing of flags happen during that start.
 * Afterwards they read back the store, the running layer or the recorded overlays.
 */
#include "menus/SelectMapScene.h"
#include "MenuTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "menus/SelectCarScene.h"
#include "state/SettingsKeys.h"

#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace {

using menus_test::dialog;
using menus_test::MenuFixture;
using menus_test::openedOverlays;
using menus_test::reward;

std::string text(const std::string& key) {
    return DataUtil::getInstance()->getStringByKey(key);
}

class SelectMapSceneTest : public MenuFixture {
protected:
    SelectMapScene* startMapSelection() {
        start([] { return SelectMapScene::createScene(); });
        return runningLayer<SelectMapScene>();
    }
    // The widget of page index (0-based) of the running map selection.
    rr::Node* pageWidget(int index, const char* name) {
        // Looked up on each call, so the helper gives null rather than a stale page once another
        // screen has taken over.
        SelectMapScene* layer = runningLayer<SelectMapScene>();
        rr::Node* page = layer ? layer->getPageView()->getPageAtIndex(index) : nullptr;
        return page ? page->getChildByName(name) : nullptr;
    }
    std::string pageText(int index, const char* name) {
        auto* label = dynamic_cast<rr::ui::Text*>(pageWidget(index, name));
        return label ? label->getString() : "(missing)";
    }
};

// --- First start: default records and their migration, over a real settings file -----------------

struct MigrationCase {
    // Becomes part of the test's name. GoogleTest accepts letters, digits and underscores there
    // and rejects duplicates.
    const char* name;
    // Written as raw text, so that a case can hold damaged or shortened records.
    std::vector<std::pair<std::string, std::string>> storedTexts;
    std::vector<std::pair<std::string, int>> storedIntegers;
    // Only the keys listed here are compared; a record left out of a case goes unchecked.
    std::vector<std::pair<std::string, std::string>> expected;
};

class MigrationTest : public SelectMapSceneTest, public ::testing::WithParamInterface<MigrationCase> {};

TEST_P(MigrationTest, KeepsProgressAndRewritesPrices) {
    const MigrationCase& c = GetParam();
    // Both loops have to finish before the scene starts, because that is when the migration reads
    // the store.
    for (const auto& [key, value] : c.storedTexts) {
        store()->setStringForKey(key, value);
    }
    for (const auto& [key, value] : c.storedIntegers) {
        store()->setIntegerForKey(key, value);
    }
    ASSERT_NE(startMapSelection(), nullptr);
    // Marks the first start as done; later map selections then leave the records alone.
    EXPECT_TRUE(DataUtil::bIsStart);
    for (const auto& [key, value] : c.expected) {
        EXPECT_EQ(store()->getStringForKey(key), value) << key;
    }
    // Both versions end at 2 whatever they were before: absent, 1, 2 or 7.
    EXPECT_EQ(store()->getIntegerForKey(kKeyMapDataVersion), 2);
    EXPECT_EQ(store()->getIntegerForKey(kKeyCarDataVersion), 2);
}

// Flag, best distance and part levels are kept while the price is replaced: "1|1234|150000|"
// becomes "1|1234|200000|". Unreadable or missing fields take the defaults, so "x|" for map 2
// turns into "0|0|100000|". In "1|9|abc|3" for car 3 the 1 and the 9 survive, but all four levels
// become 1, even where the unclosed 3 stood. Any version other than 2 in these cases, the higher 7
// included, leads to the rewrite; at 2 even short records stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Stores, MigrationTest,
    ::testing::Values(
        MigrationCase{"FreshStore",
                      {},
                      {},
                      {{"map1", "1|0|0|"},
                       {"map2", "0|0|100000|"},
                       {"map3", "0|0|200000|"},
                       {"map4", "0|0|300000|"},
                       {"map5", "0|0|400000|"},
                       {"map6", "0|0|500000|"},
                       {"car1", "1|0|1|1|1|1|0|"},
                       {"car2", "0|0|1|1|1|1|300000|"},
                       {"car3", "0|0|1|1|1|1|500000|"},
                       {"today_video_times", "1|0|"}}},
        MigrationCase{"VersionOneWithProgress",
                      {{"map1", "1|80|0|"}, {"map3", "1|1234|150000|"}, {"today_video_times", "23|4|"}},
                      {{"map_data_version", 1}, {"car_data_version", 1}},
                      {{"map1", "1|80|0|"},
                       {"map3", "1|1234|200000|"},
                       {"map4", "0|0|300000|"},
                       {"today_video_times", "23|4|"}}},
        MigrationCase{"PartLevelOneVersusTwo",
                      {{"car2", "1|300|1|2|7|1|250000|"}},
                      {{"car_data_version", 1}},
                      {{"car2", "1|300|1|2|7|1|300000|"}, {"car1", "1|0|1|1|1|1|0|"}}},
        MigrationCase{"DamagedRecordsAreRepaired",
                      {{"map2", "x|"}, {"car1", "1|"}, {"car3", "1|9|abc|3"}},
                      {{"map_data_version", 1}, {"car_data_version", 1}},
                      {{"map2", "0|0|100000|"}, {"car1", "1|0|1|1|1|1|0|"}, {"car3", "1|9|1|1|1|1|500000|"}}},
        MigrationCase{"AnotherVersionTakesTodaysPrices",
                      {{"map2", "0|0|5|"}, {"car2", "0|0|3|1|1|1|5|"}},
                      {{"map_data_version", 7}, {"car_data_version", 7}},
                      {{"map2", "0|0|100000|"}, {"car2", "0|0|3|1|1|1|300000|"}}},
        MigrationCase{"CurrentVersionLeavesRecordsAlone",
                      {{"map1", "1|5|"}, {"car1", "1|0|4|"}},
                      {{"map_data_version", 2}, {"car_data_version", 2}},
                      {{"map1", "1|5|"}, {"car1", "1|0|4|"}}}),
    [](const ::testing::TestParamInfo<MigrationCase>& info) { return std::string(info.param.name); });

// A first start whose writes fail part way (a full disk at the last car record) stores none of them:
// the old records and versions stay, so the migration runs again on the next start.
TEST_F(SelectMapSceneTest, AFirstStartWhoseWriteFailsStoresNothing) {
    // An old price under old versions: if the migration's writes were kept, this would read
    // "1|1234|200000|".
    store()->setStringForKey("map3", "1|1234|150000|");
    store()->setIntegerForKey(kKeyMapDataVersion, 1);
    store()->setIntegerForKey(kKeyCarDataVersion, 1);
    // A second connection to the same file plants the trigger. It becomes part of the database
    // schema, so it also applies to the store's own connection and remains after this one is
    // closed.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store()->getPath().c_str(), &db), SQLITE_OK);
    // Only the insert of car3 is made to fail. Writes that went before it succeed at first and
    // have to be rolled back together with it.
    EXPECT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER full_disk BEFORE INSERT ON settings WHEN NEW.key = 'car3' "
                           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // The failed write must not keep the screen from opening.
    ASSERT_NE(startMapSelection(), nullptr);
    EXPECT_EQ(store()->getStringForKey("map3"), "1|1234|150000|");
    // An empty text stands for a key that is not stored: no default record was left behind.
    EXPECT_EQ(store()->getStringForKey("map1"), "");
    EXPECT_EQ(store()->getStringForKey("car1"), "");
    EXPECT_EQ(store()->getStringForKey(kKeyTodayVideoTimes), "");
    EXPECT_EQ(store()->getIntegerForKey(kKeyMapDataVersion), 1);
    EXPECT_EQ(store()->getIntegerForKey(kKeyCarDataVersion), 1);
}

TEST_F(SelectMapSceneTest, LaterMapSelectionsSkipTheFirstStart) {
    ASSERT_NE(startMapSelection(), nullptr);
    // With version 1 and a price of 7 in place, a second migration would show itself by turning
    // the record into "1|0|100000|".
    store()->setIntegerForKey(kKeyMapDataVersion, 1);
    store()->setStringForKey("map2", "1|0|7|");
    start([] { return SelectMapScene::createScene(); });
    EXPECT_EQ(store()->getStringForKey("map2"), "1|0|7|");
}

// --- Pages ---------------------------------------------------------------------------------------

TEST_F(SelectMapSceneTest, FreshInstallShowsMapOneOpenAndTheOthersLocked) {
    ASSERT_NE(startMapSelection(), nullptr);
    EXPECT_FALSE(pageWidget(0, "Panel_Lock")->isVisible());
    EXPECT_FALSE(pageWidget(0, "Text_Unlock")->isVisible());
    EXPECT_EQ(pageText(0, "Text_Desc"), text("best") + text("colon") + "0" + text("m"));
    EXPECT_EQ(pageText(0, "Text_Name"), text("map1"));
    const int prices[] = {100000, 200000, 300000, 400000, 500000};
    // Page i shows map i + 1, and the price list begins with map 2, so page 1 expects prices[0],
    // which is 100000. Page 0 is left out because map 1 has no price to show.
    for (int i = 1; i < 6; ++i) {
        EXPECT_TRUE(pageWidget(i, "Panel_Lock")->isVisible()) << i;
        EXPECT_EQ(pageText(i, "Text_Desc"),
                  text("cost") + text("colon") + std::to_string(prices[i - 1]) + text("coin"));
        EXPECT_EQ(pageText(i, "Text_Unlock"), text("unlock_map"));
        auto* picture = dynamic_cast<rr::ui::ImageView*>(pageWidget(i, "Image_Map"));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getTextureName(), "map" + std::to_string(i + 1) + ".png");
    }
}

TEST_F(SelectMapSceneTest, DamagedRecordsShowWhatCanBeRead) {
    // At version 2 the migration leaves records untouched; with an older version it would repair
    // the damage before the pages could show it.
    store()->setIntegerForKey(kKeyMapDataVersion, 2);
    store()->setIntegerForKey(kKeyCarDataVersion, 2);
    // The flag can be read and the rest is missing, so the map is open with a best distance of 0.
    store()->setStringForKey("map1", "1|");
    // Fields are read one by one: the bad flag does not spoil the price of 100 two places behind
    // it.
    store()->setStringForKey("map2", "yes|12|100|");
    // Nothing here can be read, which gives a locked map at a price of 0.
    store()->setStringForKey("map3", "garbage");
    ASSERT_NE(startMapSelection(), nullptr);
    EXPECT_FALSE(pageWidget(0, "Panel_Lock")->isVisible());
    EXPECT_EQ(pageText(0, "Text_Desc"), text("best") + text("colon") + "0" + text("m"));
    EXPECT_TRUE(pageWidget(1, "Panel_Lock")->isVisible()) << "an unreadable flag looks locked";
    EXPECT_EQ(pageText(1, "Text_Desc"), text("cost") + text("colon") + "100" + text("coin"));
    EXPECT_TRUE(pageWidget(2, "Panel_Lock")->isVisible());
    EXPECT_EQ(pageText(2, "Text_Desc"), text("cost") + text("colon") + "0" + text("coin"));
}

TEST_F(SelectMapSceneTest, EnteringGivesTheFirstPageItsFullLook) {
    SelectMapScene* layer = startMapSelection();
    ASSERT_NE(layer, nullptr);
    // Lets the page view run for some frames before the look of its pages is checked.
    seconds(0.2);
    CustomPageView* view = layer->getPageView();
    EXPECT_FLOAT_EQ(view->getPageAtIndex(0)->getScale(), 1.0f);
    EXPECT_EQ(view->getPageAtIndex(0)->getOpacity(), 255);
    EXPECT_FLOAT_EQ(view->getPageAtIndex(1)->getScale(), 0.6f);
    EXPECT_EQ(view->getPageAtIndex(1)->getOpacity(), 76);
    auto* dot0 = dynamic_cast<rr::ui::ImageView*>(layer->getIndicator()->getChildByTag(0));
    ASSERT_NE(dot0, nullptr);
    EXPECT_EQ(dot0->getTextureName(), "select_dot.png");
    // Six pages with a dot width of 25 each make 150.
    EXPECT_EQ(layer->getIndicator()->getContentSize(), rr::Size(150, 25));
    // On a screen 960 wide the row starts at x = 405 and ends at 555, which leaves 405 on the
    // other side as well.
    EXPECT_FLOAT_EQ(layer->getIndicator()->getPositionX(), (960 - 150) * 0.5f);
    EXPECT_FLOAT_EQ(layer->getIndicator()->getPositionY(), 100);
}

TEST_F(SelectMapSceneTest, SwipingMovesPagesAndTheDot) {
    SelectMapScene* layer = startMapSelection();
    ASSERT_NE(layer, nullptr);
    // A swipe of 100 to the left is enough to turn one page.
    drag({700, 270}, {600, 270});
    seconds(0.2);
    EXPECT_EQ(layer->getPageView()->getCurrentIndex(), 1);
    auto* dot1 = dynamic_cast<rr::ui::ImageView*>(layer->getIndicator()->getChildByTag(1));
    EXPECT_EQ(dot1->getTextureName(), "select_dot.png");
    // The two pages have swapped looks: the new centre is at full size and the page that was
    // swiped away has shrunk to 0.6.
    EXPECT_FLOAT_EQ(layer->getPageView()->getPageAtIndex(1)->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(layer->getPageView()->getPageAtIndex(0)->getScale(), 0.6f);
}

// --- Going on ------------------------------------------------------------------------------------

TEST_F(SelectMapSceneTest, AnUnlockedMapLeadsToTheCarSelection) {
    ASSERT_NE(startMapSelection(), nullptr);
    tapWidget("Panel_Menu/Button_Go");
    EXPECT_NE(runningLayer<SelectCarScene>(), nullptr);
    EXPECT_EQ(DataUtil::iCurrentMapId, 1);
    EXPECT_EQ(clicks(), 1);
    EXPECT_TRUE(openedOverlays().empty());
}

TEST_F(SelectMapSceneTest, TappingTheNeighbourPageOpensTheCentredMap) {
    ASSERT_NE(startMapSelection(), nullptr);
    // This point is near the right edge of the 960 wide screen, over the next page. Map 1 opens
    // all the same, because the choice follows the current page and not the page under the finger.
    tap({900, 270});
    EXPECT_NE(runningLayer<SelectCarScene>(), nullptr);
    EXPECT_EQ(DataUtil::iCurrentMapId, 1);
}

struct LockedMapCase {
    int coins;
    int expectedDialog;
};

class LockedMapTest : public SelectMapSceneTest, public ::testing::WithParamInterface<LockedMapCase> {};

TEST_P(LockedMapTest, OffersTheUnlockOnlyWhenTheCoinsSuffice) {
    store()->setIntegerForKey(kKeyTotalCoins, GetParam().coins);
    SelectMapScene* layer = startMapSelection();
    ASSERT_NE(layer, nullptr);
    // Brings map 2 to the centre, which costs 100000 in a fresh store.
    drag({700, 270}, {600, 270});
    seconds(0.2);
    tapWidget("Panel_Menu/Button_Go");
    EXPECT_EQ(runningLayer<SelectMapScene>(), layer);
    // The id is set although the map is still locked, since the unlock dialog uses it to find the
    // record to open.
    EXPECT_EQ(DataUtil::iCurrentMapId, 2);
    ASSERT_EQ(openedOverlays().size(), 1u);
    EXPECT_EQ(openedOverlays()[0], dialog(GetParam().expectedDialog));
    rr::Node* overlay = layer->getChildByName("DialogOverlay");
    ASSERT_NE(overlay, nullptr);
    // The overlay is a child of the map selection's own layer and lies above siblings at order 0.
    EXPECT_EQ(overlay->getLocalZOrder(), 1);
}

TEST_F(SelectMapSceneTest, BackKeyOverAnUnlockDialogOpensTheExitDialogOnTop) {
    store()->setIntegerForKey(kKeyTotalCoins, 100000);
    ASSERT_NE(startMapSelection(), nullptr);
    drag({700, 270}, {600, 270});
    seconds(0.2);
    tapWidget("Panel_Menu/Button_Go");
    pressKey(rr::KeyCode::Back);
    // Listed in the order of opening. An unlock dialog does not raise the exit guard, so the back
    // key still brings up dialog 5.
    EXPECT_EQ(openedOverlays(), (std::vector{dialog(2), dialog(5)}));
}

// A total equal to the price suffices: 100000 opens dialog 2, the unlock offer, and 99999 opens
// dialog 1.
INSTANTIATE_TEST_SUITE_P(Coins, LockedMapTest,
                         ::testing::Values(LockedMapCase{100000, 2}, LockedMapCase{99999, 1}));

TEST_F(SelectMapSceneTest, BackKeyOpensOneExitDialog) {
    SelectMapScene* layer = startMapSelection();
    ASSERT_NE(layer, nullptr);
    pressKey(rr::KeyCode::A);
    EXPECT_TRUE(openedOverlays().empty());
    pressKey(rr::KeyCode::Back);
    // The second press finds bIsShowExitDialog already set and opens nothing.
    pressKey(rr::KeyCode::Back);
    ASSERT_EQ(openedOverlays().size(), 1u);
    EXPECT_EQ(openedOverlays()[0], dialog(5));
    EXPECT_TRUE(DataUtil::bIsShowExitDialog);
    DataUtil::bIsShowExitDialog = false; // what cancelling the dialog does
    // With the guard lowered, this key and the next one together add a single dialog, which brings
    // the count from one to two.
    pressKey(rr::KeyCode::Backspace);
    pressKey(rr::KeyCode::Return);
    EXPECT_EQ(openedOverlays().size(), 2u);
    EXPECT_EQ(clicks(), 0);
}

TEST_F(SelectMapSceneTest, ClearsTheRewardFlagsAndTheExitGuardAtSetUp) {
    store()->setBoolForKey(kKeyGetReward, true);
    store()->setBoolForKey(kKeyCloseRewardAd, true);
    // If this were left set from an earlier screen, the back key could not open the exit dialog.
    DataUtil::bIsShowExitDialog = true;
    ASSERT_NE(startMapSelection(), nullptr);
    EXPECT_FALSE(store()->getBoolForKey(kKeyGetReward));
    EXPECT_FALSE(store()->getBoolForKey(kKeyCloseRewardAd));
    EXPECT_FALSE(DataUtil::bIsShowExitDialog);
    // Runs for more than a second, so that a reward credited with a delay would show up in the
    // total.
    seconds(1.1);
    EXPECT_EQ(store()->getIntegerForKey(kKeyTotalCoins), 0) << "a pending reward is dropped, not credited";
}

TEST_F(SelectMapSceneTest, LayoutWithoutMenuPanelGivesAnEmptyScreen) {
    // An output stream does not create folders, so they have to exist before the layout is
    // written.
    std::filesystem::create_directories(dir().path() + "broken/res");
    // The temporary stream closes at the end of this statement, so the layout is complete on disk
    // before the scene loads it. Its root has no children and therefore no Panel_Menu.
    std::ofstream(dir().path() + "broken/res/SelectMapScene.csb")
        << R"({"root": {"type": "Node", "name": "Root", "size": [960, 540]}})";
    // The folder with the reduced layout is searched first and hides the regular one; everything
    // else is still found in the later paths.
    rr::FileUtils::getInstance()->setSearchPaths({dir().path() + "broken/", "res", "physics"});
    SelectMapScene* layer = startMapSelection();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getPageView(), nullptr);
    // There is no page view now, so a key, a tap and a second of updates have to get by without
    // one.
    pressKey(rr::KeyCode::Back);
    tap({480, 270});
    frames(60);
    EXPECT_EQ(store()->getStringForKey("map2"), "0|0|100000|") << "the first start still ran";
}

} // namespace
