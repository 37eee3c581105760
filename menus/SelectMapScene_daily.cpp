#include "menus/SelectMapScene.h"

#include "engine/base/Log.h"
#include "game/DailyChallenge.h"
#include "game/RunStarter.h"
#include "screenkit/MenuHelpers.h"
#include "state/DataUtil.h"

// The daily challenge's button: today's (UTC) map, car and part levels, whatever the player has unlocked
// or bought, straight into the run.
void SelectMapScene::setUpDailyButton() {
    auto* button = findWidget<rr::ui::Button>(m_pMenuPanel, "Button_Daily");
    if (!button) {
        return;
    }
    button->setTitleText(localized("daily"));
    button->addTouchEventListener(
        [this](rr::Ref* sender, rr::ui::Widget::TouchEventType type) { dailyCallBack(sender, type); });
}

void SelectMapScene::dailyCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type) {
    (void)sender;
    if (type != rr::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    playButtonSound();
    DailyChallenge challenge;
    if (!DailyChallenge::forDay(DailyChallenge::utcDay(DataUtil::getTimeStamp()), challenge)) {
        rr::Log::error("SelectMapScene", "the clock is before 1970: no daily challenge");
        return;
    }
    rr::Log::info("SelectMapScene", "daily challenge of %s: map %d, car %d, levels %d %d %d %d",
                  challenge.day.c_str(), challenge.mapId, challenge.carId, challenge.levels[0],
                  challenge.levels[1], challenge.levels[2], challenge.levels[3]);
    startRunWithSetup(challenge.mapId, challenge.carId, challenge.levels, challenge.seed);
}
