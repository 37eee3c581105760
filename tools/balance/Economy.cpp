/*
 * Plays a new player's progress one run at a time and records it as a trace. The settings store
 * holds the shared state: coins, open flags and part levels are read from it afresh at each
 * decision, so a purchase counts at once in the next check. A turn of the loop picks the map and
 * car, plays the run, settles it, then buys unlocks before upgrades. Snapshots of the open flags
 * around those steps tell what the run opened from what was bought. The finished trace can be
 * turned into one line of text and read back.
 */
#include "tools/balance/Economy.h"

#include "tools/balance/BalanceSession.h"
#include "tools/balance/CoreStepper.h"
#include "tools/balance/Planner.h"
#include "tools/balance/SceneStepper.h"

#include "engine/base/Random.h"
#include "engine/io/SettingsStore.h"
#include "state/DataUtil.h"
#include "state/DesignTables.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <tuple>

namespace {

std::string mapKey(int map) {
    return "map" + std::to_string(map);
}
std::string carKey(int car) {
    return "car" + std::to_string(car);
}

// An element past the end of the record reads as 0, so a missing record counts as locked.
int recordElement(const std::string& key, size_t index) {
    const std::vector<rr::Value> record = ReadFileUtil::getValueVectorByKey(key);
    return index < record.size() ? record[index].asInt() : 0;
}

bool isOpen(const std::string& key) {
    return recordElement(key, 0) == 1;
}

// The highest open one up to `count`.
int highestOpen(int count, std::string (*key)(int)) {
    // Starts at 1, so the first map or car is the answer even when no flag is set. The loop
    // doesn't stop at a locked one: with 1, 2 and 4 open it gives 4.
    int best = 1;
    for (int n = 1; n <= count; ++n) {
        if (isOpen(key(n))) {
            best = n;
        }
    }
    return best;
}

int storedCoins() {
    return rr::SettingsStore::getInstance()->getIntegerForKey(kKeyTotalCoins, 0);
}

// A purchase as the menus make it: the item stored, then the coins.
void pay(int price) {
    rr::SettingsStore::getInstance()->setIntegerForKey(kKeyTotalCoins, storedCoins() - price);
}

// Adds an item to the list of what was bought after a run.
void noteBought(std::string& bought, const std::string& item) {
    if (!bought.empty()) {
        bought.push_back(' ');
    }
    bought.append(item);
}

// Element 0 of a record is the open flag; the price sits at `priceIndex`, 2 for maps and 6 for
// cars. A price equal to the balance can still be paid. Nothing is stored when this returns false.
bool buyUnlock(const std::string& key, size_t priceIndex, std::string& bought) {
    const int price = recordElement(key, priceIndex);
    if (isOpen(key) || price > storedCoins()) {
        return false;
    }
    ReadFileUtil::setOneValueForKey(key, rr::Value(1), 0);
    pay(price);
    noteBought(bought, key);
    return true;
}

// The next locked map and the next locked car, in that order, while the coins last.
void buyUnlocks(const EconomyGoal& goal, std::string& bought) {
    // Maps already open are passed over. The first one that can't be paid for ends the loop, so a
    // later, cheaper map isn't bought ahead of it. Cars are then tried with the coins left.
    for (int map = 2; map <= goal.lastMap; ++map) {
        if (!isOpen(mapKey(map))) {
            if (!buyUnlock(mapKey(map), 2, bought)) {
                break;
            }
        }
    }
    for (int car = 2; car <= goal.lastCar; ++car) {
        if (!isOpen(carKey(car))) {
            if (!buyUnlock(carKey(car), 6, bought)) {
                break;
            }
        }
    }
}

bool everythingOpen(const EconomyGoal& goal) {
    for (int map = 1; map <= goal.lastMap; ++map) {
        if (!isOpen(mapKey(map))) {
            return false;
        }
    }
    for (int car = 1; car <= goal.lastCar; ++car) {
        if (!isOpen(carKey(car))) {
            return false;
        }
    }
    return true;
}

// Part (1..4) of `car` the strategy upgrades next, or 0 when none is below its maximum.
int nextPart(PurchaseStrategy strategy, int car) {
    int cheapest = 0;
    int cheapestPrice = 0;
    for (int part = 1; part <= kCarPartCount; ++part) {
        // The four part levels follow each other from element 2: part 1 is at 2, part 4 at 5.
        const int level = recordElement(carKey(car), 1 + part);
        // The table is flat, one block of parts per car. Car 2, part 3 reads entry (2 - 1) * 4 + 3
        // - 1 = 6.
        if (level >= arrCarMaxLevel[(car - 1) * kCarPartCount + part - 1]) {
            continue;
        }
        // Part 1 is looked at first, so it wins here whatever it costs. Once it is at its maximum
        // the `continue` above skips it, and the strategy falls through to the cheapest part.
        if (strategy == PurchaseStrategy::EngineFirst && part == 1) {
            return 1;
        }
        const int price = getPartUpgradePrice(part, level, car);
        // Strictly less, so of two parts at the same price the lower number is kept.
        if (cheapest == 0 || price < cheapestPrice) {
            cheapest = part;
            cheapestPrice = price;
        }
    }
    return cheapest;
}

// Buys one level at a time until no part is left or the chosen one is too dear. It doesn't turn to
// another part then: EngineFirst saves up for the engine even when tires are affordable. Saver
// gets past the first check only once the goal is reached, which is also when the simulation's
// loop ends, so it buys upgrades after the last run at most.
void buyUpgrades(PurchaseStrategy strategy, const EconomyGoal& goal, int car, std::string& bought) {
    if (strategy == PurchaseStrategy::Saver && !everythingOpen(goal)) {
        return;
    }
    // The part is chosen again after each purchase, because the new level changes its price and
    // may be its maximum.
    for (int part; (part = nextPart(strategy, car)) != 0;) {
        const int level = recordElement(carKey(car), 1 + part);
        const int price = getPartUpgradePrice(part, level, car);
        if (price > storedCoins()) {
            return;
        }
        ReadFileUtil::setOneValueForKey(carKey(car), rr::Value(level + 1), 1 + part);
        pay(price);
        static const char* const names[] = {"engine", "tires", "tank", "suspension"};
        noteBought(bought, names[part - 1]);
    }
}

PartLevels levelsOf(int car) {
    PartLevels levels{};
    for (int part = 0; part < kCarPartCount; ++part) {
        // `part` counts from 0 here, so 2 + part is the same element as 1 + part in the upgrade
        // code.
        levels[part] = recordElement(carKey(car), 2 + part);
    }
    return levels;
}

// Every item that starts locked: maps 2 to 6, then cars 2 and 3.
std::vector<std::string> lockableItems() {
    // The list goes by the game's counts, not the goal's, so a map opened beyond the goal is noted
    // too. Its order ties each flag of a snapshot to its item.
    std::vector<std::string> items;
    for (int map = 2; map <= kMapCount; ++map) {
        items.push_back(mapKey(map));
    }
    for (int car = 2; car <= kCarCount; ++car) {
        items.push_back(carKey(car));
    }
    return items;
}

std::vector<bool> openFlags() {
    std::vector<bool> open;
    for (const std::string& item : lockableItems()) {
        open.push_back(isOpen(item));
    }
    return open;
}

// Notes the items that were locked in `before` and are open now. The run must already be in the
// trace, since its count and minutes are taken from there.
void noteUnlocks(EconomyTrace& trace, const std::vector<bool>& before, bool byTask) {
    const std::vector<std::string> items = lockableItems();
    for (size_t i = 0; i < items.size(); ++i) {
        if (!before[i] && isOpen(items[i])) {
            const double minutes = trace.runs.empty() ? 0 : trace.runs.back().minutesAfter;
            trace.unlocks.push_back({items[i], static_cast<int>(trace.runs.size()), minutes, byTask});
        }
    }
}

// The planner's plans of one economy, by map, car and levels.
class PlanBook {
public:
    // Plays the run with the plan found for its map, car and levels, searching one first when there is
    // none. The search's runs open no map: the records are put back before the run that counts.
    BotRunResult drive(const BotRun& run, double budget, EconomyTrace& trace) {
        // Levels are part of the key, so one upgrade calls for a new search, while a return to the
        // same map, car and levels reuses the plan.
        const Key key{run.map, run.car, run.levels};
        auto found = m_plans.find(key);
        if (found == m_plans.end()) {
            const std::vector<std::vector<rr::Value>> maps = mapRecords();
            PlanOutcome outcome = planRun(run, budget, m_searcher);
            restoreMapRecords(maps);
            ++trace.searches;
            trace.simulatedSeconds += outcome.stats.simulatedSeconds;
            // A budget too small for one complete run leaves the plan empty. It is kept all the
            // same, and `playPlan` then returns an end code of -1 without driving.
            found = m_plans.emplace(key, std::move(outcome.plan)).first;
        }
        // `planRun` leaves the random state as its rollouts began, but a reused plan has had no
        // search to seed it. With seed 0 the random source goes on from where it stands.
        if (run.seed != 0) {
            rr::Random::seed(run.seed);
        }
        return playPlan(run, found->second, m_stepper);
    }

private:
    using Key = std::tuple<int, int, PartLevels>;

