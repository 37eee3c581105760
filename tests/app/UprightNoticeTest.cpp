// "Turn your phone" over whatever runs while a phone is held upright: a run under it pauses, and the
// pause overlay is what the player finds on turning the phone back.
#include "app/UprightNotice.h"
#include "engine/ui/Text.h"
#include "game/GameScene.h"
#include "game/RunStarter.h"
#include "overlays/PauseScene.h"
#include "overlays/TurnPhoneScene.h"
#include "state/DataUtil.h"
#include "support/GameFixture.h"

using namespace rr;

namespace {

class UprightNoticeTest : public test::GameFixture {
protected:
    void TearDown() override {
        UprightNotice::setUpright(false);
        test::GameFixture::TearDown();
    }
    static Scene* running() { return Director::getInstance()->getRunningScene(); }
    static TurnPhoneScene* notice() {
        for (const auto& child : running()->getChildren()) {
            if (auto* found = dynamic_cast<TurnPhoneScene*>(child.get())) {
                return found;
            }
        }
        return nullptr;
    }
    static GameScene* driving() { return dynamic_cast<GameScene*>(running()->getChildren().front().get()); }
    static bool hasPauseOverlay() {
        for (const auto& child : driving()->getChildren()) {
            if (dynamic_cast<PauseScene*>(child.get())) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(UprightNoticeTest, ARunUnderTheNoticeIsPausedAndTheOverlayStaysWhenTurnedBack) {
    startRun(1, 1);
    frames(2);
    ASSERT_NE(driving(), nullptr);
    ASSERT_FALSE(DataUtil::bIsPaused);

    UprightNotice::setUpright(true);
    ASSERT_NE(notice(), nullptr);
    EXPECT_TRUE(DataUtil::bIsPaused);
    EXPECT_TRUE(hasPauseOverlay());
    auto* title = dynamic_cast<ui::Text*>(findWidgetByPath(running(), "Panel_Message/Text_Title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "Turn your phone");
    // Nothing under it hears a finger: the pause overlay's resume button stays untouched.
    EXPECT_TRUE(tap("Panel_Menu/Button_Resume"));
    frames(2);
    EXPECT_TRUE(DataUtil::bIsPaused);

    UprightNotice::setUpright(false);
    EXPECT_EQ(notice(), nullptr);
    EXPECT_TRUE(hasPauseOverlay());
    ASSERT_TRUE(tap("Panel_Menu/Button_Resume"));
    EXPECT_FALSE(DataUtil::bIsPaused);
}

TEST_F(UprightNoticeTest, AScreenThatComesUpWhileUprightIsCoveredToo) {
    UprightNotice::setUpright(true);
    ASSERT_NE(notice(), nullptr);
    startRun(2, 1);
    frames(2);
    ASSERT_NE(driving(), nullptr);
    EXPECT_NE(notice(), nullptr);
    EXPECT_TRUE(DataUtil::bIsPaused);
    // A second upright report changes nothing.
    UprightNotice::setUpright(true);
    frames(1);
    int notices = 0;
    for (const auto& child : running()->getChildren()) {
        notices += dynamic_cast<TurnPhoneScene*>(child.get()) ? 1 : 0;
    }
    EXPECT_EQ(notices, 1);
}

} // namespace
