/*
 * Adds up the results of unpaid runs and turns them into a record's text and back. addRun folds a
 * run into the sums and bests, recordText writes them under the id it is given, and parseRecord
 * rebuilds the fields from such text. Sums and parsed numbers share one ceiling, so a loaded
 * record can take further runs like one built in this process.
 */
#include "state/OwedResults.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <random>
#include <sstream>

namespace {

// Far beyond what any sum of runs can owe; a damaged record cannot make a later sum overflow.
constexpr long long kMaxOwed = 999999999;

bool readCount(std::istringstream& in, int& out) {
    long long value = -1;
    // Reading through a long long lets a value such as 3000000000 be refused before the cast could
    // change it.
    if (!(in >> value) || value < 0 || value > kMaxOwed) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

bool isRecordKey(const std::string& key) {
    return (key.rfind("map", 0) == 0 || key.rfind("car", 0) == 0) && key.size() <= 8;
}

} // namespace

void OwedResults::addRun(int runCoins, const std::string& mapKey, int mapBest, const std::string& carKey,
                         int carBest) {
    // Summed in long long because two ints can pass the int range: 999999990 owed plus 50 stops at
    // 999999999. A negative run counts as 0.
    coins = static_cast<int>(
        std::min<long long>(static_cast<long long>(coins) + std::max(runCoins, 0), kMaxOwed));
    games = static_cast<int>(std::min<long long>(static_cast<long long>(games) + 1, kMaxOwed));
    bests[mapKey] = std::max(bests[mapKey], mapBest);
    bests[carKey] = std::max(bests[carKey], carBest);
}

std::string OwedResults::recordText(const std::string& id) const {
    std::string text = "id " + id + "\n";
    text += "coins " + std::to_string(coins) + "\n";
    text += "games " + std::to_string(games) + "\n";
    for (const auto& [key, best] : bests) {
        text += "best " + key + " " + std::to_string(best) + "\n";
    }
    return text;
}

bool OwedResults::parseRecord(const std::string& text, OwedResults& out) {
    // Filled apart from out, so a bad line halfway leaves the caller's results as they were.
    OwedResults record;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string name;
        in >> name;
        bool ok = true;
        if (name == "id") {
            ok = static_cast<bool>(in >> record.recordId);
        } else if (name == "coins") {
            ok = readCount(in, record.coins);
        } else if (name == "games") {
            ok = readCount(in, record.games);
        } else if (name == "best") {
            std::string key;
            int best = 0;
            ok = (in >> key) && isRecordKey(key) && readCount(in, best);
            if (ok) {
                // A repeated key keeps its larger distance: 900, then 1180, gives 1180.
                record.bests[key] = std::max(record.bests[key], best);
            }
        } else {
            // A blank line passes; an unknown name rejects the whole text.
            ok = name.empty();
        }
        if (!ok) {
            return false;
        }
    }
    if (record.recordId.empty()) {
        return false;
    }
    out = std::move(record);
    return true;
}

std::string OwedResults::newRecordId() {
    std::random_device source;
    const uint64_t id = (static_cast<uint64_t>(source()) << 32) ^ source();
    // Sixteen zero-padded hex digits and the terminator take 17 of these 20 bytes.
    char text[20];
    std::snprintf(text, sizeof text, "%016" PRIx64, id);
    return text;
}