    static std::vector<std::vector<rr::Value>> mapRecords() {
        std::vector<std::vector<rr::Value>> records;
        for (int map = 1; map <= kMapCount; ++map) {
            records.push_back(ReadFileUtil::getValueVectorByKey(mapKey(map)));
        }
        return records;
    }
    // `records` must come from `mapRecords`: map n is at index n - 1. Car records are not put
    // back.
    static void restoreMapRecords(const std::vector<std::vector<rr::Value>>& records) {
        for (int map = 1; map <= kMapCount; ++map) {
            ReadFileUtil::setValueVectorForKey(mapKey(map), records[map - 1]);
        }
    }

    std::map<Key, std::vector<PlanSegment>> m_plans;
    // The search on the run core; the run that counts on the screen, whose result card stores it.
    CoreStepper m_searcher;
    SceneStepper m_stepper;
};

} // namespace

const char* strategyName(PurchaseStrategy strategy) {
    switch (strategy) {
    case PurchaseStrategy::Balanced:
        return "balanced";
    case PurchaseStrategy::EngineFirst:
        return "engine-first";
    case PurchaseStrategy::Saver:
        return "saver";
    }
    return "?";
}

// Searches through `strategyName`, so a new strategy needs its name there and a higher count to be
// read back. `out` is left alone when nothing matches.
bool strategyFromName(const std::string& name, PurchaseStrategy& out) {
    for (int i = 0; i < kPurchaseStrategyCount; ++i) {
        if (name == strategyName(static_cast<PurchaseStrategy>(i))) {
            out = static_cast<PurchaseStrategy>(i);
            return true;
        }
    }
    return false;
}

