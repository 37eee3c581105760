#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Director.h"
#include "game/CarUpgrades.h"
#include "game/ContactListener.h"
#include "game/CrashShow.h"
#include "game/GameScene.h"
#include "game/MapLayer.h"
#include "game/PhysicsClock.h"
#include "state/AnimationUtil.h"
#include "state/AudioUtil.h"
#include "state/DataUtil.h"
#include "state/DesignTables.h"
#include "state/HapticsUtil.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

constexpr int kVelocityIterations = 3;
constexpr int kPositionIterations = 2;
constexpr float kDegreesPerRadian = 57.29578f;
// The car body's x (m) minus this is the distance; the terrain offset trails the body by kOffsetLag.
constexpr int kDistanceStart = 8;
constexpr float kOffsetLag = 6.0f;
constexpr float kPickUpTime = 0.5f;
// Made with the program: names this long do not fit a string without the heap, and a frame allocates
// nothing.
const std::string kPickFuelSound = "sound/pick_fuel.mp3";
const std::string kCoinSound = "sound/coin.mp3";
const std::string kWarningSound = "sound/warning.mp3";

rr::Sprite* spriteOf(b2Body* body) {
    return reinterpret_cast<rr::Sprite*>(body->GetUserData().pointer);
}

// A slot whose animation is not running (the slot alone holds it, or it is still to be made); null when
// every one is busy.
template <class Slot, size_t N> Slot* freeSlot(Slot (&slots)[N]) {
    for (Slot& slot : slots) {
        if (!slot.action || slot.action->getReferenceCount() == 1) {
            return &slot;
        }
    }
    return nullptr;
}

// A canister rises and fades in, then `end` runs.
rr::RefPtr<rr::Action> canisterPickUp(std::function<void()> end) {
    return rr::Sequence::create({rr::Spawn::create({rr::MoveBy::create(kPickUpTime, rr::Vec2(50, 100)),
                                                    rr::FadeIn::create(kPickUpTime)}),
                                 rr::CallFunc::create(std::move(end))});
}

// A coin sparkles, then `end` credits it; without a cached animation, after the same time.
rr::RefPtr<rr::Action> coinPickUp(std::function<void()> end) {
    rr::RefPtr<rr::Action> sparkle = AnimationUtil::getAnimationInstance()->createAnimate(AnimationCoin);
    if (!sparkle) {
        sparkle = rr::DelayTime::create(kPickUpTime);
    }
    return rr::Sequence::create({sparkle, rr::CallFunc::create(std::move(end))});
}

int mapEndDistance() {
    return Course::endDistanceMetres(DataUtil::iCurrentMapId);
}

} // namespace

// One frame of a run: the stages in frame order, each with why it stands where it does.
void GameScene::update(float dt) {
    // First, before the pause test: a pause or resume since the last tick belongs before this one.
    recordTickStart();
    // The argument is the frame interval rounded to float; the clock takes the game clock's own double,
    // so steps stay on the grid of the timers at any frame rate.
    const double frame = rr::Director::getInstance()->getFrameInterval();
    const double step = static_cast<float>(frame) == dt ? frame : dt;
    // The run timers count game time, paused or not (a held pedal's ramp goes on under the pause menu).
    m_drive.timers().beginFrame(step);
    if (DataUtil::bIsPaused) {
        m_drive.timers().endFrame();
        return;
    }
    stepPhysics(step); // first: every later stage reads the bodies where this frame leaves them
    checkCrash();      // on this frame's contacts, before the distance can end the run as a finished map
    updateDistance();  // from the car body just stepped
    updateHud();       // the best as this frame's distance makes it, the target before checkTask moves it
    raiseBests();      // stores the best the HUD has just shown
    checkMapEnd();     // after checkCrash: a crash in the same frame ends the run first
    checkTask();       // after the HUD, whose target text reads the task index before it advances
    pickUpGas();       // last: against the car's box where syncSprites left it
    pickUpCoins();     // after the gas: the order their sounds have always played in
    updateEffects(dt); // reads what the frame left; changes nothing of it
    recordTickEnd();   // after every stage: its digests and poses see the frame's outcome
    m_drive.timers().endFrame(); // the ticks due after the last step: where a 60 Hz frame has always run them
    // Last, and it only reads: the engine's pitch and loudness follow the frame's motor and pedal.
    m_engineSound.update({m_drive.motorSpeed(),
                          CarUpgrades::fullRampSpeed(m_iEngineLevel, m_iTankLevel, m_iSuspensionLevel),
                          m_drive.motorSpeed() != 0},
                         dt);
}

