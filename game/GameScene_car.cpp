/*
 * Builds the run and its car from the player's selection. readCarLevels settles the part levels,
 * buildRun gathers them with the bests, the pick-up seed and the sizes of the loaded pictures into
 * a RunSetup, and initCar gives the resulting bodies their sprites through dressPart and
 * addCarSprite. GameScene::init calls them in that order, with the terrain layer made just before
 * initCar. The run owns the bodies and joints and the node tree owns the sprites; the two sides
 * are tied by raw pointers only.
 */
#include "engine/actions/Animation.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "game/BodyShapeCache.h"
#include "game/GameScene.h"
#include "game/MapLayer.h"
#include "game/NextRunLevels.h"
#include "game/PhysicsClock.h"
#include "game/run/CarAssembly.h"
#include "state/AnimationUtil.h"
#include "state/DataUtil.h"
#include "state/DesignTables.h"
#include "state/Progress.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"
#include "state/TextFormat.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kTag = "GameScene";

// Index from 0 into the cars. An id outside 1 to kCarCount falls back to 0, so id 0 drives car 1.
int carIndex() {
    const int index = DataUtil::iCurrentCarId - 1;
    return index >= 0 && index < kCarCount ? index : 0;
}

} // namespace

bool GameScene::buildRun() {
    BodyShapeCache* shapes = BodyShapeCache::getInstance();
    // Loaded first because the anchor points asked for below and in initCar come from this cache.
    shapes->addShapesWithFile("physics/physics.plist");
    const int car = carIndex() + 1;
    RunSetup setup;
    setup.mapId = DataUtil::iCurrentMapId;
    setup.carId = car;
    setup.levels = m_levels;
    setup.mapBest = DataUtil::iCurrentMapBest;
    setup.carBest = DataUtil::iCurrentCarBest;
    // The run's pick-ups draw from a copy of the process source; the source moves on by one draw, so the
    // next run lays out differently.
    setup.pickUpSeed = rr::Random::state();
    rr::Random::next();
    setup.visibleSize = rr::Director::getInstance()->getVisibleSize();
    setup.accumulator = PhysicsClock::accumulator();
    // The pictures the simulation takes its sizes from, as they are loaded.
    rr::SpriteFrameCache* frames = rr::SpriteFrameCache::getInstance();
    const rr::SpriteFrame* wheel = frames->getSpriteFrameByName(textWithNumber("wheel%d.png", car));
    // A missing wheel frame counts as 32 wide. A missing chassis frame leaves the setup's default
    // size, so the run can still be tried.
    setup.pictures.wheelWidth = wheel ? wheel->getRect().size.width : 32.0f;
    const std::string carShape = CarAssembly::chassisShape(car);
    if (const rr::SpriteFrame* chassis = frames->getSpriteFrameByName(carShape + ".png")) {
        setup.pictures.chassis = chassis->getRect().size;
    }
    setup.pictures.chassisAnchor = shapes->anchorPointForShape(carShape);
    setup.pictures.pickUps = MapLayer::pickUpSizesOfFrames();
    const rr::Animation* sparkle = AnimationUtil::getAnimationInstance()->getAnimation(AnimationCoin);
    // The coin's timing follows the length of the loaded sparkle animation, so changing that
    // animation changes the simulation too. Without it the canister's time is used.
    setup.pictures.coinCreditSeconds = sparkle ? sparkle->getDuration() : PickUpTimes::kCanisterSeconds;
    std::string error;
    m_pRun = Run::create(setup, error);
    if (!m_pRun) {
        rr::Log::error(kTag, "the run cannot start: %s", error.c_str());
        return false;
    }
    const CarAssembly& parts = m_pRun->car();
    // Borrowed from the run: these pointers are valid only as long as m_pRun lives.
    m_pCarBody = parts.chassis;
    m_pRearWheelJoint = parts.rearJoint;
    m_pFrontWheelJoint = parts.frontJoint;
    return true;
}

