#include "engine/base/Log.h"
#include "game/BodyShapeCache.h"
#include "game/CarUpgrades.h"
#include "game/GameScene.h"
#include "game/JointSprings.h"
#include "game/MapLayer.h"
#include "state/AudioUtil.h"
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
// Every car part is placed relative to the car sprite's start position.
const rr::Vec2 kCarOrigin(200, 200);
constexpr float kCarLinearDamping = 0.3f;
constexpr float kFrontWeightRadius = 0.3f;
constexpr float kBodyWeldHz = 8.0f;
constexpr float kHeadWeldHz = 18.0f;
constexpr float kWeldDampingRatio = 1.0f;
constexpr float kWheelDampingRatio = 0.7f;

int carIndex() {
    const int index = DataUtil::iCurrentCarId - 1;
    return index >= 0 && index < kCarCount ? index : 0;
}

b2Vec2 toMetres(const rr::Vec2& pixels) {
    return b2Vec2(pixels.x / kPixelsPerMetre, pixels.y / kPixelsPerMetre);
}

} // namespace

void GameScene::initCar() {
    BodyShapeCache* shapes = BodyShapeCache::getInstance();
    shapes->addShapesWithFile("physics/physics.plist");
    const int car = carIndex() + 1;

    const std::string carShape = textWithNumber("box2d_car%d", car);
    rr::RefPtr<rr::Sprite> carSprite = addCarSprite(carShape + ".png", kCarOrigin, -1, rr::Node::kInvalidTag);
    m_pCarSprite = carSprite.get();
    m_pCarBody = createPartBody(m_pCarSprite, true);
    shapes->addFixturesToBody(m_pCarBody, carShape);
    m_pCarSprite->setAnchorPoint(shapes->anchorPointForShape(carShape));

    readCarLevels();
    createFrontWeight(m_pCarBody);

    rr::RefPtr<rr::Sprite> probe = rr::Sprite::createWithSpriteFrameName(textWithNumber("wheel%d.png", car));
    // Both wheels take the radius of the rear wheel's picture.
    const float radius = (probe ? probe->getContentSize().width : 32.0f) / kPixelsPerMetre * 0.5f;
    const int l1 = m_iEngineLevel, l4 = m_iSuspensionLevel;
    m_pRearWheelJoint = createWheel(m_pCarBody, arrCarWheelRear[car - 1], kTagRearWheel, radius,
                                    CarUpgrades::rearWheelDensity(l4),
                                    CarUpgrades::maxMotorTorque(arrCarRearSpeed[car - 1], l1));
    m_pFrontWheelJoint = createWheel(m_pCarBody, arrCarWheelFront[car - 1], kTagFrontWheel, radius,
                                     CarUpgrades::frontWheelDensity(l4),
                                     CarUpgrades::maxMotorTorque(arrCarFrontSpeed[car - 1], l1));

    CarDrive::Setup drive;
    drive.rearWheel = m_pRearWheelJoint;
    drive.frontWheel = m_pFrontWheelJoint;
    drive.carBody = m_pCarBody;
    drive.levels = partLevels();
    drive.frontSpeedRatio = arrCarFrontSpeedPar[car - 1];
    drive.creepWorldX = Course::creepWorldX(DataUtil::iCurrentMapId);
    m_drive.setUp(drive, this);

    const rr::Vec2 bodyPosition = arrDriverBody[car - 1] + kCarOrigin;
    b2Body* driverBody = createDriverPart("driver_body", arrDriverBody[car - 1], -2, rr::Node::kInvalidTag);
    weld(m_pCarBody, driverBody, {bodyPosition.x, bodyPosition.y - 30.0f}, kBodyWeldHz);
    const rr::Vec2 headPosition = arrDriverHead[car - 1] + kCarOrigin;
    b2Body* head = createDriverPart("driver_head", arrDriverHead[car - 1], -3, kTagDriverHead);
    weld(driverBody, head, {headPosition.x, headPosition.y - 20.0f}, kHeadWeldHz);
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

b2Body* GameScene::createPartBody(rr::Sprite* sprite, bool damped) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = toMetres(sprite->getPosition());
    def.linearDamping = damped ? kCarLinearDamping : 0.0f;
    def.userData.pointer = reinterpret_cast<uintptr_t>(sprite);
    return m_pWorld->CreateBody(&def);
}

void GameScene::readCarLevels() {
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

b2Body* GameScene::createFrontWeight(b2Body* carBody) {
    const rr::Vec2 centre = arrCarFront[carIndex()] + kCarOrigin;
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = toMetres(centre);
    b2Body* weight = m_pWorld->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = kFrontWeightRadius;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.friction = 0.2f;
    fixture.restitution = 0.0f;
    fixture.density = CarUpgrades::frontWeightDensity(m_iSuspensionLevel);
    weight->CreateFixture(&fixture);
    weld(weight, carBody, centre, kBodyWeldHz);
    return weight;
}

b2WheelJoint* GameScene::createWheel(b2Body* carBody, const rr::Vec2& offset, int tag, float radius,
                                     float density, float maxTorque) {
    rr::RefPtr<rr::Sprite> sprite =
        addCarSprite(textWithNumber("wheel%d.png", carIndex() + 1), offset + kCarOrigin, -1, tag);
    b2Body* wheel = createPartBody(sprite, true);
    b2CircleShape circle;
    circle.m_radius = radius;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.friction = CarUpgrades::wheelFriction(m_iTiresLevel);
    fixture.restitution = CarUpgrades::wheelRestitution(m_iSuspensionLevel);
    fixture.density = density;
    wheel->CreateFixture(&fixture);

    const b2Vec2 axis(0.0f, 1.0f);
    b2WheelJointDef def;
    def.Initialize(carBody, wheel, wheel->GetPosition(), axis);
    def.enableMotor = false;
    def.motorSpeed = 0.0f;
    def.maxMotorTorque = maxTorque;
    def.collideConnected = false;
    const SpringCoefficients spring =
        JointSprings::wheelJoint(carBody, wheel, wheel->GetPosition(), axis,
                                 CarUpgrades::suspensionFrequency(m_iSuspensionLevel), kWheelDampingRatio);
    def.stiffness = spring.stiffness;
    def.damping = spring.damping;
    return static_cast<b2WheelJoint*>(m_pWorld->CreateJoint(&def));
}

b2Body* GameScene::createDriverPart(const std::string& name, const rr::Vec2& offset, int z, int tag) {
    rr::RefPtr<rr::Sprite> sprite = addCarSprite(name + ".png", offset + kCarOrigin, z, tag);
    b2Body* body = createPartBody(sprite, false);
    BodyShapeCache::getInstance()->addFixturesToBody(body, name);
    sprite->setAnchorPoint(BodyShapeCache::getInstance()->anchorPointForShape(name));
    return body;
}

void GameScene::weld(b2Body* bodyA, b2Body* bodyB, const rr::Vec2& anchorPixels, float frequencyHz) {
    b2WeldJointDef def;
    def.Initialize(bodyA, bodyB, toMetres(anchorPixels));
    def.collideConnected = false;
    const SpringCoefficients spring = JointSprings::weldJoint(bodyA, bodyB, frequencyHz, kWeldDampingRatio);
    def.stiffness = spring.stiffness;
    def.damping = spring.damping;
    m_pWorld->CreateJoint(&def);
}
