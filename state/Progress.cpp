#include "state/Progress.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "state/DataUtil.h"
#include "state/DesignTables.h"
#include "state/OwedResults.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"
#include "state/TextFormat.h"

#include <algorithm>
#include <filesystem>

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

using Writes = std::vector<std::pair<std::string, rr::Value>>;

Writes::iterator findWrite(Writes& values, const std::string& key) {
    return std::find_if(values.begin(), values.end(),
                        [&key](const auto& write) { return write.first == key; });
}

void setWrite(Writes& values, const std::string& key, rr::Value value) {
    auto at = findWrite(values, key);
    if (at != values.end()) {
        at->second = std::move(value);
    } else {
        values.emplace_back(key, std::move(value));
    }
}

// The results owed in this process; the record on disk holds them up to the last time it could be written.
struct OwedState {
    OwedResults results;
    // The results hold more than the record on disk: the next failed write tries to write it again.
    bool recordBehind = false;
    // The pending record of an earlier process is read once, at the first settling.
    bool recordLoaded = false;
};

OwedState& owedState() {
    static OwedState state;
    return state;
}

std::string pendingRecordPath() {
    const std::string store = rr::SettingsStore::getInstance()->getPath();
    const std::string dir = store.empty() ? rr::FileUtils::getInstance()->getWritablePath()
                                          : std::filesystem::path(store).parent_path().string() + "/";
    return dir + kPendingResultsFile;
}

// Adds what is owed to a transaction: each best into its record (the transaction's own copy when it
// writes that record), the coins onto its balance, the games onto the count, and the id of the pending
// record it pays. The values hold the balance under kKeyTotalCoins.
void addOwed(Writes& values) {
    const OwedResults& owed = owedState().results;
    if (owed.empty()) {
        return;
    }
    for (const auto& [key, best] : owed.bests) {
        auto write = findWrite(values, key);
        rr::ValueVector record = write != values.end()
                                     ? ReadFileUtil::splitValueVector(write->second.asString())
                                     : ReadFileUtil::getValueVectorByKey(key);
        if (record.size() > 1 && ReadFileUtil::intAt(record, 1) < best) {
            record[1] = rr::Value(std::to_string(clampBest(best)));
            setWrite(values, key, rr::Value(recordText(record)));
        }
    }
    auto total = findWrite(values, kKeyTotalCoins);
    total->second = rr::Value(clampCoins(static_cast<long long>(total->second.asInt()) + owed.coins));
    if (owed.games > 0) {
        auto games = findWrite(values, kKeyGameCount);
        const long long count = games != values.end()
                                    ? games->second.asInt()
                                    : rr::SettingsStore::getInstance()->getIntegerForKey(kKeyGameCount, 0);
        setWrite(values, kKeyGameCount,
                 rr::Value(static_cast<int>(clampTo(count + owed.games, 0, kMaxTotalCoins))));
    }
    if (!owed.recordId.empty()) {
        setWrite(values, kKeyOwedResultsPaid, rr::Value(owed.recordId));
    }
}

// Whatever is owed is paid: the pending record goes. Should its removal fail, the id stored with the
// payment keeps a later start from paying it again.
void clearOwed() {
    OwedState& state = owedState();
    if (state.results.empty() && state.results.recordId.empty()) {
        return;
    }
    state.results = OwedResults{};
    state.recordBehind = false;
    std::error_code ignored;
    std::filesystem::remove(pendingRecordPath(), ignored);
}

// Writes the pending record when the results hold more than it does and there is room for it now.
void keepOwedRecord() {
    OwedState& state = owedState();
    if (!state.recordBehind || state.results.empty()) {
        return;
    }
    const std::string id = OwedResults::newRecordId();
    if (rr::FileUtils::getInstance()->writeStringToFile(state.results.recordText(id), pendingRecordPath())) {
        state.results.recordId = id;
        state.recordBehind = false;
    }
}

// Stores the values together with what is owed. On success the balance mirror follows the stored total
// and nothing is owed any more; on failure the owed results stay, and their record is written if it can be.
bool commit(Writes values) {
    addOwed(values);
    if (!rr::SettingsStore::getInstance()->setValuesForKeys(values)) {
        keepOwedRecord();
        return false;
    }
    DataUtil::iTotalCoins = findWrite(values, kKeyTotalCoins)->second.asInt();
    clearOwed();
    return true;
}

