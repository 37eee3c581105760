#pragma once

#include "game/record/RunRecording.h"
#include "tools/balance/BotDriver.h"

#include <cstdint>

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
    virtual void step(Pedal pedal) = 0;
    virtual const CarState& state() const = 0;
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
    virtual int64_t stepsSimulated() const = 0;

protected:
    // What every stepper reads of a run alike: the highest ground under x in `world`; the coins the coin
    // tasks from `firstIndex` up to, not including, `endIndex` pay on `map`; whether reaching tasks up to
    // `endTask` from `firstTask` unlocked the next map.
    static float groundHeightIn(b2World& world, float x);
    static int taskCoinsBetween(int map, int firstIndex, int endIndex);
    static bool unlockedNextMap(int map, int firstTask, int endTask);
};
