/*
 * Runs the real result, dialog, reward and pause overlays and checks what they leave behind:
 * records, coins, flags, calls to the host and sound states. A test sets the store and the static
 * values of DataUtil, opens an overlay on m_screen, taps buttons by their widget path and reads
 * the results back. Both sources have to be prepared, because overlays take the game count from
 * the store but the coin total from DataUtil. Dialogs go by number: 1 reports too few coins, 2 and
 * 3 unlock a map or a car, 4 asks for a rating and 5 leaves the game.
 */
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/GameScene.h"
#include "game/RunStarter.h"
#include "menus/UpgradeCarScene.h"
#include "overlays/DialogScene.h"
#include "overlays/OverScene.h"
#include "overlays/PauseScene.h"
#include "overlays/RewardScene.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"
#include "support/GameFixture.h"

using namespace rr;

namespace {

std::string textAt(const std::string& path) {
    auto* text = dynamic_cast<ui::Text*>(findWidgetByPath(Director::getInstance()->getRunningScene(), path));
    // The path is part of the placeholder, so a failed comparison names the widget that was not
    // found.
    return text ? text->getString() : "<missing " + path + ">";
}

} // namespace

class OverlayTest : public test::GameFixture {
protected:
    // The screen owns the overlay after addChild, so the returned pointer must not be used once
    // the overlay has closed itself or been removed.
    template <class T> T* open(int argument) {
        RefPtr<T> overlay(new T);
        EXPECT_TRUE(overlay->init(argument));
        m_screen->addChild(overlay, 1);
        return overlay.get();
    }
    OverScene* openResult(const RunOutcome& outcome) {
        RefPtr<OverScene> over(new OverScene);
        EXPECT_TRUE(over->init(outcome));
        m_screen->addChild(over, 1);
        return over.get();
    }
    // For tests that care only about how the run ended; the other fields of the outcome keep their
    // defaults.
    OverScene* openResult(int code) {
        RunOutcome outcome;
        outcome.endCode = code;
        return openResult(outcome);
    }
    // Looks only at direct children of the result card, which is where the rating dialog, type 4,
    // is attached.
    bool hasRatingDialog(Node* over) {
        for (const auto& child : over->getChildren()) {
            if (auto* dialog = dynamic_cast<DialogScene*>(child.get()); dialog && dialog->getType() == 4) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(OverlayTest, ResultTitleFollowsTheRunEndCode) {
    struct Case {
        int code;
        const char* key;
    };
    // The codes 7 and 0 have no title of their own and fall back to the one for code 1.
    for (Case c : {Case{1, "out_of_fule"}, Case{2, "driver_down"}, Case{3, "complete_map"},
                   Case{7, "out_of_fule"}, Case{0, "out_of_fule"}}) {
        OverScene* over = openResult(c.code);
        EXPECT_EQ(textAt("Panel_Message/Panel_Title/Text_Title"),
                  DataUtil::getInstance()->getStringByKey(c.key))
            << c.code;
        // Without this check the comparison above would also pass if both sides were empty.
        EXPECT_FALSE(textAt("Panel_Message/Panel_Title/Text_Title").empty()) << c.code;
        // Takes the card away before the next one opens, since the title is looked up by a path
        // that both cards share.
        over->removeFromParent();
    }
}

TEST_F(OverlayTest, ResultStoresBestDistancesCoinsAndTheGameCount) {
    // Both bests, 700 and 10, lie below the run's 812, so both records must change in their second
    // field and nowhere else.
    ReadFileUtil::setValueVectorForKey("map2", {1, 700, 100000});
    ReadFileUtil::setValueVectorForKey("car3", {1, 10, 2, 3, 4, 5, 500000});
    store()->setIntegerForKey(kKeyTotalCoins, 1000);
    // The total is kept in the store and in this static value, and the result has to bring both to
    // 1000 + 135 = 1135.
    DataUtil::iTotalCoins = 1000;
    RunOutcome outcome;
    outcome.endCode = 1;
    outcome.mapId = 2;
    outcome.carId = 3;
    outcome.distance = 812;
    outcome.mapBest = 812;
    outcome.carBest = 812;
    outcome.coins = 135;
    openResult(outcome);
    EXPECT_EQ(store()->getStringForKey("map2"), "1|812|100000|");
    EXPECT_EQ(store()->getStringForKey("car3"), "1|812|2|3|4|5|500000|");
    EXPECT_EQ(store()->getIntegerForKey(kKeyTotalCoins), 1135);
    EXPECT_EQ(DataUtil::iTotalCoins, 1135);
    // The fresh store holds no count, which reads as 0, so the first result makes it 1.
    EXPECT_EQ(store()->getIntegerForKey(kKeyGameCount), 1);
    const std::string en = DataUtil::getInstance()->getStringByKey("distance");
    EXPECT_EQ(textAt("Panel_Message/Text_Distance"),
              en + "812" + DataUtil::getInstance()->getStringByKey("m"));
    EXPECT_EQ(textAt("Panel_Message/Text_Coin"), "+135" + DataUtil::getInstance()->getStringByKey("coin"));
}

TEST_F(OverlayTest, ARunWithoutCoinsShowsPlusZeroAndKeepsTheTotal) {
    store()->setIntegerForKey(kKeyTotalCoins, 42);
    DataUtil::iTotalCoins = 42;
    // The outcome built from a code alone carries no coins.
    openResult(2);
    EXPECT_EQ(textAt("Panel_Message/Text_Coin"), "+0" + DataUtil::getInstance()->getStringByKey("coin"));
    EXPECT_EQ(store()->getIntegerForKey(kKeyTotalCoins), 42);
}

TEST_F(OverlayTest, RatingPromptOnEveryFifthGameOnlyWhenSwitchedOnAndNotYetRated) {
    struct Case {
        // The count before the result opens. The card adds one first and then tests for a multiple
        // of five, so 4 leads to a prompt as game 5 while 5 counts as game 6 and does not.
        int storedCount;
        // Works as a switch: 0 turns the prompt off, and both 1 and 3 turn it on.
        int showRate;
        bool clickRate;
        bool prompt;
    };
    const Case cases[] = {
        {4, 1, false, true},  {4, 0, false, false}, {4, 1, true, false},  {9, 1, false, true},
        {14, 3, false, true}, {5, 1, false, false}, {8, 1, false, false},
    };
    for (const Case& c : cases) {
        store()->setIntegerForKey(kKeyGameCount, c.storedCount);
        store()->setIntegerForKey(kKeyShowRate, c.showRate);
        store()->setBoolForKey(kKeyClickRate, c.clickRate);
        OverScene* over = openResult(1);
        // The count goes up in each case, whether a prompt appears or not.
        EXPECT_EQ(store()->getIntegerForKey(kKeyGameCount), c.storedCount + 1);
        EXPECT_EQ(hasRatingDialog(over), c.prompt)
            << c.storedCount << " " << c.showRate << " " << c.clickRate;
        over->removeFromParent();
    }
}

TEST_F(OverlayTest, RatingConfirmPaysOnceAndIsNeverOfferedAgain) {
    // The result raises this to 5, which makes the prompt due.
    store()->setIntegerForKey(kKeyGameCount, 4);
    store()->setIntegerForKey(kKeyShowRate, 1);
    DataUtil::iTotalCoins = 100;
    OverScene* over = openResult(1);
    ASSERT_TRUE(hasRatingDialog(over));
    ASSERT_TRUE(tap("Panel_Message/Button_Ok"));
    EXPECT_FALSE(hasRatingDialog(over));
    // The 100 coins held in DataUtil plus a payment of 10000. The stored total was never set here,
    // so the sum must start from the static value.
    EXPECT_EQ(store()->getIntegerForKey(kKeyTotalCoins), 10100);
    EXPECT_TRUE(store()->getBoolForKey(kKeyClickRate));
    EXPECT_EQ(m_bridge->calls.front().text(), "androidPlatfrom(9)");
    over->removeFromParent();
    // The next result would be game 10 and due for a prompt again; the stored click is what
    // prevents it.
    store()->setIntegerForKey(kKeyGameCount, 9);
    EXPECT_FALSE(hasRatingDialog(openResult(1)));
}

// Each case pays 3000 out of 5000 and must end at 2000. Taking the wrong element for the car would
// charge its engine level, 4, and leave 4996.
TEST_F(OverlayTest, UnlockConfirmDebitsThePriceReadBackFromTheRecord) {
    struct Case {
        int type;
        const char* key;
        ValueVector record;
        const char* expectedRecord;
    };
    const Case cases[] = {
        {2, "map3", {0, 0, 3000}, "1|0|3000|"},
        // The car's price is element 6; element 2 is its engine level.
        {3, "car2", {0, 0, 4, 1, 1, 1, 3000}, "1|0|4|1|1|1|3000|"},
    };
    for (const Case& c : cases) {
        ReadFileUtil::setValueVectorForKey(c.key, c.record);
        // The start-up work (record migration) ran when the menus first opened.
        DataUtil::bIsStart = true;
        // The dialog builds the record's key from these ids: map 3 gives "map3" and car 2 gives
        // "car2".
        DataUtil::iCurrentMapId = 3;
        DataUtil::iCurrentCarId = 2;
        DataUtil::iTotalCoins = 5000;
        open<DialogScene>(c.type);
        ASSERT_TRUE(tap("Panel_Message/Button_Ok")) << c.type;
        // Only the flag changes, from 0 to 1; levels and price are written back as they were.
        EXPECT_EQ(store()->getStringForKey(c.key), c.expectedRecord);
        EXPECT_EQ(store()->getIntegerForKey(kKeyTotalCoins), 2000) << c.type;
        EXPECT_TRUE(Director::getInstance()->hasPendingScene()) << "the selection screen is rebuilt";
        // Sets the fixture up again, because this case leaves a pending scene and a changed coin
        // total behind.
        SetUp();
    }
}

TEST_F(OverlayTest, NotEnoughCoinsOffersOnlyCancelAndCancelClearsTheExitGuard) {
    open<DialogScene>(1);
    EXPECT_EQ(findWidgetByPath(m_scene, "Panel_Message/Button_Ok"), nullptr);
    // Set by hand, since dialog 1 does not raise the guard itself; cancelling has to lower it for
    // this type too.
    DataUtil::bIsShowExitDialog = true;
    ASSERT_TRUE(tap("Panel_Message/Button_Cancel"));
    EXPECT_FALSE(DataUtil::bIsShowExitDialog);
    EXPECT_EQ(m_screen->getChildrenCount(), 0u);
}

TEST_F(OverlayTest, ATitleOnlyDialogIsACompactCardWithTheTitleAboveTheButtons) {
    // The rating dialog carries a message besides its title, so its panel serves as the full
    // height for the comparison. It is removed before the loop so that the path finds the panel of
    // the dialog under test.
    DialogScene* rate = open<DialogScene>(4);
    const float fullHeight = findWidgetByPath(m_scene, "Panel_Message")->getContentSize().height;
    rate->removeFromParent();
    for (int type : {1, 2, 3, 5}) {
        DialogScene* dialog = open<DialogScene>(type);
        Node* panel = findWidgetByPath(m_scene, "Panel_Message");
        Node* title = findWidgetByPath(m_scene, "Panel_Message/Text_Title");
        Node* cancel = findWidgetByPath(m_scene, "Panel_Message/Button_Cancel");
        ASSERT_TRUE(panel && title && cancel) << type;
        const float height = panel->getContentSize().height;
        EXPECT_LT(height, fullHeight * 0.7f) << type;
        // The y axis points up and both boxes are in the panel's coordinates, so the title's lower
        // edge must be above the button's upper edge. The two checks that follow keep the title
        // below the top of the panel and the button above its bottom.
        EXPECT_GT(title->getBoundingBox().getMinY(), cancel->getBoundingBox().getMaxY()) << type;
        EXPECT_LT(title->getBoundingBox().getMaxY(), height) << type;
        EXPECT_GT(cancel->getBoundingBox().getMinY(), 0) << type;
        dialog->removeFromParent();
    }
}

TEST_F(OverlayTest, ExitConfirmEndsTheApplication) {
    open<DialogScene>(5);
    EXPECT_FALSE(Director::getInstance()->isEnding());
    ASSERT_TRUE(tap("Panel_Message/Button_Ok"));
    EXPECT_TRUE(Director::getInstance()->isEnding());
}

TEST_F(OverlayTest, DialogsAreModal) {
    int below = 0;
    auto listener = EventListenerTouchOneByOne::create();
    // The comma expression counts the touch and then claims it by returning true. The count stays
    // at 0 only if the dialog takes the touch before the screen underneath.
    listener->onTouchBegan = [&](Touch*, Event*) { return ++below, true; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, m_screen);
    open<DialogScene>(4);
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    // Sent near the corner of the screen and not to a button, because a modal dialog has to take
    // touches wherever they fall.
    events->dispatchTouchBegan(3, {20, 20});
    events->dispatchTouchEnded(3, {20, 20});
    EXPECT_EQ(below, 0);
}

TEST_F(OverlayTest, RewardOfferAsksForAVideoAndLeavesAfterHalfASecond) {
    DataUtil::iTodayVideoTimes = 3;
    DataUtil::bIsShowExitDialog = true;
    RewardScene* reward = open<RewardScene>(1);
    // The offer has to name the size of the reward.
    EXPECT_NE(textAt("Panel_Message/Text_Message").find("5000"), std::string::npos);
    ASSERT_TRUE(tap("Panel_Message/Button_Ok"));
    EXPECT_FALSE(DataUtil::bIsShowExitDialog);
    EXPECT_EQ(m_bridge->calls.front().text(), "androidPlatfrom(11)");
    // Half a second is 30 frames at 60 a second: after 29 the offer is still attached, and one
    // more removes it.
    frames(29);
    EXPECT_EQ(reward->getParent(), m_screen.get());
    frames(1);
    EXPECT_EQ(m_screen->getChildrenCount(), 0u);
    EXPECT_EQ(store()->getIntegerForKey(kKeyTotalCoins), 0) << "coins only come through the host's flags";
}

TEST_F(OverlayTest, RewardWhileCoolingDownOffersRatingInstead) {
    open<RewardScene>(2);
    // In this state the same button carries another title and asks the host for the rating, call
    // 9, where the video offer makes call 11.
    auto* ok = dynamic_cast<ui::Button*>(findWidgetByPath(m_scene, "Panel_Message/Button_Ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getTitleText(), DataUtil::getInstance()->getStringByKey("reward_rate"));
    ASSERT_TRUE(tap("Panel_Message/Button_Ok"));
    EXPECT_EQ(m_bridge->calls.front().text(), "androidPlatfrom(9)");
    // The card is gone right after the tap, without the half second that the video offer waits.
    EXPECT_EQ(m_screen->getChildrenCount(), 0u);
}

TEST_F(OverlayTest, LeavingAPausedRunByRestartOrMenuKeepsCoinsAndGameCount) {
    // Values other than 0, so that a result counted by mistake would show as a change in either of
    // them.
    store()->setIntegerForKey(kKeyTotalCoins, 500);
    store()->setIntegerForKey(kKeyGameCount, 3);
    startRun(1, 1);
    frames(2);
    // The order matters: a restart leads to another run, which the second pass needs for its pause
    // button, while the menu button leaves the game scene for good.
    for (const char* button : {"Panel_Menu/Button_Restart", "Panel_Menu/Button_Menu"}) {
        ASSERT_NE(
            dynamic_cast<GameScene*>(Director::getInstance()->getRunningScene()->getChildren().front().get()),
            nullptr);
        ASSERT_TRUE(tap("Panel_Menu/Button_Pause"));
        EXPECT_TRUE(DataUtil::bIsPaused);
        ASSERT_TRUE(tap(button)) << button;
        // The flag is static and outlives the scene, so a new run would start frozen if leaving
        // the pause did not clear it.
        EXPECT_FALSE(DataUtil::bIsPaused) << "the new scene is not born paused";
        frames(2);
        EXPECT_EQ(store()->getIntegerForKey(kKeyTotalCoins), 500) << button;
        EXPECT_EQ(store()->getIntegerForKey(kKeyGameCount), 3) << button;
    }
    EXPECT_NE(dynamic_cast<UpgradeCarScene*>(
                  Director::getInstance()->getRunningScene()->getChildren().front().get()),
              nullptr);
}

TEST_F(OverlayTest, PauseCardShowsTheRunsDistanceAndCoins) {
    // The card takes its figures from these statics, so they are set before it is created.
    DataUtil::iCurrentDistance = 123;
    DataUtil::iCurrentCoins = 45;
    RefPtr<PauseScene> pause(new PauseScene);
    ASSERT_TRUE(pause->init());
    m_screen->addChild(pause, 1);
    const std::string m = DataUtil::getInstance()->getStringByKey("m");
    EXPECT_EQ(textAt("Text_Distance"), DataUtil::getInstance()->getStringByKey("distance") + "123" + m);
    EXPECT_EQ(textAt("Text_Coin"), "+45" + DataUtil::getInstance()->getStringByKey("coin"));
}

// The engine loop stops in the pause and resumes with the run: one copy, never on the music channel.
TEST_F(OverlayTest, ResumeClearsThePauseAndResumesTheEngineLoop) {
    // Without a start the loop must stay silent after resuming; with one it must play again. The
    // second pass begins a new run, so nothing carries over from the first.
    for (const bool started : {false, true}) {
        startRun(1, 1);
        frames(2);
        if (started) {
            auto* game = dynamic_cast<GameScene*>(
                Director::getInstance()->getRunningScene()->getChildren().front().get());
            ASSERT_NE(game, nullptr);
            // A short press on the gas starts the engine, and the loop goes on after the pedal is
            // released.
            game->gasCallBack(nullptr, ui::Widget::TouchEventType::BEGAN);
            game->gasCallBack(nullptr, ui::Widget::TouchEventType::ENDED);
            frames(2);
            // Confirms that the loop was running before the pause; otherwise the Stopped check
            // that follows would prove nothing.
            ASSERT_EQ(m_audio->loopState(), RecordingAudio::MusicState::Playing);
        }
        ASSERT_TRUE(tap("Panel_Menu/Button_Pause"));
        EXPECT_EQ(m_audio->loopState(), RecordingAudio::MusicState::Stopped) << started;
        ASSERT_TRUE(tap("Panel_Menu/Button_Resume"));
        EXPECT_FALSE(DataUtil::bIsPaused);
        EXPECT_EQ(m_audio->loopState(),
                  started ? RecordingAudio::MusicState::Playing : RecordingAudio::MusicState::Stopped)
            << started;
        // The engine must not come back through the other two routes, as music or as a one-shot
        // effect.
        EXPECT_EQ(m_audio->musicState(), RecordingAudio::MusicState::Stopped) << started;
        EXPECT_EQ(m_audio->effectCount("sound/engine.mp3"), 0) << started;
    }
}

TEST_F(OverlayTest, ThePromotionRowOfTheCoveredScreenIsHiddenWhileADialogIsOpen) {
    RefPtr<Node> row = Node::create();
    // The overlay finds the row by this name. At order 10 it lies above the overlay's order 1, so
    // it would be drawn over the dialog if it stayed visible.
    m_screen->addChild(row, 10, std::string("Menu_Ads"));
    open<DialogScene>(1);
    EXPECT_FALSE(row->isVisible());
    ASSERT_TRUE(tap("Panel_Message/Button_Cancel"));
    EXPECT_TRUE(row->isVisible());
}
