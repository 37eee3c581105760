/*
 * Creates scenes and layers whose content size is taken from the director's window size in init(),
 * so the director must know that size beforehand.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"

namespace rr {

RefPtr<Scene> Scene::create() {
    RefPtr<Scene> scene(new Scene);
    return scene->init() ? scene : nullptr;
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

RefPtr<Layer> Layer::create() {
    RefPtr<Layer> layer(new Layer);
    return layer->init() ? layer : nullptr;
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

} // namespace rr
