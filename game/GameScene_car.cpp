#include "engine/base/Log.h"
#include "game/BodyShapeCache.h"
#include "game/GameScene.h"
#include "game/MapLayer.h"
#include "game/NextRunLevels.h"
#include "game/run/CarAssembly.h"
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

int carIndex() {
    const int index = DataUtil::iCurrentCarId - 1;
    return index >= 0 && index < kCarCount ? index : 0;
}

} // namespace

void GameScene::initCar() {
    BodyShapeCache* shapes = BodyShapeCache::getInstance();
    shapes->addShapesWithFile("physics/physics.plist");
    const int car = carIndex() + 1;
    readCarLevels();
    rr::RefPtr<rr::Sprite> probe = rr::Sprite::createWithSpriteFrameName(textWithNumber("wheel%d.png", car));
    CarAssembly::Setup setup;
    setup.car = car;
    setup.levels = partLevels();
    // Both wheels take the radius of the rear wheel's picture.
    setup.wheelRadius = (probe ? probe->getContentSize().width : 32.0f) / kPixelsPerMetre * 0.5f;
    const CarAssembly parts = CarAssembly::build(*m_pWorld, setup);
    m_pCarBody = parts.chassis;
    m_pRearWheelJoint = parts.rearJoint;
    m_pFrontWheelJoint = parts.frontJoint;

    // The sprites in the order they have always been added: it is their drawing order at one z.
    const std::string carShape = CarAssembly::chassisShape(car);
    m_pCarSprite = dressPart(parts.chassis, carShape + ".png", CarAssembly::chassisPosition(), -1,
                             rr::Node::kInvalidTag);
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

    CarDrive::Setup drive;
    drive.rearWheel = m_pRearWheelJoint;
    drive.frontWheel = m_pFrontWheelJoint;
    drive.carBody = m_pCarBody;
    drive.levels = partLevels();
    drive.frontSpeedRatio = arrCarFrontSpeedPar[car - 1];
    drive.creepWorldX = Course::creepWorldX(DataUtil::iCurrentMapId);
    m_drive.setUp(drive, this);
}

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
    if (tag != rr::Node::kInvalidTag) {
        sprite->setTag(tag);
    }
    if (m_pMapLayer) {
        m_pMapLayer->addChild(sprite, z);
    } else {
        addChild(sprite, z);
    }
    return sprite;
}

void GameScene::readCarLevels() {
    int given[4];
    if (NextRunLevels::take(given)) {
        m_iEngineLevel = given[0];
        m_iTiresLevel = given[1];
        m_iTankLevel = given[2];
        m_iSuspensionLevel = given[3];
        return;
    }
    const rr::ValueVector record =
        ReadFileUtil::getValueVectorByKey(textWithNumber(kKeyCarFormat, DataUtil::iCurrentCarId));
    // A damaged record drives at the nearest real level: 1 for a missing or zero one.
    auto level = [&record](size_t index) {
        return std::clamp(ReadFileUtil::intAt(record, index, 1), 1, Progress::kMaxPartLevel);
    };
    m_iEngineLevel = level(2);
    m_iTiresLevel = level(3);
    m_iTankLevel = level(4);
    m_iSuspensionLevel = level(5);
}
