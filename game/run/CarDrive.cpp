/*
 * Turns pedal presses into wheel motor speeds and keeps the fuel level. press() switches the
 * motors and starts or stops a repeating timer that steps the ramp; the first press also starts
 * the fuel and engine-sound timers, which report to the listener. setUp() must come before it,
 * since the first press already calls the listener.
 */
#include "game/run/CarDrive.h"

#include "game/CarUpgrades.h"

#include <box2d/box2d.h>

namespace {

// Seconds of game time.
constexpr double kPedalRampInterval = 0.2;
constexpr double kFuelInterval = 0.7;
constexpr double kEngineSoundInterval = 4.8;
// A creeping car's motor speed.
constexpr float kCreepSpeed = -10.0f;

} // namespace

void CarDrive::setUp(const Setup& setup, Listener* listener) {
    m_setup = setup;
    m_pListener = listener;
}

void CarDrive::press(RunView::Pedal pedal, bool down) {
    const bool gas = pedal == RunView::Pedal::Gas;
    const char* ramp = gas ? "speedUp" : "speedDown";
    if (down) {
        enableMotors(true);
        if (gas) {
            speedUp();
            m_timers.start(ramp, kPedalRampInterval, [this] { speedUp(); });
        } else {
            speedDown();
            m_timers.start(ramp, kPedalRampInterval, [this] { speedDown(); });
        }
    } else {
        enableMotors(false);
        m_timers.stop(ramp);
    }
}

void CarDrive::enableMotors(bool on) {
    if (!m_bStarted) {
        m_bStarted = true;
        m_timers.start("consumFuel", kFuelInterval, [this] { m_pListener->onFuelTick(); });
        m_timers.start("playEnginSound", kEngineSoundInterval, [this] { m_pListener->onEngineSoundTick(); });
        m_pListener->onFirstPress();
    }
    if (m_setup.rearWheel && m_setup.frontWheel) {
        m_setup.rearWheel->EnableMotor(on);
        m_setup.frontWheel->EnableMotor(on);
    }
    // Each press and each release sends the ramp back to zero, so the first speedUp() or
    // speedDown() of a press steps from there.
    m_fMotorSpeed = 0;
}

void CarDrive::setMotorSpeeds(float rear, float front) {
    if (m_setup.rearWheel && m_setup.frontWheel) {
        m_setup.rearWheel->SetMotorSpeed(rear);
        m_setup.frontWheel->SetMotorSpeed(front);
    }
}

void CarDrive::speedUp() {
    const RunView::PartLevels& l = m_setup.levels;
    float s = CarUpgrades::forwardRampStep(m_fMotorSpeed, l.engine, l.tank, l.suspension);
    if (m_setup.carBody && m_setup.carBody->GetPosition().x > m_setup.creepWorldX) {
        s = kCreepSpeed;
    }
    m_fMotorSpeed = s;
    // The front wheel gets the ramp speed and the rear that speed divided by the ratio: -10 with a
    // ratio of 2 gives -5 at the rear.
    setMotorSpeeds(s / m_setup.frontSpeedRatio, s);
}

void CarDrive::speedDown() {
    const RunView::PartLevels& l = m_setup.levels;
    const float s = CarUpgrades::brakeRampStep(m_fMotorSpeed, l.engine, l.tank, l.suspension);
    m_fMotorSpeed = s;
    setMotorSpeeds(s, s * 0.5f);
}

CarDrive::FuelLevel CarDrive::burnFuel(bool runOver) {
    m_fFuel = static_cast<float>(static_cast<double>(m_fFuel) - CarUpgrades::fuelUse(m_setup.levels.tank));
    // Exactly 0 is not yet empty. Once the run is over, a negative level falls through to the
    // low-fuel cases.
    if (m_fFuel < 0.0f && !runOver) {
        return FuelLevel::Empty;
    }
    // refill() leaves m_bFuelLow set; the next tick clears it here, so a later drop below 10
    // reports NewlyLow again.
    if (m_fFuel >= kLowFuel) {
        m_bFuelLow = false;
        return FuelLevel::Enough;
    }
    if (!m_bFuelLow) {
        m_bFuelLow = true;
        return FuelLevel::NewlyLow;
    }
    return FuelLevel::StillLow;
}