void GameScene::raiseBests() {
    if (DataUtil::iCurrentDistance > DataUtil::iCurrentMapBest) {
        DataUtil::iCurrentMapBest = DataUtil::iCurrentDistance;
    }
    if (DataUtil::iCurrentDistance > DataUtil::iCurrentCarBest) {
        DataUtil::iCurrentCarBest = DataUtil::iCurrentDistance;
    }
}

void GameScene::checkMapEnd() {
    if (DataUtil::iCurrentDistance > mapEndDistance() && !m_bRunOver) {
        m_bRunOver = true;
        gameOver(3);
    }
}

// The frame's physics steps, each run timer's tick before the first step that falls after it is due: a
// ramp tick changes the motors, and a fuel tick the fuel, on the same step at any frame rate.
void GameScene::stepPhysics(double dt) {
    if (!m_pWorld || !m_pCarBody) {
        return;
    }
    const PhysicsClock::FrameSteps steps = PhysicsClock::takeFrameSteps(dt);
    const bool wasOver = m_bRunOver;
    for (int index = 1; index <= steps.count; ++index) {
        m_drive.timers().fireBefore(steps.timeOfStep(index));
        // A fuel tick can end the run: it ends on the step the tick came after.
        if (m_bRunOver && !wasOver) {
            break;
        }
        stepWorld();
    }
}

void GameScene::stepWorld() {
    m_pWorld->Step(PhysicsClock::kStep, kVelocityIterations, kPositionIterations);
    m_pWorld->ClearForces();
    ++m_iPhysicsSteps;
    syncSprites();
    if (m_pMapLayer) {
        const b2Vec2 car = m_pCarBody->GetPosition();
        m_pMapLayer->setOffsetX({car.x - kOffsetLag, car.y});
    }
    recordStep();
}

void GameScene::onVisibleAreaChanged() {
    BaseScene::onVisibleAreaChanged();
    // The terrain is placed after every step; while paused there is none, so place it now.
    if (m_pMapLayer && m_pCarBody) {
        const b2Vec2 car = m_pCarBody->GetPosition();
        m_pMapLayer->setOffsetX({car.x - kOffsetLag, car.y});
    }
}

void GameScene::syncSprites() {
    for (b2Body* body = m_pWorld->GetBodyList(); body; body = body->GetNext()) {
        if (rr::Sprite* sprite = spriteOf(body)) {
            const b2Vec2 position = body->GetPosition();
            sprite->setPosition(position.x * kPixelsPerMetre, position.y * kPixelsPerMetre);
            sprite->setRotation(-body->GetAngle() * kDegreesPerRadian);
        }
    }
}

void GameScene::checkCrash() {
    if (!m_pContactListener) {
        return;
    }
    // gameOver runs no physics, so the list does not change while it is walked.
    for (const Box2dContact& contact : m_pContactListener->m_vecContacts) {
        b2Body* a = contact.fixtureA->GetBody();
        b2Body* b = contact.fixtureB->GetBody();
        rr::Sprite* spriteA = spriteOf(a);
        rr::Sprite* spriteB = spriteOf(b);
        if ((spriteA != nullptr) == (spriteB != nullptr)) {
            continue;
        }
        rr::Sprite* sprite = spriteA ? spriteA : spriteB;
        const b2Body* other = spriteA ? b : a;
        if (sprite->getTag() == kTagDriverHead && other->GetMass() == 0.0f && !m_bRunOver) {
            m_bRunOver = true;
            AudioUtil::playSound("sound/crack.mp3", false);
            if (m_pCrashShow && m_pMenuPanel) {
                m_pCrashShow->play(m_pMapLayer, sprite->getPosition(),
                                   {m_pMenuPanel->getChildByName("Button_Gas"),
                                    m_pMenuPanel->getChildByName("Button_Brake")});
            }
            HapticsUtil::rumbleForCrash();
            gameOver(2);
        }
    }
}

