/*
 * Ends a run whose coins cannot be written and reads what the result card shows. The fixture
 * blocks the coin total inside the database itself, so the failure reaches the game through its
 * ordinary store. The test seeds the store, blocks the write, lets OverScene::init process the
 * outcome, then checks the card's text, the owed result and the child scenes.
 */
#include "engine/platform/WidgetPath.h"
#include "engine/ui/Text.h"
#include "overlays/DialogScene.h"
#include "overlays/OverScene.h"
#include "state/Progress.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"
#include "support/GameFixture.h"

#include <sqlite3.h>

using namespace rr;

namespace {

class OwedResultCardTest : public test::GameFixture {
protected:
    // The trigger becomes part of the database file, so it still acts on the store's own
    // connection after this one closes. It fires on UPDATE of total_coins only, so that row must
    // exist beforehand and other keys stay writable.
    void failWrites() {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(store()->getPath().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(
            sqlite3_exec(db,
                         "CREATE TRIGGER full_disk BEFORE UPDATE ON settings WHEN NEW.key = 'total_coins' "
                         "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    std::string coinText() {
        Scene* scene = Director::getInstance()->getRunningScene();
        auto* text = dynamic_cast<ui::Text*>(findWidgetByPath(scene, "Panel_Message/Text_Coin"));
        return text ? text->getString() : "<missing>";
    }
};

} // namespace

// The card shows the run's coins either way; when the store did not take them it says they are not yet
// saved rather than claim them banked.
TEST_F(OwedResultCardTest, TheResultCardSaysWhenTheCoinsAreNotYetSaved) {
    ReadFileUtil::setValueVectorForKey("map1", {1, 0, 0});
    ReadFileUtil::setValueVectorForKey("car1", {1, 0, 1, 1, 1, 1, 0});
    store()->setIntegerForKey(kKeyTotalCoins, 1000);
    store()->setIntegerForKey(kKeyShowRate, 1);
    // With four games stored, a counted run would be the fifth, the one that brings up the rating
    // dialog.
    store()->setIntegerForKey(kKeyGameCount, 4);
    DataUtil::iTotalCoins = 1000;
    RunOutcome outcome;
    outcome.endCode = 2;
    outcome.coins = 4305;
    outcome.mapBest = 1180;
    outcome.carBest = 1180;
    failWrites();
    RefPtr<OverScene> over(new OverScene);
    ASSERT_TRUE(over->init(outcome));
    m_screen->addChild(over, 1);
    const std::string coin = DataUtil::getInstance()->getStringByKey("coin");
    EXPECT_EQ(coinText(), "+4305" + coin + DataUtil::getInstance()->getStringByKey("not_yet_saved"));
    // An unknown key yields an empty text, so the comparison above could pass without any notice;
    // this pins the English words.
    EXPECT_EQ(DataUtil::getInstance()->getStringByKey("not_yet_saved"), " (not yet saved)");
    EXPECT_TRUE(Progress::hasOwedResults());
    for (const auto& child : over->getChildren()) {
        EXPECT_EQ(dynamic_cast<DialogScene*>(child.get()), nullptr) << "a result not stored is no fifth game";
    }
    over->removeFromParent();

    DataUtil::setDeviceLanguage("zh");
    DataUtil::getInstance()->initLanguage();
    EXPECT_FALSE(DataUtil::getInstance()->getStringByKey("not_yet_saved").empty());
}
