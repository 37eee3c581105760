/*
 * Rebuilds a Box2D world from what the getters of another one report: the gravity and sleep
 * setting first, then the bodies with their fixtures, then the joints. The joints come last
 * because each needs the copies of its two bodies, which a map from source body to copy provides.
 * The source is only read, and the caller owns the result.
 */
#include "WorldCopy.h"

#include <box2d/box2d.h>

#include <unordered_map>

std::unique_ptr<b2World> cloneWorld(b2World* source) {
    auto world = std::make_unique<b2World>(source->GetGravity());
    world->SetAllowSleeping(source->GetAllowSleeping());
    std::unordered_map<b2Body*, b2Body*> copies;
    // CreateBody puts a new body at the head of the world's list, so the copy lists its bodies in
    // the reverse of the source's order; fixtures and joints are prepended likewise.
    for (b2Body* b = source->GetBodyList(); b; b = b->GetNext()) {
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        def.linearVelocity = b->GetLinearVelocity();
        def.angularVelocity = b->GetAngularVelocity();
        def.linearDamping = b->GetLinearDamping();
        def.angularDamping = b->GetAngularDamping();
        def.allowSleep = b->IsSleepingAllowed();
        def.awake = b->IsAwake();
        def.fixedRotation = b->IsFixedRotation();
        def.bullet = b->IsBullet();
        def.gravityScale = b->GetGravityScale();
        b2Body* copy = world->CreateBody(&def);
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fixture;
            // CreateFixture clones the shape, so the source's fixture stays the owner of this one.
            fixture.shape = f->GetShape();
            fixture.density = f->GetDensity();
            fixture.friction = f->GetFriction();
            fixture.restitution = f->GetRestitution();
            fixture.isSensor = f->IsSensor();
            fixture.filter = f->GetFilterData();
            copy->CreateFixture(&fixture);
        }
        copies[b] = copy;
    }
    for (b2Joint* j = source->GetJointList(); j; j = j->GetNext()) {
        if (j->GetType() == e_wheelJoint) {
            auto* wheel = static_cast<b2WheelJoint*>(j);
            b2WheelJointDef def;
            // The first loop has put every body of the source in the map, so these lookups always
            // find a copy.
            def.bodyA = copies[j->GetBodyA()];
            def.bodyB = copies[j->GetBodyB()];
            def.localAnchorA = wheel->GetLocalAnchorA();
            def.localAnchorB = wheel->GetLocalAnchorB();
            def.localAxisA = wheel->GetLocalAxisA();
            def.enableMotor = wheel->IsMotorEnabled();
            def.motorSpeed = wheel->GetMotorSpeed();
            def.maxMotorTorque = wheel->GetMaxMotorTorque();
            def.stiffness = wheel->GetStiffness();
            def.damping = wheel->GetDamping();
            def.collideConnected = j->GetCollideConnected();
            world->CreateJoint(&def);
        } else if (j->GetType() == e_weldJoint) {
            auto* weld = static_cast<b2WeldJoint*>(j);
            b2WeldJointDef def;
            def.bodyA = copies[j->GetBodyA()];
            def.bodyB = copies[j->GetBodyB()];
            def.localAnchorA = weld->GetLocalAnchorA();
            def.localAnchorB = weld->GetLocalAnchorB();
            // Taken from the joint, not from the bodies' present angles, so a weld that is bent at
            // this moment still pulls back in the copy.
            def.referenceAngle = weld->GetReferenceAngle();
            def.stiffness = weld->GetStiffness();
            def.damping = weld->GetDamping();
            def.collideConnected = j->GetCollideConnected();
            world->CreateJoint(&def);
        }
    }
    return world;
}
