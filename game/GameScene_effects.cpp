// Effects of the driving scene: dust, exhaust, coin sparkles, the fuel gauge's pulse and the finish
// confetti. They only read the physics (positions, speeds, contacts) and draw from their own
// pseudo-random source, so a run plays out the same with them as without.
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/ParticleSystem.h"
#include "game/CrashShow.h"
#include "game/GameScene.h"
#include "game/MapLayer.h"
#include "state/DataUtil.h"
#include "state/DesignTables.h"
#include "state/PlayerSettings.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace {

// The dust's and sparkles' frames: in the car's atlas, so they go out in the car's draw call, but in a
// frame list of their own, so the car's list (which recordings digest) is the same without them.
constexpr const char* kCarEffectsSheet = "physics/car_effects.plist";
constexpr int kDustCapacity = 160;
// In front of the ghost (-5), behind the gates, the driver (-3, -2) and the car (-1).
constexpr int kEffectsZOrder = -4;
constexpr int kSparkleCapacity = 96;
constexpr int kConfettiCapacity = 200;
// Above this many metres per second of difference between the tyre's surface and the ground the dust
// is at its thickest.
constexpr float kFullSlip = 8.0f;
// The fuel gauge pulses red once per this many seconds while fuel is low.
constexpr float kPulsePeriod = 0.8f;

// The dust's colour per map: soil, sand, snow, forest mould, ash, moon dust.
const rr::Color4B kDustColours[kMapCount] = {{170, 130, 90, 170}, {236, 206, 140, 180}, {240, 246, 255, 200},
                                             {120, 96, 70, 170},  {110, 100, 100, 180}, {200, 200, 206, 170}};
// Each coin kind sparkles in its own metal: bronze, silver, gold, diamond.
const rr::Color4B kCoinColours[kCoinKindCount] = {
    {226, 150, 84, 255}, {222, 230, 244, 255}, {255, 214, 70, 255}, {120, 226, 255, 255}};
const rr::Color4B kConfettiColours[] = {
    {232, 72, 64, 255}, {255, 206, 58, 255}, {118, 196, 64, 255}, {98, 190, 245, 255}, {255, 158, 36, 255}};

rr::RefPtr<rr::ParticleSystem> makeSystem(const char* frameName, int capacity, uint64_t seed) {
    rr::SpriteFrame* frame = rr::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    rr::RefPtr<rr::ParticleSystem> system = rr::ParticleSystem::create(frame, capacity);
    if (system) {
        system->seed(seed);
        system->scheduleUpdate();
    }
    return system;
}

int mapIndex() {
    const int index = DataUtil::iCurrentMapId - 1;
    return index >= 0 && index < kMapCount ? index : 0;
}

} // namespace

void GameScene::setUpEffects() {
    if (!m_pMapLayer) {
        return;
    }
    rr::SpriteFrameCache* frames = rr::SpriteFrameCache::getInstance();
    if (!frames->isSheetLoaded(kCarEffectsSheet)) {
        frames->addSpriteFramesWithFile(kCarEffectsSheet);
    }
    // The wheels' dust, the exhaust and coin sparkles in the car's picture, behind the gates, the car and
    // its driver, so that they join the car's draw call and never cover the driver; the confetti with the
    // coins (same sheet, same z), in front.
    rr::RefPtr<rr::ParticleSystem> dust = makeSystem("car_puff.png", kDustCapacity, 0x5eed1);
    rr::RefPtr<rr::ParticleSystem> sparkles = makeSystem("car_spark.png", kSparkleCapacity, 0x5eed2);
    rr::RefPtr<rr::ParticleSystem> confetti = makeSystem("fx_confetti.png", kConfettiCapacity, 0x5eed3);
    for (rr::ParticleSystem* behindTheCar : {dust.get(), sparkles.get()}) {
        if (behindTheCar) {
            m_pMapLayer->addChild(behindTheCar, kEffectsZOrder);
        }
    }
    if (confetti) {
        m_pMapLayer->addChild(confetti, 0);
    }
    if (rr::RefPtr<CrashShow> crash = CrashShow::create()) {
        m_pMapLayer->addChild(crash, 0);
        m_pCrashShow = crash.get();
    }
    m_pDust = dust.get();
    m_pSparkles = sparkles.get();
    m_pConfetti = confetti.get();
    m_pFuelFrame = m_pMenuPanel ? m_pMenuPanel->getChildByName("Image_FuelFrame") : nullptr;
}

