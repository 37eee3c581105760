#include "app/FirstScene.h"

// A plain scene with one layer until the map selection scene takes this place.
rr::RefPtr<rr::Scene> createFirstScene() {
    rr::RefPtr<rr::Scene> scene = rr::Scene::create();
    if (scene) {
        scene->addChild(rr::Layer::create());
    }
    return scene;
}
