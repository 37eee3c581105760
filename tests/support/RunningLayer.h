#pragma once

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace rr::test {

// The running screen's first child of class T (its layer), or null while another screen runs.
template <class T> T* runningLayer() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) {
        return nullptr;
    }
    for (const auto& child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<T*>(child.get())) {
            return layer;
        }
    }
    return nullptr;
}

} // namespace rr::test
