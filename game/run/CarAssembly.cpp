/*
 * Creates the bodies and joints of one car in a Box2D world. Positions come from per-car tables in
 * layer pixels, are offset by a common origin and are converted to metres just before they reach
 * Box2D. build() starts with the chassis, hangs the front weight and both wheels on it, then welds
 * the driver's body to the chassis and the head to that body. Each body gets its fixtures, and
 * with them its mass, before it is joined, because the joint springs are worked out from the
 * bodies they connect. The world owns what is created; the returned struct only points to it.
 */
#include "game/run/CarAssembly.h"

#include "game/BodyShapeCache.h"
#include "game/CarUpgrades.h"
#include "game/JointSprings.h"
#include "state/DesignTables.h"

#include <box2d/box2d.h>

namespace {

// Every car part is placed relative to the chassis' start position.
const rr::Vec2 kCarOrigin(200, 200);
// Pixels per metre of the driving game.
constexpr float kPixelsPerMetre = 32.0f;
constexpr float kCarLinearDamping = 0.3f;
constexpr float kFrontWeightRadius = 0.3f;
// Weld frequencies in hertz: the higher one makes the head's joint stiffer than the body's.
constexpr float kBodyWeldHz = 8.0f;
constexpr float kHeadWeldHz = 18.0f;
// A ratio of 1 is critical damping, so the welds settle without swinging; the wheels' 0.7 lets the
// suspension overshoot a little.
constexpr float kWeldDampingRatio = 1.0f;
constexpr float kWheelDampingRatio = 0.7f;

b2Vec2 toMetres(const rr::Vec2& pixels) {
    return b2Vec2(pixels.x / kPixelsPerMetre, pixels.y / kPixelsPerMetre);
}

b2Body* partBody(b2World& world, const rr::Vec2& pixels, bool damped) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = toMetres(pixels);
    def.linearDamping = damped ? kCarLinearDamping : 0.0f;
    return world.CreateBody(&def);
}

// Initialize takes the local anchors and the rest angle from where the bodies are now, so both
// must already stand in their starting pose. The joint definition wants stiffness and damping
// rather than a frequency and a ratio, hence the conversion.
void weld(b2World& world, b2Body* bodyA, b2Body* bodyB, const rr::Vec2& anchorPixels, float frequencyHz) {
    b2WeldJointDef def;
    def.Initialize(bodyA, bodyB, toMetres(anchorPixels));
    def.collideConnected = false;
    const SpringCoefficients spring = JointSprings::weldJoint(bodyA, bodyB, frequencyHz, kWeldDampingRatio);
    def.stiffness = spring.stiffness;
    def.damping = spring.damping;
    world.CreateJoint(&def);
}

b2Body* makeFrontWeight(b2World& world, b2Body* chassis, int car, int suspensionLevel) {
    // Cars count from 1 and the tables from 0, so car 1 reads entry 0.
    const rr::Vec2 centre = arrCarFront[car - 1] + kCarOrigin;
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = toMetres(centre);
    b2Body* weight = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = kFrontWeightRadius;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.friction = 0.2f;
    fixture.restitution = 0.0f;
    fixture.density = CarUpgrades::frontWeightDensity(suspensionLevel);
    weight->CreateFixture(&fixture);
    // Anchored at the weight's own centre. Welded bodies do not collide with each other, so the
    // weight may overlap the chassis.
    weld(world, weight, chassis, centre, kBodyWeldHz);
    return weight;
}

