#include "app/Screens.h"

#include "game/GameScene.h"
#include "game/WorldBoardClient.h"
#include "menus/SelectCarScene.h"
#include "menus/SelectMapScene.h"
#include "menus/UpgradeCarScene.h"
#include "overlays/DialogScene.h"
#include "overlays/NameDialog.h"
#include "overlays/OverScene.h"
#include "overlays/PauseScene.h"
#include "overlays/RewardScene.h"
#include "overlays/SettingsScene.h"
#include "screens/ScreenTable.h"

// Who opens what (ScreenTable::make):
//   SelectMap  -> SelectCar, Dialog (exit, unlock, not enough coins), Reward, Settings
//   SelectCar  -> UpgradeCar, SelectMap, Dialog (unlock, not enough coins)
//   UpgradeCar -> Driving, SelectCar, Dialog (not enough coins)
//   Driving    -> Pause, Over
//   Pause      -> Driving (restart), UpgradeCar (menu)
//   Over       -> UpgradeCar, Name
//   Dialog     -> SelectMap, SelectCar
//   Settings   -> SelectMap (rebuilt after a change of text size)
void fillScreenTable() {
    ScreenTable::set(ScreenId::SelectMap, [] { return SelectMapScene::createScene(); });
    ScreenTable::set(ScreenId::SelectCar, [] { return SelectCarScene::createScene(); });
    ScreenTable::set(ScreenId::UpgradeCar, [] { return UpgradeCarScene::createScene(); });
    ScreenTable::set(ScreenId::Driving, [] { return GameScene::createScene(); });
    // The driving scene does not look at its overlays' init results: a layer that failed to set up is
    // still added, as an empty screen. The menus add a dialog or reward overlay only when it set up.
    ScreenTable::set(OverlayId::Pause, [](int) -> rr::RefPtr<rr::Node> {
        rr::RefPtr<PauseScene> pause(new PauseScene);
        pause->init();
        return pause;
    });
    ScreenTable::setResult([](const RunOutcome& outcome) -> rr::RefPtr<rr::Node> {
        rr::RefPtr<OverScene> over(new OverScene);
        over->init(outcome);
        return over;
    });
    ScreenTable::set(OverlayId::Dialog, [](int type) -> rr::RefPtr<rr::Node> {
        rr::RefPtr<DialogScene> dialog(new DialogScene);
        return dialog->init(type) ? rr::RefPtr<rr::Node>(dialog) : nullptr;
    });
    ScreenTable::set(OverlayId::Name, [](int) -> rr::RefPtr<rr::Node> {
        rr::RefPtr<NameDialog> dialog(new NameDialog);
        return dialog->init() ? rr::RefPtr<rr::Node>(dialog) : nullptr;
    });
    ScreenTable::setWorldBoard(&WorldBoardClient::instance());
    ScreenTable::set(OverlayId::Reward, [](int type) -> rr::RefPtr<rr::Node> {
        rr::RefPtr<RewardScene> reward(new RewardScene);
        return reward->init(type) ? rr::RefPtr<rr::Node>(reward) : nullptr;
    });
    ScreenTable::set(OverlayId::Settings, [](int) -> rr::RefPtr<rr::Node> {
        rr::RefPtr<SettingsScene> settings(new SettingsScene);
        return settings->init() ? rr::RefPtr<rr::Node>(settings) : nullptr;
    });
}
