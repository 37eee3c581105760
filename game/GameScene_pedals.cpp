// The pedal path, from a touch on a pedal to the wheel motors: the gas and brake buttons switch the motors
// on and ramp their speed every 0.2 s (the ramp steps by upgrade level are CarUpgrades'); the first touch
// of a run also starts the fuel and engine-sound clocks. They are run timers (RunTimers), ticking between
// the physics steps they fall between.
#include "game/CarUpgrades.h"
#include "game/GameScene.h"
#include "game/record/RunRecording.h"
#include "state/AudioUtil.h"
#include "state/DataUtil.h"
#include "state/DesignTables.h"

#include <box2d/box2d.h>

namespace {

// Seconds of game time.
constexpr double kPedalRampInterval = 0.2;
constexpr double kFuelInterval = 0.7;
constexpr double kEngineSoundInterval = 4.8;

int carIndex() {
    const int index = DataUtil::iCurrentCarId - 1;
    return index >= 0 && index < kCarCount ? index : 0;
}

} // namespace

void GameScene::gasCallBack(rr::Ref*, rr::ui::Widget::TouchEventType type) {
    using Type = rr::ui::Widget::TouchEventType;
    if (type == Type::BEGAN) {
        recordEvent(RunEvent::GasDown);
        setWheelEnableMotor(true);
        speedUp(0.5f);
        m_runTimers.start("speedUp", kPedalRampInterval, [this] { speedUp(0); });
    } else if (type == Type::ENDED || type == Type::CANCELED) {
        recordEvent(RunEvent::GasUp);
        setWheelEnableMotor(false);
        m_runTimers.stop("speedUp");
    }
}

void GameScene::brakeCallBack(rr::Ref*, rr::ui::Widget::TouchEventType type) {
    using Type = rr::ui::Widget::TouchEventType;
    if (type == Type::BEGAN) {
        recordEvent(RunEvent::BrakeDown);
        setWheelEnableMotor(true);
        speedDown(0.5f);
        m_runTimers.start("speedDown", kPedalRampInterval, [this] { speedDown(0); });
    } else if (type == Type::ENDED || type == Type::CANCELED) {
        recordEvent(RunEvent::BrakeUp);
        setWheelEnableMotor(false);
        m_runTimers.stop("speedDown");
    }
}

void GameScene::setWheelEnableMotor(bool on) {
    if (!DataUtil::bIsGameStart) {
        DataUtil::bIsGameStart = true;
        m_runTimers.start("consumFuel", kFuelInterval, [this] { consumFuel(0); });
        m_runTimers.start("playEnginSound", kEngineSoundInterval, [this] { playEnginSound(0); });
        AudioUtil::playSound("sound/engine.mp3", false);
    }
    if (m_pRearWheelJoint && m_pFrontWheelJoint) {
        m_pRearWheelJoint->EnableMotor(on);
        m_pFrontWheelJoint->EnableMotor(on);
    }
    m_fMotorSpeed = 0;
}

bool GameScene::isScheduled(const std::string& key) const {
    return m_runTimers.isRunning(key) || BaseScene::isScheduled(key);
}

void GameScene::unschedule(const std::string& key) {
    m_runTimers.stop(key);
    BaseScene::unschedule(key);
}

void GameScene::setMotorSpeeds(float rear, float front) {
    if (m_pRearWheelJoint && m_pFrontWheelJoint) {
        m_pRearWheelJoint->SetMotorSpeed(rear);
        m_pFrontWheelJoint->SetMotorSpeed(front);
    }
}

void GameScene::speedUp(float) {
    float s = CarUpgrades::forwardRampStep(m_fMotorSpeed, m_iEngineLevel, m_iTankLevel, m_iSuspensionLevel);
    // Near the end of the map the car only creeps on, to the station.
    if (m_pCarBody && m_pCarBody->GetPosition().x > Course::creepWorldX(DataUtil::iCurrentMapId)) {
        s = -10.0f;
    }
    m_fMotorSpeed = s;
    setMotorSpeeds(s / arrCarFrontSpeedPar[carIndex()], s);
}

void GameScene::speedDown(float) {
    const float s =
        CarUpgrades::brakeRampStep(m_fMotorSpeed, m_iEngineLevel, m_iTankLevel, m_iSuspensionLevel);
    m_fMotorSpeed = s;
    setMotorSpeeds(s, s * 0.5f);
}
