#include "game/GameScene.h"
#include "game/RunArchive.h"
#include "game/RunRecorder.h"
#include "state/DataUtil.h"

void GameScene::startRecording() {
    m_pRunRecorder = std::make_unique<RunRecorder>(*this);
    m_pRunRecorder->begin();
}

void GameScene::recordEvent(RunEvent event) {
    if (m_pRunRecorder) {
        m_pRunRecorder->event(event);
    }
}

void GameScene::recordTickStart(float dt) {
    if (m_pRunRecorder) {
        m_pRunRecorder->beginTick(dt, DataUtil::bIsPaused);
    }
}

void GameScene::recordTickEnd() {
    if (m_pRunRecorder) {
        m_pRunRecorder->endTick(static_cast<uint32_t>(m_iPhysicsSteps));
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
