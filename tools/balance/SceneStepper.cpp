#include "tools/balance/SceneStepper.h"

#include "engine/platform/WidgetPath.h"
#include "engine/scene/Director.h"
#include "game/GameScene.h"
#include "game/RunStarter.h"
#include "game/record/RunRecorder.h"
#include "state/DataUtil.h"
#include "state/ReadFileUtil.h"

#include <box2d/box2d.h>

#include <algorithm>

namespace {

constexpr double kFrame = 1.0 / 60.0;
// A player settles the car before the first press, as the scripted runs do.
constexpr int kSettleFrames = 30;
// Pick-up animations still running credit their coins within this many frames after the end.
constexpr int kCoinLandingFrames = 40;

constexpr const char* kGasPath = "Panel_Menu/Button_Gas";
constexpr const char* kBrakePath = "Panel_Menu/Button_Brake";

GameScene* drivingLayer(rr::Scene* scene) {
    if (!scene || scene->getChildren().empty()) {
        return nullptr;
    }
    return dynamic_cast<GameScene*>(scene->getChildren().front().get());
}

void writeCarLevels(const BotRun& run) {
    std::vector<rr::Value> record = ReadFileUtil::getValueVectorByKey("car" + std::to_string(run.car));
    record.resize(7, rr::Value(0));
    record[0] = rr::Value(1);
    for (int part = 0; part < 4; ++part) {
        record[2 + part] = rr::Value(run.levels[part]);
    }
    ReadFileUtil::setValueVectorForKey("car" + std::to_string(run.car), record);
}

} // namespace

void SceneStepper::frames(int count) {
    for (int i = 0; i < count; ++i) {
        rr::Director::getInstance()->mainLoop(kFrame);
    }
    m_steps += count;
}

bool SceneStepper::start(const BotRun& run) {
    // The car's record is written with the run's levels first; the map's stored best decides which tasks
    // are open, as in the game.
    writeCarLevels(run);
    beginCount(run.map);
    rr::RefPtr<rr::Scene> scene = startRun(run.map, run.car);
    m_game = drivingLayer(scene.get());
    if (!m_game) {
        return false;
    }
    // After an earlier run the new scene takes over at the end of a frame; the count of settling frames
    // starts once it runs, as it does for a run started at launch.
    while (rr::Director::getInstance()->getRunningScene() != scene.get()) {
        frames(1);
    }
    m_firstTask = m_game->getTaskIndex();
    frames(kSettleFrames);
    m_startTime = rr::Director::getInstance()->getGameTime();
    readState();
    m_state.step = 0;
    return true;
}

void SceneStepper::readState() {
    readCar(*m_game->getCarBody(), m_game->getFuel(), DataUtil::iCurrentDistance, m_game->isRunOver(),
            m_game->getRunEndCode());
}

void SceneStepper::press(Pedal pedal, bool down) {
    rr::Director* director = rr::Director::getInstance();
    rr::Node* button =
        rr::findWidgetByPath(director->getRunningScene(), pedal == Pedal::Gas ? kGasPath : kBrakePath);
    if (!button) {
        return;
    }
    const rr::Vec2 at = rr::worldCentreOf(button);
    if (down) {
        director->getEventDispatcher()->dispatchTouchBegan(1, at);
    } else {
        director->getEventDispatcher()->dispatchTouchEnded(1, at);
    }
}

void SceneStepper::advance() {
    frames(1);
    readState();
}

float SceneStepper::groundHeightAt(float x) const {
    return groundHeightIn(*m_game->getWorld(), x);
}

BotRunResult SceneStepper::finish() {
    if (!m_game) {
        BotRunResult none;
        none.endCode = -1;
        return none;
    }
    releaseHeld();
    BotRunResult result =
        countUp(rr::Director::getInstance()->getGameTime() - m_startTime, DataUtil::iCurrentDistance,
                m_game->getRunEndCode(), m_game->getTaskIndex());
    frames(kCoinLandingFrames);
    result.coinsPicked = DataUtil::iCurrentCoins - result.taskCoins;
    return result;
}

bool SceneStepper::recording(RunRecording& out) const {
    const RunRecorder* recorder = m_game ? m_game->getRunRecorder() : nullptr;
    if (!recorder) {
        return false;
    }
    out = recorder->isFinished() ? recorder->recording() : recorder->snapshot();
    return true;
}
