// The pedal path, from a touch on a pedal to the drive: the gas and brake buttons are recorded and handed
// to the car's drive (CarDrive), which switches the motors, ramps their speed and, at the first press,
// starts the fuel and engine-sound clocks; the scene plays and shows what those ticks tell it.
#include "game/GameScene.h"
#include "game/record/RunRecording.h"
#include "state/AudioUtil.h"
#include "state/DataUtil.h"

void GameScene::gasCallBack(rr::Ref*, rr::ui::Widget::TouchEventType type) {
    using Type = rr::ui::Widget::TouchEventType;
    if (type == Type::BEGAN) {
        recordEvent(RunEvent::GasDown);
        m_drive.press(Pedal::Gas, true);
    } else if (type == Type::ENDED || type == Type::CANCELED) {
        recordEvent(RunEvent::GasUp);
        m_drive.press(Pedal::Gas, false);
    }
}

void GameScene::brakeCallBack(rr::Ref*, rr::ui::Widget::TouchEventType type) {
    using Type = rr::ui::Widget::TouchEventType;
    if (type == Type::BEGAN) {
        recordEvent(RunEvent::BrakeDown);
        m_drive.press(Pedal::Brake, true);
    } else if (type == Type::ENDED || type == Type::CANCELED) {
        recordEvent(RunEvent::BrakeUp);
        m_drive.press(Pedal::Brake, false);
    }
}

void GameScene::onFirstPress() {
    DataUtil::bIsGameStart = true;
    m_engineSound.start();
}

bool GameScene::isScheduled(const std::string& key) const {
    return m_drive.timers().isRunning(key) || BaseScene::isScheduled(key);
}

void GameScene::unschedule(const std::string& key) {
    m_drive.timers().stop(key);
    BaseScene::unschedule(key);
}

void GameScene::speedUp(float) {
    m_drive.speedUp();
}
