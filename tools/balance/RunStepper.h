#pragma once

#include "game/record/RunRecording.h"
#include "tools/balance/BotDriver.h"

#include <cstdint>

class b2Body;
class b2World;

// The pedals a finger holds during one physics step.
enum class Pedal : uint8_t { None, Gas, Brake };

// The car after the last step, as drivers read it: the body in metres and radians (nose up positive).
struct CarState {
    int step = 0; // driving steps taken since the run was started
    float x = 0;
    float y = 0;
    float angle = 0;
    float angularVelocity = 0;
    float vx = 0;
    float vy = 0;
    float fuel = 0;
    int distance = 0; // metres, as the HUD counts them
    int endCode = 0;  // as BotRunResult::endCode, 0 while the run goes on
    bool over = false;
};

// One run of the driving game, stepped one physics step at a time with the pedals held for it. The bots
// and the planner drive through this and nothing else, so the simulation behind it is one file
// (SceneStepper: today's headless driving scene). A stepper holds one run at a time; start() replaces it.
class RunStepper {
public:
    virtual ~RunStepper() = default;

    // A fresh run of `run`'s map, car and levels, settled and ready for its first press. The random
    // source is taken as it stands (the caller seeds or restores it). False when the run cannot start.
    virtual bool start(const BotRun& run) = 0;
    // Holds `pedal` for the next physics step and takes it. Nothing once the run is over.
    void step(Pedal pedal);
    const CarState& state() const { return m_state; }
    // Height (metres) of the highest ground under x, or -1e9 where there is none in reach.
    virtual float groundHeightAt(float x) const = 0;
    // Lifts the pedals and counts the run up: coins (pick-ups still flying are let land), tasks,
    // canisters, the next map's unlock.
    virtual BotRunResult finish() = 0;
    // The run's recording as the game made it (closed at the current step when the run has not ended);
    // false when there is none.
    virtual bool recording(RunRecording& out) const = 0;
    // Physics steps simulated through this stepper so far, every start's settling included: what the
    // planner's budget counts.
    int64_t stepsSimulated() const { return m_steps; }

protected:
    // What a simulation behind the stepper does: whether it holds a run, a finger put down on or lifted
    // off a pedal, and one physics step (a frame) after which the car is read into m_state.
    virtual bool hasRun() const = 0;
    virtual void press(Pedal pedal, bool down) = 0;
    virtual void advance() = 0;

    // A new run's counts, from nothing.
    void beginCount(int map);
    // The car as drivers read it, into m_state.
    void readCar(const b2Body& chassis, float fuel, int distance, bool over, int endCode);
    // Lifts the held pedal, if any.
    void releaseHeld();
    // The run counted up as it stands (the coins picked are the caller's to add once they have landed).
    BotRunResult countUp(double seconds, int distance, int endCode, int lastTask) const;
    // The highest ground under x in `world`.
    static float groundHeightIn(b2World& world, float x);

    CarState m_state;
    Pedal m_held = Pedal::None;
    int m_map = 1;
    int m_firstTask = 0;
    int m_canisters = 0;
    int64_t m_steps = 0;
};
