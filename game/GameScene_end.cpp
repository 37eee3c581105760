#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "game/GameScene.h"
#include "platform/HostCodes.h"
#include "platform/PlatfromUtil.h"
#include "screens/ScreenTable.h"
#include "state/AudioUtil.h"
#include "state/DataUtil.h"
#include "state/DesignTables.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kTaskStep = Course::kTaskStepMetres;
constexpr int kCoinsPerTask = 5000;
constexpr float kOverlayDelay = 1.5f;

// Targets up to this are coin tasks; up to lastTaskLimit() the unlock task; beyond it no task.
int coinTaskLimit() {
    return Course::coinTaskLimitMetres(DataUtil::iCurrentMapId);
}
int lastTaskLimit() {
    return Course::lastTaskLimitMetres(DataUtil::iCurrentMapId);
}

std::string text(const char* key) {
    return DataUtil::getInstance()->getStringByKey(key);
}

std::string nextMapName() {
    char key[16];
    std::snprintf(key, sizeof key, "map%d", DataUtil::iCurrentMapId + 1);
    return text(key);
}

} // namespace

rr::RefPtr<rr::Action> GameScene::createBlink() {
    return rr::Repeat::create(rr::Sequence::create({rr::FadeIn::create(1), rr::FadeOut::create(1)}), 3);
}

std::string GameScene::rewardText() const {
    if (kTaskStep * m_iTaskIndex <= coinTaskLimit()) {
        return text("reward") + std::to_string(m_iTaskIndex * kCoinsPerTask) + text("coin");
    }
    if (DataUtil::iCurrentMapId <= 5) {
        return text("unlock") + nextMapName();
    }
    // The last map's last task unlocks nothing, so there is no reward to name.
    return std::string();
}

void GameScene::showTaskTips() {
    const int target = kTaskStep * m_iTaskIndex;
    if (target > lastTaskLimit()) {
        if (m_pTaskText) {
            m_pTaskText->setVisible(false);
        }
        if (m_pRewardText) {
            m_pRewardText->setVisible(false);
        }
        return;
    }
    if (m_pTaskText) {
        m_pTaskText->setOpacity(255);
        m_pTaskText->setString(text("reach") + std::to_string(target) + text("m"));
        m_pTaskText->runAction(createBlink());
    }
    if (m_pRewardText) {
        m_pRewardText->setOpacity(255);
        m_pRewardText->setString(rewardText());
        m_pRewardText->runAction(createBlink());
    }
}

void GameScene::showUnlockReward() {
    if (m_pRewardText) {
        m_pRewardText->setOpacity(255);
        m_pRewardText->setString(text("unlock") + nextMapName());
        m_pRewardText->runAction(createBlink());
    }
}

void GameScene::checkTask() {
    const int target = kTaskStep * m_iTaskIndex;
    const int distance = DataUtil::iCurrentDistance;
    if (target > coinTaskLimit()) {
        if (target <= lastTaskLimit() && DataUtil::iCurrentMapId <= 5 && distance >= target) {
            ++m_iTaskIndex;
            char key[16];
            std::snprintf(key, sizeof key, kKeyMapFormat, DataUtil::iCurrentMapId + 1);
            ReadFileUtil::setOneValueForKey(key, rr::Value(1), 0);
            showUnlockReward();
        }
        return;
    }
    if (distance >= target) {
        DataUtil::iCurrentCoins += m_iTaskIndex * kCoinsPerTask;
        ++m_iTaskIndex;
        if (m_pRewardText) {
            // The label still names the reward just earned; the next task shows when the blink ends.
            m_pRewardText->setOpacity(255);
            m_pRewardText->runAction(
                rr::Sequence::create({createBlink(), rr::CallFunc::create([this] { showTaskTips(); })}));
        } else {
            showTaskTips();
        }
    }
}

void GameScene::gameOver(int code) {
    m_iRunEndCode = code;
    if (code == 3) {
        celebrateFinish();
    }
    finishRecording(code);
    if (m_pTaskText) {
        m_pTaskText->setVisible(false);
    }
    if (m_pRewardText) {
        m_pRewardText->setVisible(false);
    }
    unscheduleAllCallbacks();
    runAction(rr::Sequence::create({rr::DelayTime::create(kOverlayDelay), rr::CallFunc::create([this, code] {
                                        if (rr::RefPtr<rr::Node> overlay =
                                                ScreenTable::make(OverlayId::Over, code)) {
                                            addChild(overlay, 1);
                                        }
                                        AudioUtil::stopAllSound();
                                    })}));

    char value[64];
    PlatfromUtil::umengEvent(kAnalyticsEventType, code == 3 ? "success" : "fail",
                             std::to_string(DataUtil::iCurrentMapId));
    std::snprintf(value, sizeof value, "car%d", DataUtil::iCurrentCarId);
    const std::string carEvent = value;
    std::snprintf(value, sizeof value, "e%d_t%d_t%d_s%d", m_iEngineLevel, m_iTiresLevel, m_iTankLevel,
                  m_iSuspensionLevel);
    PlatfromUtil::umengEvent(kAnalyticsEventType, carEvent, value);
    std::snprintf(value, sizeof value, "m%d_d%d", DataUtil::iCurrentMapId, DataUtil::iCurrentDistance / 100);
    PlatfromUtil::umengEvent(kAnalyticsEventType, "distance", value);
    PlatfromUtil::umengEvent(kAnalyticsEventType, "coin", std::to_string(DataUtil::iTotalCoins / 1000));
}
