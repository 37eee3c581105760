#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "game/Fanfares.h"
#include "game/GameScene.h"
#include "game/record/RunRecorder.h"
#include "host/HostCodes.h"
#include "host/PlatfromUtil.h"
#include "screens/ScreenTable.h"
#include "state/AudioUtil.h"
#include "state/DataUtil.h"
#include "state/DesignTables.h"
#include "state/PlayerSettings.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kTaskStep = Course::kTaskStepMetres;
// Multiplied by the task's index, so the first task pays 5000 coins and the third 15000.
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

// Runs `kept` on `node` unless it still runs somewhere (the action manager holds it too): then a new one
// made by `make`, as every run made one before.
template <class Make> void runKept(rr::Node* node, rr::RefPtr<rr::Action>& kept, Make make) {
    if (!kept) {
        kept = make();
    }
    // A count of 1 means only kept holds the action, so it is idle and can start again. Otherwise
    // a fresh one runs and is not kept, so two runs never share one action's progress.
    node->runAction(kept->getReferenceCount() == 1 ? kept : make());
}

std::string nextMapName() {
    char key[16];
    std::snprintf(key, sizeof key, "map%d", DataUtil::iCurrentMapId + 1);
    return text(key);
}

} // namespace

// Three rounds of one second in and one second out, 6 seconds in all, ending transparent; the
// label code sets the opacity back to 255 before it starts another.
rr::RefPtr<rr::Action> GameScene::createBlink() {
    return rr::Repeat::create(rr::Sequence::create({rr::FadeIn::create(1), rr::FadeOut::create(1)}), 3);
}

void GameScene::prepareBlinks() {
    m_strReach = text("reach");
    m_strReward = text("reward");
    m_strCoin = text("coin");
    m_strUnlockNext = text("unlock") + nextMapName();
    // Room for the longest line of any language, so rewriting one keeps its buffer.
    constexpr size_t kLineRoom = 128;
    m_strTaskLine.reserve(kLineRoom);
    m_strRewardLine.reserve(kLineRoom);
    m_pTaskBlink = createBlink();
    m_pRewardBlink = createBlink();
    m_pRewardThenTips = rewardThenTips();
    m_pFuelWarningBlink = createFuelWarningBlink();
}

rr::RefPtr<rr::Action> GameScene::rewardThenTips() {
    return rr::Sequence::create({createBlink(), rr::CallFunc::create([this] { showTaskTips(); })});
}

rr::RefPtr<rr::Action> GameScene::createFuelWarningBlink() {
    if (PlayerSettings::reducedMotion()) {
        return rr::FadeIn::create(0); // shown steadily
    }
    return rr::Sequence::create({rr::FadeIn::create(1), rr::FadeOut::create(1), rr::FadeIn::create(1),
                                 rr::FadeOut::create(1), rr::FadeIn::create(1), rr::FadeOut::create(1)});
}

const std::string& GameScene::rewardText() {
    m_strRewardLine.clear();
    const int task = getTaskIndex();
    if (kTaskStep * task <= coinTaskLimit()) {
        m_strRewardLine += m_strReward;
        m_strRewardLine += std::to_string(task * kCoinsPerTask);
        m_strRewardLine += m_strCoin;
    } else if (DataUtil::iCurrentMapId <= 5) {
        m_strRewardLine += m_strUnlockNext;
    }
    // The last map's last task unlocks nothing, so there is no reward to name.
    return m_strRewardLine;
}

void GameScene::showTaskTips() {
    const int target = kTaskStep * getTaskIndex();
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
        m_strTaskLine = m_strReach;
        m_strTaskLine += std::to_string(target);
        m_strTaskLine += m_strMetre;
        m_pTaskText->setString(m_strTaskLine);
        runKept(m_pTaskText, m_pTaskBlink, createBlink);
    }
    if (m_pRewardText) {
        m_pRewardText->setOpacity(255);
        m_pRewardText->setString(rewardText());
        runKept(m_pRewardText, m_pRewardBlink, createBlink);
    }
}

// Takes the ready-made text, which does not depend on the task index that checkTask has already
// moved on.
void GameScene::showUnlockReward() {
    if (m_pRewardText) {
        m_pRewardText->setOpacity(255);
        m_pRewardText->setString(m_strUnlockNext);
        runKept(m_pRewardText, m_pRewardBlink, createBlink);
    }
}

void GameScene::showTaskReached(const RunNotice& notice) {
    if (notice.value == 0) {
        // The unlock task: the run has unlocked the next map (its record is written with the notice).
        showUnlockReward();
        AudioUtil::playSound(Fanfares::unlock(), false);
        return;
    }
    AudioUtil::playSound(Fanfares::task(), false);
    if (m_pRewardText) {
        // The label still names the reward just earned; the next task shows when the blink ends.
        m_pRewardText->setOpacity(255);
        runKept(m_pRewardText, m_pRewardThenTips, [this] { return rewardThenTips(); });
    } else {
        showTaskTips();
    }
}

// Read as the result opens: a coin taken just before the end is credited once its sparkle has run.
RunOutcome GameScene::runOutcome(int code) const {
    RunOutcome outcome;
    outcome.endCode = code;
    outcome.mapId = DataUtil::iCurrentMapId;
    outcome.carId = DataUtil::iCurrentCarId;
    outcome.distance = m_pRun ? m_pRun->distance() : 0;
    outcome.coins = m_pRun ? m_pRun->coins() : 0;
    outcome.mapBest = m_pRun ? m_pRun->mapBest() : DataUtil::iCurrentMapBest;
    outcome.carBest = m_pRun ? m_pRun->carBest() : DataUtil::iCurrentCarBest;
    return outcome;
}

void GameScene::gameOver(int code) {
    if (m_pRun) {
        m_pRun->end(code);
        showNotices();
    }
}

void GameScene::showRunEnded(int code) {
    if (code == 3) {
        celebrateFinish();
        AudioUtil::playSound(Fanfares::finish(), false);
    }
    finishRecording(code);
    if (m_pTaskText) {
        m_pTaskText->setVisible(false);
    }
    if (m_pRewardText) {
        m_pRewardText->setVisible(false);
    }
    // Only the frame update stays: what was taken before the end is still credited when its time has run.
    unscheduleAllCallbacks();
    scheduleUpdate();
    m_engineSound.stop();
    runAction(rr::Sequence::create({rr::DelayTime::create(kOverlayDelay), rr::CallFunc::create([this, code] {
                                        if (rr::RefPtr<rr::Node> overlay =
                                                ScreenTable::makeResult(runOutcome(code))) {
                                            addChild(overlay, 1);
                                        }
                                        AudioUtil::stopAllSound();
                                    })}));

    char value[64];
    PlatfromUtil::umengEvent(kAnalyticsEventType, code == 3 ? "success" : "fail",
                             std::to_string(DataUtil::iCurrentMapId));
    std::snprintf(value, sizeof value, "car%d", DataUtil::iCurrentCarId);
    const std::string carEvent = value;
    std::snprintf(value, sizeof value, "e%d_t%d_t%d_s%d", m_levels.engine, m_levels.tires, m_levels.tank,
                  m_levels.suspension);
    PlatfromUtil::umengEvent(kAnalyticsEventType, carEvent, value);
    std::snprintf(value, sizeof value, "m%d_d%d", DataUtil::iCurrentMapId, getRun()->distance() / 100);
    PlatfromUtil::umengEvent(kAnalyticsEventType, "distance", value);
    PlatfromUtil::umengEvent(kAnalyticsEventType, "coin", std::to_string(DataUtil::iTotalCoins / 1000));
}
