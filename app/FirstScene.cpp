#include "app/FirstScene.h"

#include "menus/SelectMapScene.h"

rr::RefPtr<rr::Scene> createFirstScene() {
    return SelectMapScene::createScene();
}
