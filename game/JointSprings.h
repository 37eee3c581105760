#pragma once

#include <box2d/box2d.h>

// Box2D 2.4 joints take a stiffness and a damping where earlier versions took a frequency and a damping
// ratio. These give the stiffness and damping that make a joint behave as the frequency and ratio did,
// from the effective mass the earlier solver used for that joint. Call them once all fixtures of both
// bodies exist, with the bodies still in their creation pose.
struct SpringCoefficients {
    float stiffness = 0;
    float damping = 0;
};

namespace JointSprings {

// Rotational inertia about the centre of mass (b2Body::GetInertia is about the body origin).
float centroidalInertia(const b2Body* body);

// Wheel joint: effective mass 1 / (1/mA + 1/mB + sAx^2/IA + sBx^2/IB) along the axis, with
// sAx = (anchor - centre of A) x axis and sBx = (anchor - centre of B) x axis.
SpringCoefficients wheelJoint(const b2Body* bodyA, const b2Body* bodyB, const b2Vec2& anchor,
                              const b2Vec2& axis, float frequencyHz, float dampingRatio);

// Weld joint: angular effective mass 1 / (1/IA + 1/IB), inertias about the centres of mass.
SpringCoefficients weldJoint(const b2Body* bodyA, const b2Body* bodyB, float frequencyHz, float dampingRatio);

// k = m w^2 and c = 2 m zeta w with w = 2 pi f.
SpringCoefficients fromEffectiveMass(float mass, float frequencyHz, float dampingRatio);

} // namespace JointSprings
