/*
 * Turns a frequency and damping ratio into joint stiffness and damping. The joint functions sum
 * the inverse masses and inertias that take part, invert the sum and pass it to fromEffectiveMass.
 * Nothing is stored, so a result fits the masses and pose at the call.
 */
#include "game/JointSprings.h"

namespace JointSprings {

namespace {

// Inverse mass and inverse centroidal inertia, zero for a static body or a fixed rotation.
float inverseOf(float value) {
    // Also inverts the sums: when neither body can move the sum is zero, and so is the spring,
    // without a division by zero.
    return value > 0.0f ? 1.0f / value : 0.0f;
}

} // namespace

float centroidalInertia(const b2Body* body) {
    const b2Vec2 c = body->GetLocalCenter();
    return body->GetInertia() - body->GetMass() * b2Dot(c, c);
}

SpringCoefficients fromEffectiveMass(float mass, float frequencyHz, float dampingRatio) {
    // Mass 2, 1 Hz and ratio 0.5 give omega 6.28, stiffness about 79 and damping about 12.6.
    const float omega = 2.0f * b2_pi * frequencyHz;
    return {mass * omega * omega, 2.0f * mass * dampingRatio * omega};
}

SpringCoefficients wheelJoint(const b2Body* bodyA, const b2Body* bodyB, const b2Vec2& anchor,
                              const b2Vec2& axis, float frequencyHz, float dampingRatio) {
    b2Vec2 ax = axis;
    ax.Normalize();
    const float sAx = b2Cross(anchor - bodyA->GetWorldCenter(), ax);
    const float sBx = b2Cross(anchor - bodyB->GetWorldCenter(), ax);
    const float invMass = inverseOf(bodyA->GetMass()) + inverseOf(bodyB->GetMass()) +
                          inverseOf(centroidalInertia(bodyA)) * sAx * sAx +
                          inverseOf(centroidalInertia(bodyB)) * sBx * sBx;
    return fromEffectiveMass(inverseOf(invMass), frequencyHz, dampingRatio);
}

SpringCoefficients weldJoint(const b2Body* bodyA, const b2Body* bodyB, float frequencyHz,
                             float dampingRatio) {
    const float invInertia = inverseOf(centroidalInertia(bodyA)) + inverseOf(centroidalInertia(bodyB));
    return fromEffectiveMass(inverseOf(invInertia), frequencyHz, dampingRatio);
}

} // namespace JointSprings