// The pending record an earlier process left: paid already when the store holds its id, else owed.
void loadOwedRecord() {
    OwedState& state = owedState();
    if (state.recordLoaded) {
        return;
    }
    state.recordLoaded = true;
    const std::string path = pendingRecordPath();
    rr::FileUtils* files = rr::FileUtils::getInstance();
    if (!state.results.empty() || !files->isFileExist(path)) {
        return;
    }
    OwedResults record;
    if (!OwedResults::parseRecord(files->getStringFromFile(path), record)) {
        rr::Log::warning(kTag, "%s is no record of owed results; left alone", path.c_str());
        return;
    }
    if (rr::SettingsStore::getInstance()->getStringForKey(kKeyOwedResultsPaid) == record.recordId) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return;
    }
    rr::Log::info(kTag, "the results of %d earlier runs (%d coins) were owed; storing them now", record.games,
                  record.coins);
    state.results = std::move(record);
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
    const size_t element = static_cast<size_t>(part + 1);
    int coins = clampCoins(DataUtil::iTotalCoins);
    if (record.size() <= element) {
        rr::Log::error(kTag, "car record \"%s\" is damaged; upgrade not sold", key.c_str());
        return false;
    }
    int level = clampLevel(car, part, ReadFileUtil::intAt(record, element));
    if (price < 0 || price > coins || level >= maxPartLevel(car, part)) {
        return false;
    }
    record[element] = rr::Value(std::to_string(level + 1));
    if (!commit({{key, rr::Value(recordText(record))}, {kKeyTotalCoins, rr::Value(coins - price)}})) {
        rr::Log::error(kTag, "the upgrade of %s could not be stored; no coins were taken", key.c_str());
        return false;
    }
    return true;
}

bool unlockRecord(const std::string& recordKey, size_t priceIndex) {
    rr::ValueVector record = ReadFileUtil::getValueVectorByKey(recordKey);
    int coins = clampCoins(DataUtil::iTotalCoins);
    int price = storedPrice(record, priceIndex);
    // An item already unlocked is not sold again (a second tap on the dialog, a host writing the flag).
    if (record.empty() || ReadFileUtil::intAt(record, 0) == 1 || price > coins) {
        return false;
    }
    record[0] = rr::Value("1");
    if (!commit({{recordKey, rr::Value(recordText(record))}, {kKeyTotalCoins, rr::Value(coins - price)}})) {
        rr::Log::error(kTag, "the unlock of %s could not be stored; no coins were taken", recordKey.c_str());
        return false;
    }
    return true;
}

int storeRunResults(int mapId, int mapBest, int carId, int carBest, int runCoins) {
    rr::SettingsStore* store = rr::SettingsStore::getInstance();
    std::vector<std::pair<std::string, rr::Value>> values;
    auto withBest = [&values](const std::string& key, int best) {
        rr::ValueVector record = ReadFileUtil::getValueVectorByKey(key);
        // A record too short for its best keeps its shape; the next migration repairs it.
        if (record.size() > 1) {
            record[1] = rr::Value(std::to_string(clampBest(best)));
            values.emplace_back(key, rr::Value(recordText(record)));
        }
    };
    withBest(textWithNumber(kKeyMapFormat, mapId), mapBest);
    withBest(textWithNumber(kKeyCarFormat, carId), carBest);
    int coins = clampCoins(static_cast<long long>(clampCoins(DataUtil::iTotalCoins)) + std::max(runCoins, 0));
    int gameCount =
        static_cast<int>(clampTo(store->getIntegerForKey(kKeyGameCount, 0), 0, kMaxTotalCoins)) + 1;
    values.emplace_back(kKeyTotalCoins, rr::Value(coins));
    values.emplace_back(kKeyGameCount, rr::Value(gameCount));
    const int owedGames = owedState().results.games;
    if (!commit(values)) {
        owedState().results.addRun(runCoins, textWithNumber(kKeyMapFormat, mapId), mapBest,
                                   textWithNumber(kKeyCarFormat, carId), carBest);
        owedState().recordBehind = true;
        keepOwedRecord();
        rr::Log::error(kTag,
                       "the run's results could not be stored; they stay owed and go with the next write");
        return 0;
    }
    return gameCount + owedGames;
}

bool creditCoins(int coins, std::vector<std::pair<std::string, rr::Value>> alongside) {
    int total = clampCoins(static_cast<long long>(clampCoins(DataUtil::iTotalCoins)) + std::max(coins, 0));
    alongside.emplace_back(kKeyTotalCoins, rr::Value(total));
    if (!commit(std::move(alongside))) {
        rr::Log::error(kTag, "%d coins could not be stored; they stay owed", coins);
        return false;
    }
    return true;
}

bool settleOwed() {
    loadOwedRecord();
    if (owedState().results.empty()) {
        return true;
    }
    return commit({{kKeyTotalCoins, rr::Value(readTotalCoins())}});
}

bool hasOwedResults() {
    return !owedState().results.empty();
}

std::string pendingResultsPath() {
    return pendingRecordPath();
}

void forgetOwedForTesting() {
    owedState() = OwedState{};
}

} // namespace Progress
