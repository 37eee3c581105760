#pragma once

#include "engine/base/Value.h"

#include <string>
#include <utility>
#include <vector>

// Everything that moves coins, and the bounds on the progress values read back from the store.
//
// A damaged store can hold any number in a record; every value the game computes with passes through
// these bounds first, so no price turns negative and no product overflows. Each change of the balance is
// one transaction together with what it pays for or records, and DataUtil::iTotalCoins follows only once
// the store has taken it: a crash or a failed write never leaves coins spent without their item.
namespace Progress {

// Far beyond any map's length (the longest is a few thousand metres).
constexpr int kMaxBestDistance = 1000000;
// Far beyond what play can earn; keeps every sum of coins inside an int.
constexpr int kMaxTotalCoins = 999999999;

// Beyond every part's maximum (28 at most); a run drives a damaged record's level within 1 .. this.
constexpr int kMaxPartLevel = 100;

int clampBest(long long metres);
int clampCoins(long long coins);
// A part's level for pricing and selling, held within 0 .. its maximum for the car (car 1..3, part 1..4):
// a level past the maximum has nothing more to sell.
int clampLevel(int car, int part, int level);
int maxPartLevel(int car, int part);

// The stored balance within 0 .. kMaxTotalCoins; also sets DataUtil::iTotalCoins, the balance every
// transaction below starts from.
int readTotalCoins();

// Raises a part of a car (record "car%d", level at element part + 1) by one level for price coins. False,
// with nothing changed, when the record cannot hold the level, the coins do not suffice or the store did not
// take it.
bool buyUpgrade(int car, int part, int price);
// Sets the unlocked flag (element 0) of a map or car record for the price at priceIndex of the record;
// false for a record already unlocked.
bool unlockRecord(const std::string& recordKey, size_t priceIndex);
// A run's results: the bests (element 1 of the map and car records), the run's coins added to the balance
// and "game_count" one up. The new game count, or 0 when nothing was stored: the results are then owed.
int storeRunResults(int mapId, int mapBest, int carId, int carBest, int runCoins);
// Adds coins to the balance together with the other values (flags that say the coins were paid).
bool creditCoins(int coins, std::vector<std::pair<std::string, rr::Value>> alongside);

// Owed results: a run's results the store did not take (a full disk) are kept and go into the same
// transaction as the next write above that succeeds; while owed they are also kept in a pending record
// beside the store (written when there is room), which the next process pays at its first settling. They
// are paid once: the paying transaction stores the record's id, and a record already paid is removed.
//
// Pays what is owed (reading an earlier process's pending record the first time); true when nothing is
// owed afterwards.
bool settleOwed();
bool hasOwedResults();
// The pending record's file: "owed-results.txt" beside the settings file.
std::string pendingResultsPath();
// Forgets the owed results of this process (tests; a new process starts this way).
void forgetOwedForTesting();

} // namespace Progress
