// The reward area of the map selection: the rewarded-video offer with its cooldown, or the rating button.
#include "engine/io/SettingsStore.h"
#include "menus/SelectMapScene.h"
#include "screenkit/MenuHelpers.h"
#include "screens/ScreenTable.h"
#include "state/DataUtil.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"

#include <cstdio>
#include <string>

namespace {

// Counted from the stored time of the last video, so the longest wait shown is about ten minutes.
constexpr int kRewardCooldownSeconds = 600;
constexpr int kDailyVideoLimit = 9; // more than this many credited today ends the offer
// These two values are the overlay types that rewardCallBack hands to ScreenTable::make; downTime
// picks between them.
constexpr int kRewardOffered = 1;
constexpr int kRewardCoolingDown = 2;
// Names the scheduled downTime, so that unschedule stops exactly the callback that schedule
// started.
const char* const kDownTimeKey = "downTime";

} // namespace

void SelectMapScene::setUpRewardOffer() {
    rr::SettingsStore* store = rr::SettingsStore::getInstance();
    // Either network having a video loaded is enough for the offer; with neither, the rating
    // button takes its place.
    if (!store->getBoolForKey(kKeyChartboostVideoLoad) && !store->getBoolForKey(kKeyAdmobVideoLoad)) {
        if (m_pRewardButton) {
            m_pRewardButton->setVisible(false);
        }
        showRateButton();
        return;
    }
    rr::ValueVector record = ReadFileUtil::getValueVectorByKey(kKeyTodayVideoTimes);
    // The record holds the day in element 0 and that day's count in element 1. The count is read
    // first and dropped again below when the day is not today's.
    DataUtil::iTodayVideoTimes = ReadFileUtil::intAt(record, 1);
    if (ReadFileUtil::intAt(record, 0) != DataUtil::getNowData()) {
        // A new day: the record itself is rewritten at the next credit.
        DataUtil::iTodayVideoTimes = 0;
        // With the count at 0 the limit cannot apply, so the offer opens directly.
        showRewardCountdown();
    } else if (DataUtil::iTodayVideoTimes > kDailyVideoLimit) {
        if (m_pRewardButton) {
            m_pRewardButton->setVisible(false);
        }
        showRateButton();
    } else {
        showRewardCountdown();
    }
}

void SelectMapScene::showRewardCountdown() {
    if (m_pRateButton) {
        m_pRateButton->setVisible(false);
    }
    if (!m_pRewardButton) {
        return;
    }
    // The text is a child of the reward button, not of the menu panel. It is hidden until the
    // first downTime has a label for it, so the layout's own text does not show.
    m_pRewardText = findWidget<rr::ui::Text>(m_pRewardButton, "Text_Text");
    if (m_pRewardText) {
        m_pRewardText->setVisible(false);
    }
    // Interval 0 runs downTime every frame.
    schedule([this](float dt) { downTime(dt); }, 0, kDownTimeKey);
}

// The remote setting "show_rate" = 0 switches rating off, so the button stays hidden in every shape.
void SelectMapScene::showRateButton() {
    if (m_pRateButton) {
        m_pRateButton->setVisible(rr::SettingsStore::getInstance()->getIntegerForKey(kKeyShowRate) != 0);
    }
}

void SelectMapScene::downTime(float dt) {
    // The count is shared through DataUtil and can pass the limit while this screen is open, so it
    // is tested on each tick as well as at set-up.
    if (DataUtil::iTodayVideoTimes > kDailyVideoLimit) {
        if (m_pRewardButton) {
            m_pRewardButton->setVisible(false);
        }
        showRateButton();
        unschedule(kDownTimeKey);
    }
    if (!m_pRewardButton) {
        return;
    }
    int64_t lastTime = rr::SettingsStore::getInstance()->getIntegerForKey(kKeyVideoLastTime);
    // Worked out anew from the clock each tick, so time spent elsewhere counts too. With a last
    // video at 1000 and the clock at 1250, 350 seconds remain.
    m_fRewardCountdown = static_cast<float>(lastTime + kRewardCooldownSeconds - DataUtil::getTimeStamp());
    int rewardType = kRewardOffered;
    std::string label;
    if (m_fRewardCountdown <= 0) {
        label = localized("reward_icon");
    } else {
        rewardType = kRewardCoolingDown;
        m_fRewardCountdown -= dt;
        // The fraction is cut off: 350 less a frame of 0.016 becomes 349, shown as 05:49.
        int seconds = static_cast<int>(m_fRewardCountdown);
        char remaining[16];
        std::snprintf(remaining, sizeof remaining, "%02d:%02d", seconds / 60, seconds % 60);
        label = remaining;
    }
    if (m_pRewardText) {
        m_pRewardText->setVisible(true);
        m_pRewardText->setString(label);
    }
    // The lambda holds rewardType by value, so the listener is set again each tick to follow the
    // change from cooling down to offered.
    m_pRewardButton->addTouchEventListener(
        [this, rewardType](rr::Ref* sender, rr::ui::Widget::TouchEventType type) {
            rewardCallBack(sender, type, rewardType);
        });
}

void SelectMapScene::rewardCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type, int rewardType) {
    (void)sender;
    if (type != rr::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    playButtonSound();
    // Keeps the back key from opening the exit dialog on top of the reward overlay.
    DataUtil::bIsShowExitDialog = true;
    if (rr::RefPtr<rr::Node> overlay = ScreenTable::make(OverlayId::Reward, rewardType)) {
        addChild(overlay, 1);
    }
    // Makes sure the countdown is running after the tap; if the day's limit has been passed,
    // downTime takes itself off the schedule again.
    schedule([this](float dt) { downTime(dt); }, 0, kDownTimeKey);
}
