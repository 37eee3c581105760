#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Director.h"
#include "game/CarUpgrades.h"
#include "game/CrashShow.h"
#include "game/GameScene.h"
#include "game/MapLayer.h"
#include "game/PhysicsClock.h"
#include "state/AnimationUtil.h"
#include "state/AudioUtil.h"
#include "state/DataUtil.h"
#include "state/DesignTables.h"
#include "state/HapticsUtil.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"
#include "state/TextFormat.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

constexpr float kDegreesPerRadian = 57.29578f;
// The terrain layer trails the car body by this (m), as the run's terrain window does.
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

} // namespace

// One frame of a run: the run steps by the frame's interval, then the screen follows what it did.
void GameScene::update(float dt) {
    if (!m_pRun) {
        return;
    }
    // The argument is the frame interval rounded to float; the run takes the game clock's own double,
    // so its steps stay on the grid of its timers at any frame rate.
    const double frame = rr::Director::getInstance()->getFrameInterval();
    const double step = static_cast<float>(frame) == dt ? frame : dt;
    const bool wasOver = m_pRun->isOver();
    // A pause or resume since the last tick belongs before this one.
    recordTickStart(step);
    const bool paused = DataUtil::bIsPaused;
    RunInput input; // the pedals reached the run as they were touched
    input.paused = paused;
    m_pRun->step(input, step);
    PhysicsClock::setAccumulator(m_pRun->accumulator());
    if (!wasOver && !paused) {
        syncSprites(); // before the notices: a crash's show starts from where the frame left the world
    }
    showNotices();
    DataUtil::iCurrentDistance = m_pRun->distance();
    DataUtil::iCurrentCoins = m_pRun->coins();
    DataUtil::iCurrentMapBest = m_pRun->mapBest();
    DataUtil::iCurrentCarBest = m_pRun->carBest();
    if (wasOver || paused) {
        return;
    }
    updateHud();
    updateEffects(dt); // reads what the frame left; changes nothing of it
    followGhost();
    // Last, and it only reads: the engine's pitch and loudness follow the frame's motor and pedal.
    const float motor = m_pRun->motorSpeed();
    m_engineSound.update(
        {motor, CarUpgrades::fullRampSpeed(m_levels.engine, m_levels.tank, m_levels.suspension), motor != 0},
        dt);
}

void GameScene::syncSprites() {
    for (b2Body* body = m_pRun->world()->GetBodyList(); body; body = body->GetNext()) {
        if (rr::Sprite* sprite = spriteOf(body)) {
            const b2Vec2 position = body->GetPosition();
            sprite->setPosition(position.x * kPixelsPerMetre, position.y * kPixelsPerMetre);
            sprite->setRotation(-body->GetAngle() * kDegreesPerRadian);
        }
    }
    if (m_pMapLayer) {
        const b2Vec2 car = m_pCarBody->GetPosition();
        m_pMapLayer->setOffsetX({car.x - kOffsetLag, car.y});
    }
}

void GameScene::onVisibleAreaChanged() {
    BaseScene::onVisibleAreaChanged();
    // The terrain is placed every frame; while paused there is none, so place it now.
    if (m_pMapLayer && m_pCarBody) {
        const b2Vec2 car = m_pCarBody->GetPosition();
        m_pMapLayer->setOffsetX({car.x - kOffsetLag, car.y});
    }
}

void GameScene::showNotices() {
    for (const RunNotice& notice : m_pRun->notices()) {
        showNotice(notice);
    }
    m_pRun->clearNotices();
}

void GameScene::showNotice(const RunNotice& notice) {
    using Kind = RunNotice::Kind;
    switch (notice.kind) {
    case Kind::PickUpPlaced:
        if (m_pMapLayer) {
            m_pMapLayer->showPickUpNotice(notice);
        }
        break;
    case Kind::PickUpTaken:
        showPickUpTaken(notice);
        break;
    case Kind::FuelTick:
        showFuelTick(notice.value);
        break;
    case Kind::TaskReached:
        showTaskReached(notice);
        break;
    case Kind::NextMapUnlocked:
        ReadFileUtil::setOneValueForKey(textWithNumber(kKeyMapFormat, notice.value), rr::Value(1), 0);
        break;
    case Kind::FirstPress:
        DataUtil::bIsGameStart = true;
        m_engineSound.start();
        break;
    case Kind::EngineSoundTick:
        m_engineSound.keepAlive();
        break;
    case Kind::Crash:
        showCrash(notice);
        break;
    case Kind::RunEnded:
        showRunEnded(notice.value);
        break;
    case Kind::HardLanding:
        HapticsUtil::rumbleForHardLanding();
        break;
    case Kind::CoinsCredited:
    case Kind::Refilled:
        break;
    }
}

