/*
 * Applies purchases, unlocks and earnings to the saved progress. Each operation works from the
 * coin total in DataUtil::iTotalCoins, reads the records it needs from the store, and hands all
 * changed values back in a single store call. The total in memory changes only once that call has
 * succeeded, so a failure leaves it as it was. readTotalCoins has to run first, since the other
 * functions trust the mirror and do not read the stored total.
 */
#include "state/Progress.h"

#include "engine/base/Log.h"
#include "engine/io/SettingsStore.h"
#include "state/DataUtil.h"
#include "state/DesignTables.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"
#include "state/TextFormat.h"

#include <algorithm>

namespace Progress {
namespace {

constexpr const char* kTag = "progress";

long long clampTo(long long value, long long low, long long high) {
    return std::min(std::max(value, low), high);
}

// The record as it is stored: every value's text followed by "|".
std::string recordText(const rr::ValueVector& values) {
    std::string text;
    for (const rr::Value& value : values) {
        text += value.asString();
        text += '|';
    }
    return text;
}

int storedPrice(const rr::ValueVector& record, size_t index) {
    return clampCoins(ReadFileUtil::intAt(record, index));
}

} // namespace

// Takes long long so that a caller can pass a sum wider than int and have it limited before the
// narrowing cast.
int clampBest(long long metres) {
    return static_cast<int>(clampTo(metres, 0, kMaxBestDistance));
}

int clampCoins(long long coins) {
    return static_cast<int>(clampTo(coins, 0, kMaxTotalCoins));
}

int maxPartLevel(int car, int part) {
    // Keeps the index inside the table. An unknown car or part gets a maximum of 1.
    if (car < 1 || car > kCarCount || part < 1 || part > kCarPartCount) {
        return 1;
    }
    return arrCarMaxLevel[(car - 1) * kCarPartCount + (part - 1)];
}

int clampLevel(int car, int part, int level) {
    return static_cast<int>(clampTo(level, 0, maxPartLevel(car, part)));
}

int readTotalCoins() {
    // Only the mirror is limited here; the stored value is not rewritten.
    DataUtil::iTotalCoins = clampCoins(rr::SettingsStore::getInstance()->getIntegerForKey(kKeyTotalCoins));
    return DataUtil::iTotalCoins;
}

bool buyUpgrade(int car, int part, int price) {
    const std::string key = textWithNumber(kKeyCarFormat, car);
    rr::ValueVector record = ReadFileUtil::getValueVectorByKey(key);
    // Element 0 is the unlocked flag and element 1 the best distance, so the level of part 1 sits
    // at element 2 and that of part 4 at element 5.
    const size_t element = static_cast<size_t>(part + 1);
    int coins = clampCoins(DataUtil::iTotalCoins);
    if (record.size() <= element) {
        rr::Log::error(kTag, "car record \"%s\" is damaged; upgrade not sold", key.c_str());
        return false;
    }
    // A stored level beyond the table is pulled back: 30 for part 1 of car 1 reads as its maximum
    // of 22, and the sale is then refused.
    int level = clampLevel(car, part, ReadFileUtil::intAt(record, element));
    // A negative price would add coins, so it is refused. A price equal to the coins held is
    // accepted and leaves 0.
    if (price < 0 || price > coins || level >= maxPartLevel(car, part)) {
        return false;
    }
    record[element] = rr::Value(std::to_string(level + 1));
    // The new level and the reduced total go in the same call, so that neither is handed over
    // without the other.
    if (!rr::SettingsStore::getInstance()->setValuesForKeys(
            {{key, rr::Value(recordText(record))}, {kKeyTotalCoins, rr::Value(coins - price)}})) {
        rr::Log::error(kTag, "the upgrade of %s could not be stored; no coins were taken", key.c_str());
        return false;
    }
    DataUtil::iTotalCoins = coins - price;
    return true;
}

bool unlockRecord(const std::string& recordKey, size_t priceIndex) {
    rr::ValueVector record = ReadFileUtil::getValueVectorByKey(recordKey);
    int coins = clampCoins(DataUtil::iTotalCoins);
    // The price comes from the record itself, and its position is the caller's to give because map
    // and car records differ in layout. A negative stored price counts as 0.
    int price = storedPrice(record, priceIndex);
    // An item already unlocked is not sold again (a second tap on the dialog, a host writing the flag).
    if (record.empty() || ReadFileUtil::intAt(record, 0) == 1 || price > coins) {
        return false;
    }
    record[0] = rr::Value("1");
    if (!rr::SettingsStore::getInstance()->setValuesForKeys(
            {{recordKey, rr::Value(recordText(record))}, {kKeyTotalCoins, rr::Value(coins - price)}})) {
        rr::Log::error(kTag, "the unlock of %s could not be stored; no coins were taken", recordKey.c_str());
        return false;
    }
    DataUtil::iTotalCoins = coins - price;
    return true;
}

int storeRunResults(int mapId, int mapBest, int carId, int carBest, int runCoins) {
    rr::SettingsStore* store = rr::SettingsStore::getInstance();
    std::vector<std::pair<std::string, rr::Value>> values;
    auto withBest = [&values](const std::string& key, int best) {
        rr::ValueVector record = ReadFileUtil::getValueVectorByKey(key);
        // A record too short for its best keeps its shape; the next migration repairs it.
        if (record.size() > 1) {
            // The given best is written as it stands, without comparing it with the stored one, so
            // the caller must pass the larger of the old best and this run's distance.
            record[1] = rr::Value(std::to_string(clampBest(best)));
            values.emplace_back(key, rr::Value(recordText(record)));
        }
    };
    withBest(textWithNumber(kKeyMapFormat, mapId), mapBest);
    withBest(textWithNumber(kKeyCarFormat, carId), carBest);
    // Added as long long, since two large ints could overflow before the limit is applied. A
    // negative run amount counts as 0.
    int coins = clampCoins(static_cast<long long>(clampCoins(DataUtil::iTotalCoins)) + std::max(runCoins, 0));
    // Limited before the 1 is added, so the count cannot overflow and is at least 1. That leaves 0
    // free to mean that storing failed.
    int gameCount =
        static_cast<int>(clampTo(store->getIntegerForKey(kKeyGameCount, 0), 0, kMaxTotalCoins)) + 1;
    values.emplace_back(kKeyTotalCoins, rr::Value(coins));
    values.emplace_back(kKeyGameCount, rr::Value(gameCount));
    if (!store->setValuesForKeys(values)) {
        rr::Log::error(kTag, "the run's results could not be stored");
        return 0;
    }
    DataUtil::iTotalCoins = coins;
    return gameCount;
}

// The caller's extra values are stored in the same call as the new total, so a record of the
// payment can go with the coins it pays. The vector is taken by value because the total is
// appended to it.
bool creditCoins(int coins, std::vector<std::pair<std::string, rr::Value>> alongside) {
    int total = clampCoins(static_cast<long long>(clampCoins(DataUtil::iTotalCoins)) + std::max(coins, 0));
    alongside.emplace_back(kKeyTotalCoins, rr::Value(total));
    if (!rr::SettingsStore::getInstance()->setValuesForKeys(alongside)) {
        rr::Log::error(kTag, "%d coins could not be stored; they stay owed", coins);
        // The mirror is still unchanged here, so a later retry adds the coins only once to it.
        return false;
    }
    DataUtil::iTotalCoins = total;
    return true;
}

} // namespace Progress
