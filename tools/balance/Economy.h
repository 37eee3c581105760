#pragma once

#include "tools/balance/BotDriver.h"

#include <string>
#include <vector>

// The economy from a new player's first run: each run goes on the highest open map with the highest open
// car, the game's own result overlay stores its coins, and between runs the strategy spends them on
// unlocks and upgrades at the game's prices.

enum class PurchaseStrategy {
    Balanced,    // the next map, then the next car, when affordable; then the cheapest upgrade, repeatedly
    EngineFirst, // unlocks as Balanced; then engine upgrades before any other part
    Saver,       // only unlocks until every map and car is open, no upgrades before
};
constexpr int kPurchaseStrategyCount = 3;

const char* strategyName(PurchaseStrategy strategy);
bool strategyFromName(const std::string& name, PurchaseStrategy& out);

struct EconomyRun {
    int map = 1;
    int car = 1;
    PartLevels levels{1, 1, 1, 1};
    BotRunResult result;
    int totalCoinsAfter = 0; // after the run was stored and the purchases that followed
    double minutesAfter = 0; // game minutes played, counting every run so far
    std::string bought;      // what the strategy bought after the run, "" for nothing
};

struct UnlockMoment {
    std::string item; // "map2".."map6", "car2", "car3"
    int runs = 0;     // runs played when it opened
    double minutes = 0;
    bool byTask = false; // opened by a distance task rather than bought
};

struct EconomyTrace {
    PurchaseStrategy strategy = PurchaseStrategy::Balanced;
    BotPolicy policy = BotPolicy::Pitch; // who drives: a simple bot, or the planner
    int searches = 0;                    // the planner's searches (a car and levels seen before reuse one)
    double simulatedSeconds = 0;         // game time simulated, the planner's searches included
    std::vector<EconomyRun> runs;
    std::vector<UnlockMoment> unlocks;
};

// What an economy simulation aims for: maps up to `lastMap` and cars up to `lastCar` open. It plays
// only those and buys no other.
struct EconomyGoal {
    int lastMap = 6;
    int lastCar = 3;
    int maxRuns = 300;
    double planBudget = 0; // simulated seconds for each of the planner's searches
    // True when a new player has it all from the start: nothing to simulate.
    bool reachedAtStart() const { return lastMap <= 1 && lastCar <= 1; }
};

// Plays runs with `policy` from a fresh store until the goal's maps and cars are open or its most runs
// are played. The planner searches each map, car and set of levels once (with the random source as the
// run finds it) and drives its plan again when they come back, as a skilled player drives a line found
// before. Needs a session from BalanceSession; wipes its progress first.
EconomyTrace simulateEconomy(PurchaseStrategy strategy, BotPolicy policy, const EconomyGoal& goal);

// One line of text and back, for the worker pipes.
std::string encodeTrace(const EconomyTrace& trace);
bool decodeTrace(const std::string& line, EconomyTrace& out);