b2WheelJoint* makeWheel(b2World& world, b2Body* chassis, const rr::Vec2& pixels,
                        const CarAssembly::Setup& setup, float density, float maxTorque) {
    b2Body* body = partBody(world, pixels, true);
    b2CircleShape circle;
    circle.m_radius = setup.wheelRadius;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.friction = CarUpgrades::wheelFriction(setup.levels.tires);
    fixture.restitution = CarUpgrades::wheelRestitution(setup.levels.suspension);
    fixture.density = density;
    body->CreateFixture(&fixture);

    const b2Vec2 axis(0.0f, 1.0f);
    b2WheelJointDef def;
    // The chassis is body A and the wheel body B, which build() relies on when it reads the wheels
    // back with GetBodyB(). The wheel slides on its spring along the vertical axis.
    def.Initialize(chassis, body, body->GetPosition(), axis);
    // The motor starts switched off with only its torque limit fixed; CarDrive switches it on and
    // sets its speed when a pedal is pressed.
    def.enableMotor = false;
    def.motorSpeed = 0.0f;
    def.maxMotorTorque = maxTorque;
    def.collideConnected = false;
    const SpringCoefficients spring = JointSprings::wheelJoint(
        chassis, body, body->GetPosition(), axis, CarUpgrades::suspensionFrequency(setup.levels.suspension),
        kWheelDampingRatio);
    def.stiffness = spring.stiffness;
    def.damping = spring.damping;
    return static_cast<b2WheelJoint*>(world.CreateJoint(&def));
}

} // namespace

rr::Vec2 CarAssembly::chassisPosition() {
    return kCarOrigin;
}
rr::Vec2 CarAssembly::rearWheelPosition(int car) {
    return arrCarWheelRear[car - 1] + kCarOrigin;
}
rr::Vec2 CarAssembly::frontWheelPosition(int car) {
    return arrCarWheelFront[car - 1] + kCarOrigin;
}
rr::Vec2 CarAssembly::driverBodyPosition(int car) {
    return arrDriverBody[car - 1] + kCarOrigin;
}
rr::Vec2 CarAssembly::driverHeadPosition(int car) {
    return arrDriverHead[car - 1] + kCarOrigin;
}
std::string CarAssembly::chassisShape(int car) {
    return "box2d_car" + std::to_string(car);
}

CarAssembly CarAssembly::build(b2World& world, const Setup& setup) {
    const BodyShapeCache* shapes = BodyShapeCache::getInstance();
    const int car = setup.car;
    const RunView::PartLevels& levels = setup.levels;
    CarAssembly parts;
    parts.chassis = partBody(world, chassisPosition(), true);
    shapes->addFixturesToBody(parts.chassis, chassisShape(car));
    parts.frontWeight = makeFrontWeight(world, parts.chassis, car, levels.suspension);
    parts.rearJoint = makeWheel(world, parts.chassis, rearWheelPosition(car), setup,
                                CarUpgrades::rearWheelDensity(levels.suspension),
                                CarUpgrades::maxMotorTorque(arrCarRearSpeed[car - 1], levels.engine));
    parts.frontJoint = makeWheel(world, parts.chassis, frontWheelPosition(car), setup,
                                 CarUpgrades::frontWheelDensity(levels.suspension),
                                 CarUpgrades::maxMotorTorque(arrCarFrontSpeed[car - 1], levels.engine));
    parts.rearWheel = parts.rearJoint->GetBodyB();
    parts.frontWheel = parts.frontJoint->GetBodyB();

    const rr::Vec2 bodyPosition = driverBodyPosition(car);
    parts.driverBody = partBody(world, bodyPosition, false);
    shapes->addFixturesToBody(parts.driverBody, "driver_body");
    // The anchor lies 30 pixels, or 0.9375 m, lower in y than the body's position, so the driver
    // sways about that point rather than about his middle.
    weld(world, parts.chassis, parts.driverBody, {bodyPosition.x, bodyPosition.y - 30.0f}, kBodyWeldHz);
    const rr::Vec2 headPosition = driverHeadPosition(car);
    parts.driverHead = partBody(world, headPosition, false);
    shapes->addFixturesToBody(parts.driverHead, "driver_head");
    weld(world, parts.driverBody, parts.driverHead, {headPosition.x, headPosition.y - 20.0f}, kHeadWeldHz);
    return parts;
}