void GameScene::updateDistance() {
    const float x = m_pCarBody ? m_pCarBody->GetPosition().x : 0.0f;
    // Truncation toward zero, kept defined for a body flung out of range.
    const int metres = x > -1e9f && x < 1e9f ? static_cast<int>(x) : 0;
    DataUtil::iCurrentDistance = metres - kDistanceStart < 0 ? 0 : metres - kDistanceStart;
}

// Every HUD text of the frame, each rewritten only when what it shows changed. The fuel gauge follows
// the fuel clock (consumFuel) and the task line its task (showTaskTips), so they are written there.
void GameScene::updateHud() {
    if (m_pCoinText && DataUtil::iCurrentCoins != m_iShownCoins) {
        m_iShownCoins = DataUtil::iCurrentCoins;
        m_pCoinText->setString(std::to_string(m_iShownCoins));
    }
    // The best shown is the one this frame's distance makes it, so that the two texts never disagree
    // (raiseBests stores it after the HUD).
    const int best = std::max(DataUtil::iCurrentMapBest, DataUtil::iCurrentDistance);
    if (m_pBestText && best != m_iShownBest) {
        m_iShownBest = best;
        m_pBestText->setString(m_strBestLabel + std::to_string(m_iShownBest) + m_strMetre);
    }
    // The distance with the next task's target while there is one; the target is read before this
    // frame's task check may advance it.
    const int target = Course::kTaskStepMetres * m_iTaskIndex;
    const bool taskOpen = Course::shownTargetLimitMetres(DataUtil::iCurrentMapId) >= target;
    if (m_pDistanceText &&
        (DataUtil::iCurrentDistance != m_iShownDistance || (taskOpen ? target : 0) != m_iShownTarget)) {
        m_iShownDistance = DataUtil::iCurrentDistance;
        m_iShownTarget = taskOpen ? target : 0;
        std::string text = std::to_string(m_iShownDistance);
        text += m_strMetre;
        if (taskOpen) {
            text += '/';
            text += std::to_string(target);
            text += m_strMetre;
        }
        m_pDistanceText->setString(text);
    }
}

rr::RefPtr<rr::Action> GameScene::gasSlotAction(PickUpSlot* slot) {
    return canisterPickUp([this, slot] {
        m_drive.refill();
        slot->sprite->removeFromParent();
    });
}

rr::RefPtr<rr::Action> GameScene::coinSlotAction(PickUpSlot* slot) {
    return coinPickUp([slot] {
        DataUtil::iCurrentCoins += slot->value;
        slot->sprite->removeFromParent();
    });
}

void GameScene::preparePickUps() {
    // Without the coin animation cached yet the slots wait for their first pick-up, which may find it.
    if (AnimationUtil::getAnimationInstance()->getAnimation(AnimationCoin)) {
        for (PickUpSlot& slot : m_coinPickUps) {
            slot.action = coinSlotAction(&slot);
        }
    }
    for (PickUpSlot& slot : m_gasPickUps) {
        slot.action = gasSlotAction(&slot);
    }
    // Every slot busy with the task and fuel blinks and the scene's own actions besides.
    constexpr size_t kActionsAtOnce = 64;
    rr::Director::getInstance()->getActionManager()->reserve(kActionsAtOnce);
}

