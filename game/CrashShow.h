#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystem.h"

#include <initializer_list>

// What a crash looks like in the 1.5 s the world stands still before the result: the world shakes
// briefly, sparks and dust burst from where the driver's head struck, and the pedals fade away so the
// upturned car stays in view. It only draws: nothing it does reaches the physics, the recording or the
// store.
class CrashShow : public rr::Node {
public:
    // Null when the burst's picture is missing. Add it to the world layer in front of the car.
    static rr::RefPtr<CrashShow> create();

    // Plays the show once: `world` is the node that shakes (it ends where it started), `impact` the
    // point in this node's parent where the head struck, `covering` the controls faded out.
    void play(rr::Node* world, const rr::Vec2& impact, std::initializer_list<rr::Node*> covering);
    bool hasPlayed() const { return m_bPlayed; }

protected:
    CrashShow() = default;
    bool initShow();

private:
    void shake(rr::Node* world);
    void burst(const rr::Vec2& impact);

    rr::ParticleSystem* m_pSparks = nullptr;
    rr::ParticleSystem* m_pDust = nullptr;
    bool m_bPlayed = false;
};