void GameScene::updateEffects(float dt) {
    m_fEffectTime += dt;
    if (m_pFuelFrame) {
        // White while there is fuel enough; at low fuel a red pulse, fading in and out.
        float redness = 0;
        if (m_pRun->drive().isFuelLow() && !m_pRun->isOver()) {
            float phase = std::fmod(m_fEffectTime, kPulsePeriod) / kPulsePeriod;
            redness = PlayerSettings::reducedMotion() ? 1.0f : 0.5f - 0.5f * std::cos(phase * 6.2831853f);
        }
        const auto fade = static_cast<unsigned char>(255 - 200 * redness);
        m_pFuelFrame->setColor({255, fade, fade});
    }
    if (!m_pDust || !m_pCarBody || m_pRun->isOver()) {
        return;
    }
    b2WheelJoint* joints[2] = {m_pRearWheelJoint, m_pFrontWheelJoint};
    for (int w = 0; w < 2; ++w) {
        b2Body* wheel = joints[w] ? joints[w]->GetBodyB() : nullptr;
        if (!wheel || !wheel->GetFixtureList()) {
            continue;
        }
        const float radius = wheel->GetFixtureList()->GetShape()->m_radius;
        for (b2ContactEdge* edge = wheel->GetContactList(); edge; edge = edge->next) {
            if (!edge->contact->IsTouching() || edge->other->GetType() != b2_staticBody) {
                continue;
            }
            // Slip: how much faster the tyre's surface turns than the wheel moves over the ground.
            const float rolling = -wheel->GetAngularVelocity() * radius;
            const float moving = wheel->GetLinearVelocity().Length();
            const float slip =
                std::min(std::fabs(rolling) - moving > 0 ? std::fabs(rolling) - moving : 0.0f, kFullSlip) /
                kFullSlip;
            const float speed = std::min(moving / 10.0f, 1.0f);
            rr::ParticleSystem::Emission e;
            const b2Vec2 at = wheel->GetPosition();
            const float direction = rolling >= 0 ? -1.0f : 1.0f; // thrown back against the drive
            e.position = {at.x * kPixelsPerMetre, (at.y - radius) * kPixelsPerMetre + 4};
            e.positionSpread = {8, 3};
            e.velocity = {direction * (40 + 160 * slip), 30 + 50 * slip};
            e.velocitySpread = {30, 20};
            e.acceleration = {0, 20};
            e.life = 0.55f + 0.4f * slip;
            e.lifeSpread = 0.15f;
            e.startSize = 12 + 10 * slip;
            e.endSize = 34 + 34 * slip;
            e.sizeSpread = 0.25f;
            e.spin = 90;
            e.startColor = kDustColours[mapIndex()];
            e.endColor = e.startColor;
            e.endColor.a = 0;
            m_pDust->emitOverTime(e, 4 * speed + 70 * slip, dt, m_fDustCarry[w]);
            break;
        }
    }
    // Exhaust puffs while the gas drives the wheels: from the tail pipe at the car's rear.
    if (m_pRun->drive().motorSpeed() < -1.0f) {
        const float angle = m_pCarBody->GetAngle();
        const b2Vec2 at = m_pCarBody->GetPosition();
        const rr::Vec2 pipe{-1.1f, 0.55f}; // metres from the body's origin, turned with the body
        rr::ParticleSystem::Emission e;
        e.position = {(at.x + pipe.x * std::cos(angle) - pipe.y * std::sin(angle)) * kPixelsPerMetre,
                      (at.y + pipe.x * std::sin(angle) + pipe.y * std::cos(angle)) * kPixelsPerMetre};
        e.positionSpread = {3, 3};
        e.velocity = {-35 * std::cos(angle), -35 * std::sin(angle) + 20};
        e.velocitySpread = {12, 12};
        e.acceleration = {0, 30};
        e.life = 0.9f;
        e.lifeSpread = 0.2f;
        e.startSize = 16;
        e.endSize = 46;
        e.sizeSpread = 0.25f;
        e.spin = 90;
        e.startColor = {110, 114, 124, 190};
        e.endColor = {210, 212, 220, 0};
        // A few big soft puffs, spaced out, rather than a stream of small dots.
        m_pDust->emitOverTime(e, 4 + 0.2f * std::min(-m_pRun->drive().motorSpeed(), 30.0f), dt,
                              m_fExhaustCarry);
    }
}

void GameScene::sparkleCoin(const rr::Vec2& at, int kind) {
    if (!m_pSparkles || kind < 1 || kind > kCoinKindCount) {
        return;
    }
    rr::ParticleSystem::Emission e;
    e.position = at;
    e.positionSpread = {10, 10};
    e.velocitySpread = {140, 140};
    e.velocity = {0, 40};
    e.acceleration = {0, -120};
    e.life = 0.6f;
    e.lifeSpread = 0.2f;
    e.startSize = 22;
    e.endSize = 6;
    e.sizeSpread = 0.3f;
    e.spin = 360;
    e.startColor = kCoinColours[kind - 1];
    e.endColor = e.startColor;
    e.endColor.a = 0;
    m_pSparkles->emit(e, kind == kCoinKindCount ? 24 : 12);
}

void GameScene::celebrateFinish() {
    if (!m_pConfetti || !m_pCarBody || PlayerSettings::reducedMotion()) {
        return;
    }
    const b2Vec2 car = m_pCarBody->GetPosition();
    rr::ParticleSystem::Emission e;
    e.position = {car.x * kPixelsPerMetre + 120, car.y * kPixelsPerMetre + 330};
    e.positionSpread = {420, 30};
    e.velocity = {0, 60};
    e.velocitySpread = {160, 120};
    e.acceleration = {0, -260};
    e.life = 2.6f;
    e.lifeSpread = 0.5f;
    e.startSize = 14;
    e.endSize = 12;
    e.sizeSpread = 0.3f;
    e.spin = 540;
    for (const rr::Color4B& colour : kConfettiColours) {
        e.startColor = colour;
        e.endColor = colour;
        e.endColor.a = 0;
        m_pConfetti->emit(e, kConfettiCapacity / 5);
    }
}