void GameScene::pickUpGas() {
    if (!m_pMapLayer || !m_pCarSprite) {
        return;
    }
    const rr::Rect car = m_pCarSprite->getBoundingBox();
    MapLayer::SpriteList& cans = m_pMapLayer->getGasArray();
    // Only those near the car, from the right: the order canisters have always been taken in.
    const auto [first, last] = m_pMapLayer->pickUpsNear(cans, car.getMinX(), car.getMaxX());
    for (size_t i = last; i-- > first;) {
        rr::Sprite* can = cans[i].get();
        if (!(m_drive.fuel() > 0.0f) || !can->getBoundingBox().intersectsRect(car)) {
            continue;
        }
        // A slot's action ends the pick-up of whichever canister the slot names; with every slot busy a
        // one-off action names its own.
        PickUpSlot* slot = freeSlot(m_gasPickUps);
        rr::RefPtr<rr::Action> action;
        if (slot) {
            if (!slot->action) {
                slot->action = gasSlotAction(slot);
            }
            slot->sprite = can;
            action = slot->action;
        } else {
            action = canisterPickUp([this, can] {
                m_drive.refill();
                can->removeFromParent();
            });
        }
        can->runAction(action);
        AudioUtil::playSound(kPickFuelSound, false);
        cans.erase(cans.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void GameScene::pickUpCoins() {
    if (!m_pMapLayer || !m_pCarSprite) {
        return;
    }
    const rr::Rect car = m_pCarSprite->getBoundingBox();
    MapLayer::SpriteList* lists[kCoinKindCount] = {
        &m_pMapLayer->getCoin1Array(), &m_pMapLayer->getCoin2Array(), &m_pMapLayer->getCoin3Array(),
        &m_pMapLayer->getCoin4Array()};
    for (int kind = 1; kind <= kCoinKindCount; ++kind) {
        MapLayer::SpriteList& coins = *lists[kind - 1];
        // Only those near the car, from the left: a group is placed right to left, so this is the order
        // its coins have always been taken in.
        auto [i, last] = m_pMapLayer->pickUpsNear(coins, car.getMinX(), car.getMaxX());
        while (i < last) {
            rr::Sprite* coin = coins[i].get();
            if (!coin->getBoundingBox().intersectsRect(car)) {
                ++i;
                continue;
            }
            const int value = arrCoin[kind - 1];
            // As with canisters, a slot's action credits the coin the slot names.
            PickUpSlot* slot = freeSlot(m_coinPickUps);
            rr::RefPtr<rr::Action> action;
            if (slot) {
                if (!slot->action) {
                    slot->action = coinSlotAction(slot);
                }
                slot->sprite = coin;
                slot->value = value;
                action = slot->action;
            } else {
                action = coinPickUp([coin, value] {
                    DataUtil::iCurrentCoins += value;
                    coin->removeFromParent();
                });
            }
            coin->runAction(action);
            coin->setScale(2.0f);
            sparkleCoin(coin->getPosition(), kind);
            AudioUtil::playSound(kCoinSound, false);
            coins.erase(coins.begin() + static_cast<std::ptrdiff_t>(i));
            --last;
        }
    }
}

void GameScene::consumFuel(float) {
    if (DataUtil::bIsPaused) {
        return;
    }
    DataUtil::bIsInGame = true;
    switch (m_drive.burnFuel(m_bRunOver)) {
    case CarDrive::FuelLevel::Empty:
        m_bRunOver = true;
        gameOver(1);
        break;
    case CarDrive::FuelLevel::Enough:
        if (m_pFuelWarning) {
            m_pFuelWarning->setVisible(false);
        }
        break;
    case CarDrive::FuelLevel::NewlyLow:
        AudioUtil::playSound(kWarningSound, false);
        if (m_pFuelWarning) {
            m_pFuelWarning->setVisible(true);
            // The kept blink unless it still runs; then a new one, as every warning made before.
            m_pFuelWarning->runAction(m_pFuelWarningBlink && m_pFuelWarningBlink->getReferenceCount() == 1
                                          ? m_pFuelWarningBlink
                                          : createFuelWarningBlink());
        }
        break;
    case CarDrive::FuelLevel::StillLow:
        break;
    }
    if (m_pFuelBar) {
        m_pFuelBar->setPercent(m_drive.fuel());
    }
}

void GameScene::playEnginSound(float) {
    if (!DataUtil::bIsPaused) {
        m_engineSound.keepAlive();
    }
}
