/*
 * Closes a run on screen: init banks the results, fills the card laid over the driving scene and
 * hangs the follow-ups on it. The count that storeResults returns steers what comes next: zero
 * marks the coins as unsaved and rules out the rating dialog, while a positive multiple of five
 * may open it. The world board's line is added afterwards, and its name dialog goes in at a higher
 * z-order than the rating dialog. A released tap on the continue button removes the card and
 * replaces the whole scene with the upgrade screen.
 */
#include "overlays/OverScene.h"

#include "engine/base/Log.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "overlays/DialogScene.h"
#include "overlays/ModalTouchBlocker.h"
#include "overlays/OverlayButtons.h"
#include "screenkit/MenuHelpers.h"
#include "screens/ScreenTable.h"
#include "state/Progress.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"

using rr::ui::Button;
using rr::ui::Text;

const char* OverScene::titleKeyForCode(int code) {
    switch (code) {
    case 2:
        return "driver_down";
    case 3:
        return "complete_map";
    default:
        return "out_of_fule";
    }
}

bool OverScene::init(const RunOutcome& outcome) {
    if (!BaseScene::init()) {
        return false;
    }
    blockTouchesBelow(this);
    initWithFile("res/OverScene.csb");
    // One line per run, for tools and the headless demo.
    static const char* const reasons[] = {"out of fuel", "driver down", "end of the map reached"};
    // The index follows the same cases as titleKeyForCode: 2 picks entry 1, 3 picks entry 2 and
    // any other code, such as 1, picks entry 0, so no code can read past the array.
    rr::Log::info("run", "run ended: %s, distance %d m, coins %d, best on map %d %d m",
                  reasons[outcome.endCode == 2   ? 1
                          : outcome.endCode == 3 ? 2
                                                 : 0],
                  outcome.distance, outcome.coins, outcome.mapId, outcome.mapBest);
    // Storing has to come before the texts, because the coin line depends on whether it worked.
    const int gameCount = storeResults(outcome);
    showTexts(outcome, gameCount > 0);
    offerRating(gameCount);
    showWorldStanding(outcome);
    addOwnAds();
    return true;
}

void OverScene::showTexts(const RunOutcome& outcome, bool stored) {
    rr::Node* message = findWidget<rr::Node>(m_pMenuPanel, "Panel_Message");
    rr::Node* title = findWidget<rr::Node>(message, "Panel_Title");
    if (auto* text = findWidget<Text>(title, "Text_Title")) {
        text->setString(localized(titleKeyForCode(outcome.endCode)));
    }
    if (auto* text = findWidget<Text>(message, "Text_Distance")) {
        text->setString(localized("distance") + std::to_string(outcome.distance) + localized("m"));
    }
    if (auto* text = findWidget<Text>(message, "Text_Coin")) {
        std::string coins = "+";
        coins += std::to_string(outcome.coins) + localized("coin");
        // Owed coins are paid with a later write; until then the card does not claim them as banked.
        if (!stored) {
            coins += localized("not_yet_saved");
        }
        text->setString(coins);
    }
    if (auto* text = findWidget<Text>(message, "Text_Best")) {
        text->setString(localized("best_distance") + std::to_string(outcome.mapBest) + localized("m"));
    }
    if (auto* button = findWidget<Button>(message, "Button_Continue")) {
        button->setTitleText(localized("touch_continue"));
        bindHandler(button, this, &OverScene::touchCallBack);
    }
}

int OverScene::storeResults(const RunOutcome& outcome) {
    return Progress::storeRunResults(outcome.mapId, outcome.mapBest, outcome.carId, outcome.carBest,
                                     outcome.coins);
}

// Counts 5, 10 and 15 qualify, 7 does not. Even then no dialog opens once kKeyClickRate is true or
// while kKeyShowRate is 0, which is also the default for a missing key.
void OverScene::offerRating(int gameCount) {
    rr::SettingsStore* store = rr::SettingsStore::getInstance();
    // A count of 0 is a result the store did not take, not a fifth game.
    if (gameCount <= 0 || gameCount % 5 != 0 || store->getBoolForKey(kKeyClickRate, false) ||
        store->getIntegerForKey(kKeyShowRate, 0) == 0) {
        return;
    }
    rr::RefPtr<DialogScene> dialog(new DialogScene);
    dialog->init(DialogScene::kTypeRate);
    addChild(dialog, 1);
}

void OverScene::touchCallBack(rr::Ref*, rr::ui::Widget::TouchEventType type) {
    if (type != rr::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    // The listener made by bindHandler holds a reference during the call, so the card survives its
    // own removal until this returns.
    removeFromParent();
    rr::Director::getInstance()->replaceScene(ScreenTable::make(ScreenId::UpgradeCar));
}
