/*
 * Shows the pause card over a run and carries out the player's choice. init fills the texts from
 * the run's figures in DataUtil and binds the three buttons, whose handlers act on the release of
 * a touch and ignore its other phases. Each handler clears the shared pause flag and takes the
 * overlay off; resume leaves the scene below in place, while restart and menu replace it.
 */
#include "overlays/PauseScene.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "overlays/ModalTouchBlocker.h"
#include "overlays/OverlayButtons.h"
#include "screenkit/MenuHelpers.h"
#include "screens/ScreenTable.h"
#include "state/AudioUtil.h"
#include "state/DataUtil.h"

#include <string>

using rr::ui::Button;
using rr::ui::Text;
using TouchType = rr::ui::Widget::TouchEventType;

bool PauseScene::init() {
    if (!BaseScene::init()) {
        return false;
    }
    blockTouchesBelow(this);
    initWithFile("res/PauseScene.csb");
    if (auto* title = findWidget<Text>(m_pMenuPanel, "Text_Title")) {
        title->setString(localized("paused"));
    }
    showRunSoFar();
    // A button missing from the layout is tolerated, as bindHandler returns early on null.
    bindHandler(findWidget<Button>(m_pMenuPanel, "Button_Menu"), this, &PauseScene::menuCallBack);
    bindHandler(findWidget<Button>(m_pMenuPanel, "Button_Restart"), this, &PauseScene::restartCallBack);
    bindHandler(findWidget<Button>(m_pMenuPanel, "Button_Resume"), this, &PauseScene::resumeCallBack);
    addOwnAds();
    return true;
}

// Called once from init, so the card holds a snapshot. With 350 as the distance and 40 as the
// coins, the numbers read 350 and +40, each followed by its localized unit.
void PauseScene::showRunSoFar() {
    if (auto* distance = findWidget<Text>(m_pMenuPanel, "Text_Distance")) {
        distance->setString(localized("distance") + std::to_string(DataUtil::iCurrentDistance) +
                            localized("m"));
    }
    if (auto* coins = findWidget<Text>(m_pMenuPanel, "Text_Coin")) {
        coins->setString("+" + std::to_string(DataUtil::iCurrentCoins) + localized("coin"));
    }
}

void PauseScene::resumeCallBack(rr::Ref*, TouchType type) {
    if (type != TouchType::ENDED) {
        return;
    }
    AudioUtil::playSound("sound/button.mp3", false);
    // Removal drops the tree's hold on the overlay; the reference taken in bindHandler keeps it
    // valid for the rest of the handler.
    removeFromParent();
    DataUtil::bIsPaused = false;
    // The engine goes on where the run does; before the first press there is none to resume.
    if (DataUtil::bIsGameStart) {
        AudioUtil::playLoop("sound/engine.mp3");
    }
}

void PauseScene::restartCallBack(rr::Ref*, TouchType type) {
    if (type != TouchType::ENDED) {
        return;
    }
    // The flag is static and outlives both this overlay and the scene being replaced, so leaving
    // the run has to clear it too.
    DataUtil::bIsPaused = false;
    AudioUtil::playSound("sound/button.mp3", false);
    removeFromParent();
    rr::Director::getInstance()->replaceScene(ScreenTable::make(ScreenId::Driving));
}

void PauseScene::menuCallBack(rr::Ref*, TouchType type) {
    if (type != TouchType::ENDED) {
        return;
    }
    DataUtil::bIsPaused = false;
    AudioUtil::playSound("sound/button.mp3", false);
    removeFromParent();
    rr::Director::getInstance()->replaceScene(ScreenTable::make(ScreenId::UpgradeCar));
}
