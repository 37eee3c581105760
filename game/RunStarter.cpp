/*
 * Puts the chosen map and car into the shared DataUtil state, fills the caches that are still
 * empty, then creates the driving scene and hands it to the director. The ids and caches are in
 * place before createScene runs.
 */
#include "game/RunStarter.h"

#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "game/GameScene.h"
#include "state/AnimationUtil.h"
#include "state/DataUtil.h"

namespace {

constexpr const char* kCarSheet = "physics/car_images.plist";
constexpr const char* kGameSheet = "res/game.plist";

} // namespace

rr::RefPtr<rr::Scene> startRun(int mapId, int carId) {
    DataUtil::iCurrentMapId = mapId;
    DataUtil::iCurrentCarId = carId;
    rr::SpriteFrameCache* frames = rr::SpriteFrameCache::getInstance();
    // Normally the car selection and the first map selection of the process have loaded these.
    if (!frames->isSheetLoaded(kCarSheet)) {
        frames->addSpriteFramesWithFile(kCarSheet);
    }
    if (!frames->isSheetLoaded(kGameSheet)) {
        frames->addSpriteFramesWithFile(kGameSheet);
    }
    // The coin animation stands for the whole set: if it is cached, nothing is added.
    AnimationUtil* animations = AnimationUtil::getAnimationInstance();
    if (!animations->getAnimation(AnimationCoin)) {
        animations->addAllAnimationCache();
    }
    rr::RefPtr<rr::Scene> scene = GameScene::createScene();
    rr::Director* director = rr::Director::getInstance();
    // A replacement needs a scene to replace, so the first scene goes in through runWithScene.
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    return scene;
}