// Every HUD text of the frame, each rewritten only when what it shows changed. The fuel gauge follows
// the fuel clock (showFuelTick) and the task line its task (showTaskTips), so they are written there.
void GameScene::updateHud() {
    const int coins = m_pRun->coins();
    const int distance = m_pRun->distance();
    if (m_pCoinText && coins != m_iShownCoins) {
        m_iShownCoins = coins;
        m_pCoinText->setString(std::to_string(m_iShownCoins));
    }
    // The best and the distance come from the same tick, so the two texts never disagree.
    const int best = std::max(m_pRun->mapBest(), distance);
    if (m_pBestText && best != m_iShownBest) {
        m_iShownBest = best;
        m_pBestText->setString(m_strBestLabel + std::to_string(m_iShownBest) + m_strMetre);
    }
    // The distance with the next task's target while there is one; the target is the one the tick's task
    // check started from.
    const int target = Course::kTaskStepMetres * m_pRun->taskIndexBeforeCheck();
    const bool taskOpen = Course::shownTargetLimitMetres(DataUtil::iCurrentMapId) >= target;
    if (m_pDistanceText && (distance != m_iShownDistance || (taskOpen ? target : 0) != m_iShownTarget)) {
        m_iShownDistance = distance;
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
    return canisterPickUp([slot] { slot->sprite->removeFromParent(); });
}

rr::RefPtr<rr::Action> GameScene::coinSlotAction(PickUpSlot* slot) {
    return coinPickUp([slot] { slot->sprite->removeFromParent(); });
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

// A taken pick-up shows its taking (a coin sparkles at twice its size, a canister rises and fades in) and
// leaves the road when it has; the run credits it at the same moment.
void GameScene::showPickUpTaken(const RunNotice& notice) {
    rr::Sprite* sprite = m_pMapLayer ? m_pMapLayer->showPickUpNotice(notice) : nullptr;
    if (!sprite) {
        return;
    }
    const bool canister = notice.list == kCanisterList;
    PickUpSlot* slot = canister ? freeSlot(m_gasPickUps) : freeSlot(m_coinPickUps);
    rr::RefPtr<rr::Action> action;
    if (slot) {
        if (!slot->action) {
            slot->action = canister ? gasSlotAction(slot) : coinSlotAction(slot);
        }
        slot->sprite = sprite;
        action = slot->action;
    } else {
        // Every slot busy: a one-off action names its own sprite.
        auto remove = [sprite] { sprite->removeFromParent(); };
        action = canister ? canisterPickUp(remove) : coinPickUp(remove);
    }
    sprite->runAction(action);
    if (canister) {
        AudioUtil::playSound(kPickFuelSound, false);
        return;
    }
    sprite->setScale(2.0f);
    sparkleCoin(sprite->getPosition(), notice.list + 1);
    AudioUtil::playSound(kCoinSound, false);
}

void GameScene::showFuelTick(int level) {
    DataUtil::bIsInGame = true;
    switch (static_cast<CarDrive::FuelLevel>(level)) {
    case CarDrive::FuelLevel::Empty:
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
        m_pFuelBar->setPercent(m_pRun->fuel());
    }
}

void GameScene::showCrash(const RunNotice& notice) {
    AudioUtil::playSound("sound/crack.mp3", false);
    if (m_pCrashShow && m_pMenuPanel) {
        m_pCrashShow->play(
            m_pMapLayer, notice.at,
            {m_pMenuPanel->getChildByName("Button_Gas"), m_pMenuPanel->getChildByName("Button_Brake")});
    }
    HapticsUtil::rumbleForCrash();
}

void GameScene::consumFuel(float) {
    if (m_pRun) {
        m_pRun->tickFuel();
        showNotices();
    }
}

void GameScene::speedUp(float) {
    if (m_pRun) {
        m_pRun->rampGas();
    }
}
