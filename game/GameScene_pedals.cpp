// The pedal path, from a touch on a pedal to the run: the gas and brake buttons are recorded and handed to
// the run at once, as an event of its next input would be before the tick: the car's drive (CarDrive)
// switches the motors, ramps their speed and, at the first press, starts the fuel and engine-sound clocks.
#include "game/GameScene.h"
#include "game/record/RunRecording.h"

void GameScene::gasCallBack(rr::Ref*, rr::ui::Widget::TouchEventType type) {
    using Type = rr::ui::Widget::TouchEventType;
    if (type == Type::BEGAN) {
        pedalEvent(RunEvent::GasDown);
    } else if (type == Type::ENDED || type == Type::CANCELED) {
        pedalEvent(RunEvent::GasUp);
    }
}

void GameScene::brakeCallBack(rr::Ref*, rr::ui::Widget::TouchEventType type) {
    using Type = rr::ui::Widget::TouchEventType;
    if (type == Type::BEGAN) {
        pedalEvent(RunEvent::BrakeDown);
    } else if (type == Type::ENDED || type == Type::CANCELED) {
        pedalEvent(RunEvent::BrakeUp);
    }
}

void GameScene::pedalEvent(RunEvent event) {
    if (!m_pRun || m_pRun->isOver()) {
        return;
    }
    recordEvent(event);
    m_pRun->apply(event);
    showNotices();
}

bool GameScene::isScheduled(const std::string& key) const {
    return (m_pRun && m_pRun->drive().timers().isRunning(key)) || BaseScene::isScheduled(key);
}

void GameScene::unschedule(const std::string& key) {
    if (m_pRun) {
        m_pRun->timers().stop(key);
    }
    BaseScene::unschedule(key);
}
