#pragma once

#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <vector>

namespace rr {

// A particle effect: short-lived copies of one sprite frame that move, grow, turn and fade. Every live
// particle is a quad of the same texture submitted one after another, so a system costs one draw call
// (none while it is empty, and none more when its frame shares a sheet with what is drawn next to it).
// The particles live in a pool of fixed capacity made at creation: emitting and updating never
// allocate, and an emission beyond the capacity reuses the oldest particle. Particles advance in
// update(), on the game clock, and their random spread comes from a generator of the system's own, so
// effects never draw on the game's seeded source and a headless run stays the same with them.
// Positions are in the system's own coordinates: a system added to the scrolling world leaves its
// particles where they were emitted.
class ParticleSystem : public Node {
public:
    // What a burst gives each new particle; the spreads are the largest random deviation either way.
    struct Emission {
        Vec2 position;
        Vec2 positionSpread;
        Vec2 velocity; // units per second
        Vec2 velocitySpread;
        Vec2 acceleration; // units per second squared (gravity, buoyancy)
        float life = 1;    // seconds
        float lifeSpread = 0;
        float startSize = 16, endSize = 16; // units across
        float sizeSpread = 0;               // fraction of the size, either way
        float spin = 0;                     // degrees per second, either way
        Color4B startColor{255, 255, 255, 255};
        Color4B endColor{255, 255, 255, 0};
    };

    // Null without a frame or with a capacity below 1.
    static RefPtr<ParticleSystem> create(SpriteFrame* frame, int capacity,
                                         BlendMode blend = BlendMode::Alpha);

    void emit(const Emission& emission, int count = 1);
    // A fractional rate: accumulates `perSecond * dt` and emits the whole particles it has gathered.
    void emitOverTime(const Emission& emission, float perSecond, float dt, float& carry);
    void clear();
    int liveCount() const { return m_live; }
    int capacity() const { return static_cast<int>(m_particles.size()); }
    // Reseeds the system's own generator (effects look the same in every run regardless).
    void seed(uint64_t value);

    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    ParticleSystem() = default;

private:
    struct Particle {
        Vec2 position, velocity, acceleration;
        float age, life;
        float startSize, endSize;
        float angle, spin;
        Color4B startColor, endColor;
    };
    // Uniform in [-1, 1].
    float spread();

    RefPtr<SpriteFrame> m_frame;
    BlendMode m_blend = BlendMode::Alpha;
    std::vector<Particle> m_particles; // live ones first, [0, m_live)
    int m_live = 0;
    int m_nextReused = 0;
    uint64_t m_random = 0x2545F4914F6CDD1Dull;
};

} // namespace rr