EconomyTrace simulateEconomy(PurchaseStrategy strategy, BotPolicy policy, const EconomyGoal& goal) {
    resetBalanceProgress();
    EconomyTrace trace;
    trace.strategy = strategy;
    trace.policy = policy;
    PlanBook plans;
    double minutes = 0;
    while (static_cast<int>(trace.runs.size()) < goal.maxRuns && !everythingOpen(goal)) {
        EconomyRun run;
        run.map = highestOpen(goal.lastMap, mapKey);
        run.car = highestOpen(goal.lastCar, carKey);
        run.levels = levelsOf(run.car);
        // The menus load the balance from the store before a run; the result overlay adds the run to it.
        DataUtil::iTotalCoins = storedCoins();
        std::vector<bool> before = openFlags();
        // One session of play: the random source is seeded for the first run only.
        const BotRun played{run.map, run.car, run.levels, policy, trace.runs.empty() ? 1u : 0u};
        run.result =
            policy == BotPolicy::Planner ? plans.drive(played, goal.planBudget, trace) : playBotRun(played);
        // Counts the run that was played; a search adds its own seconds in `drive`. `minutes`
        // leaves the searches out.
        trace.simulatedSeconds += run.result.seconds;
        settleAfterRun();
        minutes += run.result.seconds / 60.0;
        run.minutesAfter = minutes;
        // The trace takes a copy, so from here on purchases and the balance are written to
        // `trace.runs.back()`, not to `run`.
        trace.runs.push_back(run);
        noteUnlocks(trace, before, true);
        // A new snapshot, or what the run opened would be noted a second time as bought.
        before = openFlags();
        buyUnlocks(goal, trace.runs.back().bought);
        // The car is looked up again because `buyUnlocks` may just have opened a higher one; the
        // upgrades then go to that car, not the one that drove.
        buyUpgrades(strategy, goal, highestOpen(goal.lastCar, carKey), trace.runs.back().bought);
        noteUnlocks(trace, before, false);
        trace.runs.back().totalCoinsAfter = storedCoins();
    }
    return trace;
}

