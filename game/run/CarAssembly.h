#pragma once

#include "engine/base/Geometry.h"
#include "game/run/RunView.h"

#include <string>

class b2Body;
class b2WheelJoint;
class b2World;

// The car of a run as bodies and joints in its world: the chassis with its front weight, two sprung
// wheels with motors, and the driver's body and head on welds. They are made in one fixed order, which is
// the order the world lists and solves them in and so part of every run's digest. No pictures: the
// driving screen gives each part a sprite afterwards (its user data).
struct CarAssembly {
    b2Body* chassis = nullptr;
    b2Body* frontWeight = nullptr;
    b2Body* rearWheel = nullptr;
    b2Body* frontWheel = nullptr;
    b2Body* driverBody = nullptr;
    b2Body* driverHead = nullptr;
    b2WheelJoint* rearJoint = nullptr;
    b2WheelJoint* frontJoint = nullptr;

    struct Setup {
        int car = 1; // 1 to kCarCount
        RunView::PartLevels levels;
        // Both wheels' radius (m): the rear wheel picture's half width.
        float wheelRadius = 0.5f;
    };

    // Builds the car of `setup` into `world`, the body shapes coming from BodyShapeCache (loaded before).
    static CarAssembly build(b2World& world, const Setup& setup);

    // Where each part starts, in layer pixels (its sprite's first position).
    static rr::Vec2 chassisPosition();
    static rr::Vec2 rearWheelPosition(int car);
    static rr::Vec2 frontWheelPosition(int car);
    static rr::Vec2 driverBodyPosition(int car);
    static rr::Vec2 driverHeadPosition(int car);
    // The body-shape names of the chassis, the driver's body and head.
    static std::string chassisShape(int car);
};