// Needs the run that buildRun made, as it reads the bodies without a test.
void GameScene::initCar() {
    BodyShapeCache* shapes = BodyShapeCache::getInstance();
    const int car = carIndex() + 1;
    const CarAssembly& parts = m_pRun->car();
    // The sprites in the order they have always been added: it is their drawing order at one z.
    const std::string carShape = CarAssembly::chassisShape(car);
    // The wheels share the chassis's order of -1 and are added after it, so they draw over it; the
    // driver's body at -2 and the head at -3 lie behind.
    m_pCarSprite = dressPart(parts.chassis, carShape + ".png", CarAssembly::chassisPosition(), -1,
                             rr::Node::kInvalidTag);
    // The same anchor buildRun passed to the simulation, so the picture and the physics shape
    // share one origin.
    m_pCarSprite->setAnchorPoint(shapes->anchorPointForShape(carShape));
    const std::string wheel = textWithNumber("wheel%d.png", car);
    dressPart(parts.rearWheel, wheel, CarAssembly::rearWheelPosition(car), -1, kTagRearWheel);
    dressPart(parts.frontWheel, wheel, CarAssembly::frontWheelPosition(car), -1, kTagFrontWheel);
    rr::Sprite* driver = dressPart(parts.driverBody, "driver_body.png", CarAssembly::driverBodyPosition(car),
                                   -2, rr::Node::kInvalidTag);
    driver->setAnchorPoint(shapes->anchorPointForShape("driver_body"));
    rr::Sprite* head = dressPart(parts.driverHead, "driver_head.png", CarAssembly::driverHeadPosition(car),
                                 -3, kTagDriverHead);
    head->setAnchorPoint(shapes->anchorPointForShape("driver_head"));
}

// The body's user data holds a plain address and keeps nothing alive. Once the local reference is
// gone the node tree owns the sprite, so it must stay in the tree while anything still reads that
// pointer. The result is used without a null test, which is why addCarSprite makes an empty sprite
// when the frame is missing.
rr::Sprite* GameScene::dressPart(b2Body* body, const std::string& frame, const rr::Vec2& position, int z,
                                 int tag) {
    rr::RefPtr<rr::Sprite> sprite = addCarSprite(frame, position, z, tag);
    body->GetUserData().pointer = reinterpret_cast<uintptr_t>(sprite.get());
    return sprite.get();
}

rr::RefPtr<rr::Sprite> GameScene::addCarSprite(const std::string& frame, const rr::Vec2& position, int z,
                                               int tag) {
    rr::RefPtr<rr::Sprite> sprite = rr::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) {
        // The body still needs a node to follow; the run goes on without the picture.
        rr::Log::error(kTag, "car frame %s is missing; the part is invisible", frame.c_str());
        sprite = rr::Sprite::create();
    }
    sprite->setPosition(position);
    // kInvalidTag marks parts that nobody looks up by tag; they keep the sprite's default.
    if (tag != rr::Node::kInvalidTag) {
        sprite->setTag(tag);
    }
    // initMap may have failed to make the layer; the car then hangs from the scene, so the run
    // still has its sprites.
    if (m_pMapLayer) {
        m_pMapLayer->addChild(sprite, z);
    } else {
        addChild(sprite, z);
    }
    return sprite;
}

void GameScene::readCarLevels() {
    int given[4];
    // Levels handed over for this run take precedence, and the stored record is not read at all.
    if (NextRunLevels::take(given)) {
        m_levels = {given[0], given[1], given[2], given[3]};
        return;
    }
    const rr::ValueVector record =
        ReadFileUtil::getValueVectorByKey(textWithNumber(kKeyCarFormat, DataUtil::iCurrentCarId));
    // A damaged record drives at the nearest real level: 1 for a missing or zero one.
    auto level = [&record](size_t index) {
        return std::clamp(ReadFileUtil::intAt(record, index, 1), 1, Progress::kMaxPartLevel);
    };
    // Slots 2 to 5 of the car's record hold the levels, after the best distance in slot 1 that
    // init reads; the order must match how the record is stored.
    m_levels.engine = level(2);
    m_levels.tires = level(3);
    m_levels.tank = level(4);
    m_levels.suspension = level(5);
}
