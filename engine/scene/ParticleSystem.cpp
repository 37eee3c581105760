#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace rr {
namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;
// The longest frame emitOverTime takes, seconds.
constexpr float kMaxEmitFrame = 1.0f;

// With from 255, to 0 and t 0.25 the sum is 191.25, which rounds to 191. Needs t within 0 to 1, or
// the cast could leave the byte range.
unsigned char mixChannel(unsigned char from, unsigned char to, float t) {
    return static_cast<unsigned char>(std::lround(from + (to - from) * t));
}

} // namespace

RefPtr<ParticleSystem> ParticleSystem::create(SpriteFrame* frame, int capacity, BlendMode blend) {
    if (!frame || capacity < 1) {
        return nullptr;
    }
    RefPtr<ParticleSystem> system(new ParticleSystem);
    if (!system->init()) {
        return nullptr;
    }
    system->m_frame = frame;
    system->m_blend = blend;
    system->m_particles.resize(static_cast<size_t>(capacity));
    return system;
}

void ParticleSystem::seed(uint64_t value) {
    // A zero state would stay zero through every shift and xor, making spread() return -1 each
    // time, so zero is replaced by the default.
    m_random = value ? value : 0x2545F4914F6CDD1Dull;
}

float ParticleSystem::spread() {
    // xorshift64*, the same on every platform.
    m_random ^= m_random >> 12;
    m_random ^= m_random << 25;
    m_random ^= m_random >> 27;
    // The top 24 bits fit a float exactly: 0 maps to -1, 8388608 to 0, and the largest value,
    // 16777215, lands just below 1.
    uint32_t bits = static_cast<uint32_t>((m_random * 0x2545F4914F6CDD1Dull) >> 40); // 24 bits
    return float(bits) / float(1u << 23) - 1.0f;
}

void ParticleSystem::emit(const Emission& e, int count) {
    if (count > 0) {
        FrameDirty::mark();
    }
    for (int i = 0; i < count; ++i) {
        Particle* p;
        if (m_live < capacity()) {
            p = &m_particles[static_cast<size_t>(m_live++)];
        } else {
            // Full: the oldest slots are reused in turn.
            p = &m_particles[static_cast<size_t>(m_nextReused)];
            m_nextReused = (m_nextReused + 1) % capacity();
        }
        // One factor serves both sizes, so their ratio is kept: a sizeSpread of 0.25 takes 16 to
        // between 12 and 20.
        float size = 1 + e.sizeSpread * spread();
        p->position = {e.position.x + e.positionSpread.x * spread(),
                       e.position.y + e.positionSpread.y * spread()};
        p->velocity = {e.velocity.x + e.velocitySpread.x * spread(),
                       e.velocity.y + e.velocitySpread.y * spread()};
        p->acceleration = e.acceleration;
        p->age = 0;
        // The floor keeps the division by life in draw() valid when the spread would give zero or
        // less.
        p->life = std::max(0.01f, e.life + e.lifeSpread * spread());
        p->startSize = e.startSize * size;
        p->endSize = e.endSize * size;
        p->angle = 180 * spread();
        p->spin = e.spin * spread();
        p->startColor = e.startColor;
        p->endColor = e.endColor;
    }
}

void ParticleSystem::emitOverTime(const Emission& emission, float perSecond, float dt, float& carry) {
    // A frame of no sane length (not finite, negative, or a second and more) emits nothing and drops the
    // carry, so the cast below stays defined and one frame cannot ask for millions of particles.
    if (!(dt >= 0.0f && dt < kMaxEmitFrame) || !std::isfinite(perSecond) || !std::isfinite(carry)) {
        carry = 0.0f;
        return;
    }
    carry += std::max(0.0f, perSecond) * dt;
    // More than the pool holds would only overwrite itself.
    carry = std::min(carry, float(capacity()));
    int whole = static_cast<int>(carry);
    if (whole > 0) {
        carry -= float(whole);
        emit(emission, whole);
    }
}

void ParticleSystem::clear() {
    m_live = 0;
    m_nextReused = 0;
}

void ParticleSystem::update(float dt) {
    // Live particles move or die this frame: either way the picture changes.
    if (m_live > 0) {
        FrameDirty::mark();
    }
    for (int i = 0; i < m_live;) {
        Particle& p = m_particles[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= p.life) {
            // The last live particle takes the slot: the live ones stay packed at the front.
            p = m_particles[static_cast<size_t>(--m_live)];
            // The slot now holds a particle not yet advanced this frame, so i stays put.
            continue;
        }
        p.velocity.x += p.acceleration.x * dt;
        p.velocity.y += p.acceleration.y * dt;
        p.position.x += p.velocity.x * dt;
        p.position.y += p.velocity.y * dt;
        p.angle += p.spin * dt;
        ++i;
    }
    m_nextReused = std::min(m_nextReused, std::max(0, m_live - 1));
}

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& transform, uint32_t) {
    Texture* texture = m_frame->getTexture();
    if (!renderer || !texture || m_live == 0 || texture->getPixelsWide() == 0 ||
        texture->getPixelsHigh() == 0) {
        return;
    }
    const Rect& r = m_frame->getRect();
    const float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
    const float u0 = r.getMinX() / tw, u1 = r.getMaxX() / tw, vTop = r.getMinY() / th,
                vBottom = r.getMaxY() / th;
    // Size is measured across the width: a 32 by 64 frame at size 16 is drawn 16 wide and 32 high.
    const float aspect = r.size.width > 0 ? r.size.height / r.size.width : 1;
    const float z = getGlobalZOrder();
    for (int i = 0; i < m_live; ++i) {
        const Particle& p = m_particles[static_cast<size_t>(i)];
        float t = p.age / p.life;
        float half = (p.startSize + (p.endSize - p.startSize) * t) * 0.5f;
        float c = std::cos(p.angle * kDegrees), s = std::sin(p.angle * kDegrees);
        // The corner offsets of a square of side 2 x half turned by the angle (the frame's aspect kept).
        Vec2 ax{c * half, s * half}, ay{-s * half * aspect, c * half * aspect};
        auto corner = [&](float kx, float ky, float u, float v) {
            Vec2 world =
                transform.apply({p.position.x + kx * ax.x + ky * ay.x, p.position.y + kx * ax.y + ky * ay.y});
            return QuadVertex{world.x, world.y, u, v};
        };
        Quad quad;
        quad.corners[0] = corner(-1, -1, u0, vBottom);
        quad.corners[1] = corner(1, -1, u1, vBottom);
        quad.corners[2] = corner(-1, 1, u0, vTop);
        quad.corners[3] = corner(1, 1, u1, vTop);
        // Alpha is also scaled by the node's opacity, in integers: 200 at opacity 128 gives 25600
        // / 255, so 100.
        quad.color = {mixChannel(p.startColor.r, p.endColor.r, t),
                      mixChannel(p.startColor.g, p.endColor.g, t),
                      mixChannel(p.startColor.b, p.endColor.b, t),
                      static_cast<unsigned char>(mixChannel(p.startColor.a, p.endColor.a, t) *
                                                 m_displayedOpacity / 255)};
        renderer->submitQuad(texture, quad, z, m_blend);
    }
}

} // namespace rr