// The parts are split by '|': a head, then R items for runs and U items for unlocks. Fractions are
// written at the stream's default of six significant digits, so 12345.678 comes back as 12345.7.
std::string encodeTrace(const EconomyTrace& trace) {
    std::ostringstream out;
    out << strategyName(trace.strategy) << ' ' << botPolicyName(trace.policy) << ' ' << trace.searches << ' '
        << trace.simulatedSeconds;
    for (const EconomyRun& run : trace.runs) {
        const BotRunResult& r = run.result;
        out << "|R " << run.map << ' ' << run.car << ' ' << run.levels[0] << ' ' << run.levels[1] << ' '
            << run.levels[2] << ' ' << run.levels[3] << ' ' << r.distance << ' ' << r.endCode << ' '
            << r.seconds << ' ' << r.coinsPicked << ' ' << r.taskCoins << ' ' << r.canisters << ' '
            << r.tasksReached << ' ' << run.totalCoinsAfter << ' ' << run.minutesAfter << ' '
            << (run.bought.empty() ? "-" : run.bought);
    }
    for (const UnlockMoment& u : trace.unlocks) {
        out << "|U " << u.item << ' ' << u.runs << ' ' << u.minutes << ' ' << (u.byTask ? 1 : 0);
    }
    return out.str();
}

// Runs and unlocks are appended, so `out` should start empty. After a false return it may hold the
// items read before the bad one.
bool decodeTrace(const std::string& line, EconomyTrace& out) {
    std::istringstream fields(line);
    std::string item;
    if (!std::getline(fields, item, '|')) {
        return false;
    }
    {
        std::istringstream head(item);
        std::string strategy, policy;
        head >> strategy >> policy >> out.searches >> out.simulatedSeconds;
        if (head.fail() || !strategyFromName(strategy, out.strategy) ||
            !botPolicyFromName(policy, out.policy)) {
            return false;
        }
    }
    while (std::getline(fields, item, '|')) {
        std::istringstream in(item);
        std::string kind;
        in >> kind;
        if (kind == "R") {
            EconomyRun run;
            BotRunResult& r = run.result;
            in >> run.map >> run.car >> run.levels[0] >> run.levels[1] >> run.levels[2] >> run.levels[3] >>
                r.distance >> r.endCode >> r.seconds >> r.coinsPicked >> r.taskCoins >> r.canisters >>
                r.tasksReached >> run.totalCoinsAfter >> run.minutesAfter;
            // What was bought may contain spaces, so it is the last field and takes the rest of
            // the item. Nothing at all here would fail the read, which is why an empty list is
            // written as "-".
            std::getline(in >> std::ws, run.bought);
            if (run.bought == "-") {
                run.bought.clear();
            }
            out.runs.push_back(run);
        } else if (kind == "U") {
            UnlockMoment u;
            int byTask = 0;
            in >> u.item >> u.runs >> u.minutes >> byTask;
            u.byTask = byTask != 0;
            out.unlocks.push_back(u);
        }
        // Catches a missing or malformed field in either kind. An item of another kind is skipped
        // without an error.
        if (in.fail()) {
            return false;
        }
    }
    return true;
}
