/*
 * Pairs the opening scene with the pictures it needs, so changing one means checking the other.
 */
#include "app/FirstScene.h"

#include "menus/SelectMapScene.h"

rr::RefPtr<rr::Scene> createFirstScene() {
    return SelectMapScene::createScene();
}

std::vector<std::string> firstScenePictures() {
    return {"res/menu_bg.png", "res/ui.png", "res/game.png", "res/select_dot.png", "res/unselect_dot.png"};
}
