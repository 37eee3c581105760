#include "game/RunStarter.h"

#include "engine/base/Random.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "game/GameScene.h"
#include "game/NextRunLevels.h"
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

rr::RefPtr<rr::Scene> startRunWithSetup(int mapId, int carId, const int (&levels)[4], uint64_t seed) {
    NextRunLevels::set(levels);
    // The terrain copies the process's random source as the scene is built, as a replay's does.
    rr::Random::setState(seed);
    return startRun(mapId, carId);
}
