/*
 * Covers the running scene with a notice while the phone is upright. setUpright registers a frame
 * hook that covers scenes as they appear, and removes both hook and notice on turning back.
 */
#include "app/UprightNotice.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/GameScene.h"
#include "overlays/TurnPhoneScene.h"

namespace {

constexpr const char* kNoticeName = "TurnPhone";
// Over the screen and every overlay opened on it.
constexpr int kNoticeZOrder = 1000;

// Doubles as the state: 0 means sideways, so a registered hook's id must not be 0.
int g_hook = 0;

// Looks only at the scene's direct children; a GameScene nested deeper would not be paused.
void pauseRunsIn(rr::Scene* scene) {
    for (const auto& child : scene->getChildren()) {
        if (auto* driving = dynamic_cast<GameScene*>(child.get())) {
            driving->pauseRun();
        }
    }
}

// Once a frame while upright: a scene that came up meanwhile gets the notice too.
void coverRunningScene() {
    rr::Scene* scene = rr::Director::getInstance()->getRunningScene();
    // The name check keeps the per-frame call from stacking notices or pausing the run again.
    if (!scene || scene->getChildByName(kNoticeName)) {
        return;
    }
    pauseRunsIn(scene);
    rr::RefPtr<TurnPhoneScene> notice(new TurnPhoneScene);
    notice->init();
    notice->setName(kNoticeName);
    scene->addChild(notice, kNoticeZOrder);
}

void uncoverRunningScene() {
    rr::Scene* scene = rr::Director::getInstance()->getRunningScene();
    if (rr::Node* notice = scene ? scene->getChildByName(kNoticeName) : nullptr) {
        notice->removeFromParent();
    }
}

} // namespace

namespace UprightNotice {

void setUpright(bool upright) {
    // A repeated report must not register a second hook, as only one id is kept.
    if (upright == isUpright()) {
        return;
    }
    rr::Director* director = rr::Director::getInstance();
    rr::Log::info("app", "phone held %s", upright ? "upright: asking to turn it" : "sideways");
    if (upright) {
        g_hook = director->addFrameHook(coverRunningScene);
        coverRunningScene();
        return;
    }
    director->removeFrameHook(g_hook);
    g_hook = 0;
    uncoverRunningScene();
}

bool isUpright() {
    return g_hook != 0;
}

} // namespace UprightNotice
