#pragma once

#include "game/record/RunRecording.h"
#include "tools/balance/BotDriver.h"
#include "tools/balance/DrivingRule.h"
#include "tools/balance/RunStepper.h"

#include <cstdint>
#include <vector>

// From driving step `startStep` on (until the next segment) the pedals follow `rule`.
struct PlanSegment {
    int startStep = 0;
    DrivingRule rule;
};

// What a search cost.
struct PlanStats {
    double budgetSeconds = 0;
    double simulatedSeconds = 0;     // every step simulated, settling and re-simulated prefixes included
    int rollouts = 0;                // runs simulated from the start
    int improvements = 0;            // rollouts that went farther than the best before them
    int64_t searchSteps = 0;         // driving steps the search chose pedals for
    uint64_t searchAllocations = 0;  // heap allocations by the planner's own code during those steps
    uint64_t stepperAllocations = 0; // and by the simulation behind the stepper, for comparison
};

// What the planner found for one run.
struct PlanOutcome {
    std::vector<PlanSegment> plan;
    BotRunResult result;    // of the best run, counted up as the simple bots' runs are
    RunRecording recording; // the game's own recording of the best run
    int endStep = 0;        // driving steps of the best run
    PlanStats stats;
};

// Searches pedal inputs that drive `run` (map, car, levels, seed) as far as it can, simulating at most
// `budgetSeconds` of game time in all. Box2D cannot copy a world exactly, so every candidate is played
// from the start of the run: a prefix that is played again with the same inputs reaches the same state
// bit for bit. The search:
//  1. plays each simple bot's rule and a few variants over the whole run, keeping the farthest;
//  2. repairs the end of the best run. After a crash: from a little before the step it ended (0.5 s,
//     then further back as repairs there fail) candidate rules chosen by how it went over (backwards or
//     nose first) take over for a short while. Out of fuel: rules that bring more speed to the stretch
//     the run stalled on, from further and further before it; then faster rules, and rules that keep the
//     car on the ground, window after window over the whole run. The first candidate that ends farther (out
//     of fuel: or as far, reaching the end's stretch sooner) becomes the best, and its end is repaired in
//     turn;
//  3. stops when the map is finished, the candidates are used up, or the next run would not fit in the
//     budget.
// The random source is seeded with run.seed (unless 0) and then set back to that state before every run, so
// each sees the same pick-ups; it is left in that state. Allocates once up front; a simulated step
// allocates nothing in here.
PlanOutcome planRun(const BotRun& run, double budgetSeconds, RunStepper& stepper);

// Plays `plan` once from a fresh run with the random source as it stands, and counts the run up. The run
// stays on the stepper (for the result overlay to store it).
BotRunResult playPlan(const BotRun& run, const std::vector<PlanSegment>& plan, RunStepper& stepper);
