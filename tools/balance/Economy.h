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
    std::vector<EconomyRun> runs;
    std::vector<UnlockMoment> unlocks;
};

// Plays runs with `policy` from a fresh store until every map and car is open or `maxRuns` runs are
// played. Needs a session from BalanceSession; wipes its progress first.
EconomyTrace simulateEconomy(PurchaseStrategy strategy, BotPolicy policy, int maxRuns);

// One line of text and back, for the worker pipes.
std::string encodeTrace(const EconomyTrace& trace);
bool decodeTrace(const std::string& line, EconomyTrace& out);
