/*
 * Plays the effects of a crash once: a burst of sparks and dust, a shake of the world and a fade
 * of the nodes covering the scene. create builds both particle systems up front, and play later
 * starts all the effects at once; the actions and the particle systems then run on without further
 * calls.
 */
#include "game/CrashShow.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/render/SpriteFrameCache.h"
#include "state/PlayerSettings.h"

#include <cmath>
#include <vector>

namespace {

// The shake: this many swings of the world, each shorter than the last, over about a third of a second.
constexpr int kShakeSwings = 8;
constexpr double kSwingSeconds = 0.04;
constexpr float kShakeUnits = 9.0f;
constexpr double kFadeSeconds = 0.25;

// Returns null when the system cannot be created, which makes initShow and so create fail.
rr::RefPtr<rr::ParticleSystem> makeBurst(const char* frameName, int capacity, uint64_t seed) {
    rr::SpriteFrame* frame = rr::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    rr::RefPtr<rr::ParticleSystem> system = rr::ParticleSystem::create(frame, capacity);
    if (system) {
        system->seed(seed);
        system->scheduleUpdate();
    }
    return system;
}

} // namespace

rr::RefPtr<CrashShow> CrashShow::create() {
    rr::RefPtr<CrashShow> show(new CrashShow);
    return show->initShow() ? show : nullptr;
}

bool CrashShow::initShow() {
    if (!rr::Node::init()) {
        return false;
    }
    // In the coins' sheet, so the burst joins the draw call of the coins and the HUD.
    rr::RefPtr<rr::ParticleSystem> dust = makeBurst("fx_puff.png", 24, 0xc4a5);
    rr::RefPtr<rr::ParticleSystem> sparks = makeBurst("fx_spark.png", 32, 0xc4a6);
    if (!dust || !sparks) {
        return false;
    }
    addChild(dust);
    addChild(sparks);
    // The local references end with this method, so these plain pointers rely on both systems
    // staying children of this node.
    m_pDust = dust.get();
    m_pSparks = sparks.get();
    return true;
}

void CrashShow::play(rr::Node* world, const rr::Vec2& impact, std::initializer_list<rr::Node*> covering) {
    if (m_bPlayed) {
        return;
    }
    // Set before anything starts, so later calls do nothing and a second shake cannot overlap the
    // first.
    m_bPlayed = true;
    burst(impact);
    // Reduced motion leaves out the shake alone; the burst and the fades still run.
    if (world && !PlayerSettings::reducedMotion()) {
        shake(world);
    }
    for (rr::Node* node : covering) {
        if (node) {
            node->runAction(rr::FadeTo::create(kFadeSeconds, 0));
        }
    }
}

void CrashShow::shake(rr::Node* world) {
    // Swings left and right, dying away; each swing undoes the last, so the world ends where it was.
    std::vector<rr::RefPtr<rr::Action>> swings;
    // Offset from the starting place after the swings so far. MoveBy takes a difference, so each
    // action moves by next - at.
    rr::Vec2 at{0, 0};
    for (int i = 0; i < kShakeSwings; ++i) {
        const float size = kShakeUnits * static_cast<float>(kShakeSwings - i) / kShakeSwings;
        // The sizes fall from 9 to 1.125. x changes sign at every swing and y at every second one:
        // (9, 4.5), (-7.875, 3.94), (6.75, -3.38) and so on.
        const rr::Vec2 next{i % 2 == 0 ? size : -size, i % 4 < 2 ? size * 0.5f : -size * 0.5f};
        swings.push_back(rr::MoveBy::create(kSwingSeconds, next - at));
        at = next;
    }
    // The ninth move cancels the offset left over, bringing the total to 0.36 s.
    swings.push_back(rr::MoveBy::create(kSwingSeconds, rr::Vec2{0, 0} - at));
    world->runAction(rr::Sequence::create(std::move(swings)));
}

void CrashShow::burst(const rr::Vec2& impact) {
    rr::ParticleSystem::Emission e;
    e.position = impact;
    e.positionSpread = {6, 6};
    e.velocity = {0, 60};
    e.velocitySpread = {260, 200};
    e.acceleration = {0, -300};
    e.life = 0.5f;
    e.lifeSpread = 0.15f;
    e.startSize = 26;
    e.endSize = 8;
    e.sizeSpread = 0.3f;
    e.spin = 360;
    e.startColor = {255, 236, 150, 255};
    e.endColor = {255, 180, 60, 0};
    // 28 sparks and 14 puffs stay within the capacities of 32 and 24 given in initShow.
    m_pSparks->emit(e, 28);
    // The same emission is reused for the dust: position and the spreads of position, life and
    // size carry over from the sparks. The puffs are slower, live longer and grow from 20 to 60,
    // where the sparks shrink.
    e.velocity = {0, 30};
    e.velocitySpread = {90, 50};
    e.acceleration = {0, 10};
    e.life = 0.9f;
    e.startSize = 20;
    e.endSize = 60;
    e.spin = 60;
    e.startColor = {230, 226, 218, 200};
    e.endColor = {230, 226, 218, 0};
    m_pDust->emit(e, 14);
}
