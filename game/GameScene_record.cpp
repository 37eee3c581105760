/*
 * Records each run as it is driven and, when a stored recording loads for the current map and car,
 * shows a ghost car following it. startRecording() needs the run to exist and creates the
 * recorder. Pedal events and tick starts then go into that recorder until finishRecording() closes
 * it and archives the result. Without a recorder the later hooks do nothing.
 */
#include "engine/scene/Director.h"
#include "game/GameScene.h"
#include "game/GhostCar.h"
#include "game/GhostSource.h"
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

// Goes through the touch callbacks, so such a press is recorded and applied just as a finger's is.
// They ignore the sender, hence the null.
void GameScene::pressPedal(Pedal pedal, bool down) {
    using Type = rr::ui::Widget::TouchEventType;
    const Type type = down ? Type::BEGAN : Type::ENDED;
    if (pedal == Pedal::Gas) {
        gasCallBack(nullptr, type);
    } else {
        brakeCallBack(nullptr, type);
    }
}

void GameScene::partSprites(rr::Sprite* (&out)[kPosePartCount]) const {
    const CarAssembly& car = m_pRun->car();
    // The order here fixes which sprite gets which part number, so it must match the order
    // GhostCar expects.
    b2Body* const bodies[kPosePartCount] = {car.chassis, car.rearWheel, car.frontWheel, car.driverBody,
                                            car.driverHead};
    for (int part = 0; part < kPosePartCount; ++part) {
        out[part] = reinterpret_cast<rr::Sprite*>(bodies[part]->GetUserData().pointer);
    }
}

void GameScene::startRecording() {
    if (!m_pRun) {
        return;
    }
    m_pRunRecorder = std::make_unique<RunRecorder>(*m_pRun);
    rr::Director* director = rr::Director::getInstance();
    RunRecorder::Screen screen;
    screen.frameInterval = director->getAnimationInterval();
    screen.frameWidth = static_cast<int>(director->getFrameSize().width);
    screen.frameHeight = static_cast<int>(director->getFrameSize().height);
    screen.visible = director->getVisibleSize();
    m_pRunRecorder->begin(screen);
    RunRecording best;
    if (m_pMapLayer && GhostSource::load(DataUtil::iCurrentMapId, DataUtil::iCurrentCarId, best)) {
        rr::Sprite* parts[kPosePartCount];
        partSprites(parts);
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

// update() calls this before stepping the run, with the same interval, and on paused frames too.
void GameScene::recordTickStart(double interval) {
    if (m_pRunRecorder) {
        m_pRunRecorder->beginTick(DataUtil::bIsPaused, interval,
                                  rr::Director::getInstance()->getVisibleSize());
    }
}

// Not reached on frames that began paused or over, so the ghost stands still then.
void GameScene::followGhost() {
    if (m_pGhostCar && m_pRunRecorder) {
        m_pGhostCar->follow(static_cast<uint32_t>(getPhysicsSteps()), m_pRunRecorder->startStep());
    }
}

// The run ended (its recorder finished with it) or is left (code 0): the recording is kept.
void GameScene::finishRecording(int code) {
    // Stores a run once: after showRunEnded(3) has kept it, a later call with code 0 returns here.
    if (!m_pRunRecorder || m_bRecordingKept) {
        return;
    }
    m_bRecordingKept = true;
    if (!m_pRunRecorder->isFinished()) {
        m_pRunRecorder->finish(code, static_cast<uint32_t>(getPhysicsSteps()));
    }
    // A scene that never ran a frame was no run.
    if (m_pRunRecorder->ticks() > 0) {
        RunArchive::store(m_pRunRecorder->recording());
    }
}
