#include "game/GameScene.h"
#include "game/GhostCar.h"
#include "game/MapLayer.h"
#include "game/record/RunArchive.h"
#include "game/record/RunRecorder.h"
#include "state/DataUtil.h"

#include <box2d/box2d.h>

namespace {

// Behind the car, its driver, its dust (-4) and the gates: the ghost's own draw call then comes just
// before the car's and does not split it.
constexpr int kGhostZOrder = -5;

} // namespace

b2Body* GameScene::rearWheel() const {
    return m_pRearWheelJoint ? m_pRearWheelJoint->GetBodyB() : nullptr;
}

b2Body* GameScene::frontWheel() const {
    return m_pFrontWheelJoint ? m_pFrontWheelJoint->GetBodyB() : nullptr;
}

b2Body* GameScene::driverHead() const {
    if (!m_pWorld) {
        return nullptr;
    }
    for (b2Body* body = m_pWorld->GetBodyList(); body; body = body->GetNext()) {
        auto* sprite = reinterpret_cast<rr::Sprite*>(body->GetUserData().pointer);
        if (sprite && sprite->getTag() == kTagDriverHead) {
            return body;
        }
    }
    return nullptr;
}

RunView::PartLevels GameScene::partLevels() const {
    return {m_iEngineLevel, m_iTiresLevel, m_iTankLevel, m_iSuspensionLevel};
}

uint64_t GameScene::pickUpSeed() const {
    return m_pMapLayer ? m_pMapLayer->getRandomSeed() : 0;
}

void GameScene::pressPedal(Pedal pedal, bool down) {
    using Type = rr::ui::Widget::TouchEventType;
    const Type type = down ? Type::BEGAN : Type::ENDED;
    if (pedal == Pedal::Gas) {
        gasCallBack(nullptr, type);
    } else {
        brakeCallBack(nullptr, type);
    }
}

void GameScene::startRecording() {
    m_pRunRecorder = std::make_unique<RunRecorder>(*this);
    m_pRunRecorder->begin();
    RunRecording best;
    if (m_pMapLayer && RunArchive::isGhostWanted() &&
        RunArchive::loadBest(DataUtil::iCurrentMapId, DataUtil::iCurrentCarId, best)) {
        rr::Sprite* parts[kPosePartCount];
        m_pRunRecorder->partSprites(parts);
        if (rr::RefPtr<GhostCar> ghost = GhostCar::create(best, parts)) {
            m_pGhostCar = ghost.get();
            m_pMapLayer->addChild(ghost, kGhostZOrder);
        }
    }
}

void GameScene::recordEvent(RunEvent event) {
    if (m_pRunRecorder) {
        m_pRunRecorder->event(event);
    }
}

void GameScene::recordTickStart() {
    if (m_pRunRecorder) {
        m_pRunRecorder->beginTick(DataUtil::bIsPaused);
    }
}

void GameScene::recordTickEnd() {
    if (m_pRunRecorder) {
        m_pRunRecorder->endTick(static_cast<uint32_t>(m_iPhysicsSteps));
        if (m_pGhostCar) {
            m_pGhostCar->follow(static_cast<uint32_t>(m_iPhysicsSteps), m_pRunRecorder->startStep());
        }
    }
}

void GameScene::recordStep() {
    if (m_pRunRecorder) {
        m_pRunRecorder->afterStep(static_cast<uint32_t>(m_iPhysicsSteps));
    }
}

void GameScene::finishRecording(int code) {
    if (!m_pRunRecorder || m_pRunRecorder->isFinished()) {
        return;
    }
    m_pRunRecorder->finish(code, static_cast<uint32_t>(m_iPhysicsSteps));
    // A scene that never ran a frame was no run.
    if (m_pRunRecorder->ticks() > 0) {
        RunArchive::store(m_pRunRecorder->recording());
    }
}
