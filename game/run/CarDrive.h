#pragma once

#include "game/RunTimers.h"
#include "game/run/RunView.h"

class b2Body;
class b2WheelJoint;

// The car's drive: the pedals, the wheel motors' speed ramps (every 0.2 s while a pedal is held), the fuel
// and the clocks the first press starts (fuel use every 0.7 s, the engine sound every 4.8 s). Everything
// ticks on its run timers, which the driving screen runs between the physics steps, so a ramp or fuel tick
// changes the simulation on the same step at any frame rate. What the screen shows or plays for a tick it
// learns through the listener, at once: a tick that empties the tank ends the run on the step it came after.
class CarDrive {
public:
    class Listener {
    public:
        // After the first pedal press has started the fuel and engine-sound clocks.
        virtual void onFirstPress() = 0;
        virtual void onFuelTick() = 0;
        virtual void onEngineSoundTick() = 0;

    protected:
        ~Listener() = default;
    };
    struct Setup {
        b2WheelJoint* rearWheel = nullptr;
        b2WheelJoint* frontWheel = nullptr;
        b2Body* carBody = nullptr;
        RunView::PartLevels levels;
        // The rear motor's speed over the front one's while driving forward.
        float frontSpeedRatio = 1;
        // Past this x (m) the gas only lets the car creep on to the station.
        float creepWorldX = 0;
    };
    // What one tick's fuel use left.
    enum class FuelLevel { Enough, NewlyLow, StillLow, Empty };

    // The joints and bodies belong to the world; a missing joint leaves the motors alone.
    void setUp(const Setup& setup, Listener* listener);
    // As a touch on the pedal's button: down switches the motors on and starts its ramp, up stops both.
    void press(RunView::Pedal pedal, bool down);
    // One step of each ramp, as its timer ticks.
    void speedUp();
    void speedDown();
    // One tick of fuel use. `runOver`: the run has already ended, so an empty tank ends nothing.
    FuelLevel burnFuel(bool runOver);
    void refill() { m_fFuel = kFullTank; }

    RunTimers& timers() { return m_timers; }
    const RunTimers& timers() const { return m_timers; }
    float motorSpeed() const { return m_fMotorSpeed; }
    float fuel() const { return m_fFuel; }
    bool isFuelLow() const { return m_bFuelLow; }
    bool hasStarted() const { return m_bStarted; }

    static constexpr float kFullTank = 100.0f;
    static constexpr float kLowFuel = 10.0f;

private:
    void enableMotors(bool on);
    void setMotorSpeeds(float rear, float front);

    Setup m_setup;
    Listener* m_pListener = nullptr;
    RunTimers m_timers;
    float m_fMotorSpeed = 0;
    float m_fFuel = kFullTank;
    bool m_bFuelLow = false;
    bool m_bStarted = false;
};
