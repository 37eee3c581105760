/*
 * Puts up the offer behind the reward button in one of two forms, chosen by the type given to
 * init. Type 1 binds OK to the video request, any other type binds it to the rate page, and Cancel
 * is the same for both. Whichever button is released, its handler clears the shared exit-dialog
 * flag and takes the overlay off, the video path after a short delay.
 */
#include "overlays/RewardScene.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "host/HostCodes.h"
#include "host/PlatfromUtil.h"
#include "overlays/ModalTouchBlocker.h"
#include "overlays/OverlayButtons.h"
#include "overlays/RewardMessage.h"
#include "screenkit/MenuHelpers.h"
#include "state/DataUtil.h"

using rr::ui::Button;
using rr::ui::Text;
using TouchType = rr::ui::Widget::TouchEventType;

bool RewardScene::init(int type) {
    if (!BaseScene::init()) {
        return false;
    }
    blockTouchesBelow(this);
    initWithFile("res/RewardScene.csb");
    rr::Node* message = findWidget<rr::Node>(m_pMenuPanel, "Panel_Message");
    auto* ok = findWidget<Button>(message, "Button_Ok");
    auto* cancel = findWidget<Button>(message, "Button_Cancel");
    auto* text = findWidget<Text>(message, "Text_Message");
    if (auto* title = findWidget<Text>(message, "Text_Title")) {
        title->setString(localized("reward_title"));
    }
    if (ok) {
        ok->setTitleText(localized("ok"));
    }
    if (type == 1) {
        if (text) {
            // The three integers fill the language file's pattern in this order: coins, videos
            // today, videos per day. A pattern such as "%d coins, %d of %d" with 3 videos today
            // gives "5000 coins, 3 of 10". A pattern that does not take exactly three integers is
            // shown unformatted.
            text->setString(formatRewardMessage(localized("reward_content1"), kCoinsPerVideo,
                                                DataUtil::iTodayVideoTimes, kVideosPerDay));
        }
        bindHandler(ok, this, &RewardScene::yesCallBack);
    } else {
        if (text) {
            text->setString(localized("reward_content2"));
        }
        bindHandler(ok, this, &RewardScene::rateCallBack);
        if (ok) {
            // Replaces the plain OK label set above, which serves the video offer.
            ok->setTitleText(localized("reward_rate"));
        }
    }
    bindHandler(cancel, this, &RewardScene::noCallBack);
    if (cancel) {
        cancel->setTitleText(localized("cancel"));
    }
    return true;
}

void RewardScene::yesCallBack(rr::Ref*, TouchType type) {
    if (type != TouchType::ENDED) {
        return;
    }
    playButtonSound();
    PlatfromUtil::goSpecificPlatfrom(kRequestRewardedVideo);
    // The request goes out first and the card stays up for another half second. The flag below is
    // cleared at once, without waiting for the removal.
    runAction(rr::Sequence::create(
        {rr::DelayTime::create(0.5), rr::CallFunc::create([this] { removeFromParent(); })}));
    DataUtil::bIsShowExitDialog = false;
}

void RewardScene::rateCallBack(rr::Ref*, TouchType type) {
    if (type != TouchType::ENDED) {
        return;
    }
    playButtonSound();
    // The card goes before the platform call here; bindHandler's reference keeps the object alive
    // through both.
    removeFromParent();
    PlatfromUtil::goSpecificPlatfrom(kRequestRatePage);
    DataUtil::bIsShowExitDialog = false;
}

void RewardScene::noCallBack(rr::Ref*, TouchType type) {
    if (type != TouchType::ENDED) {
        return;
    }
    playButtonSound();
    removeFromParent();
    DataUtil::bIsShowExitDialog = false;
}
