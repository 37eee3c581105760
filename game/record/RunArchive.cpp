#include "game/record/RunArchive.h"

#include "game/BoardUploader.h"
#include "game/DailyChallenge.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "state/DataUtil.h"
#include "state/SettingsKeys.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kTag = "RunArchive";
constexpr const char* kRunPrefix = "run-";
constexpr const char* kExtension = ".rrrun";
// The highest number a run's name holds (nine digits).
constexpr long kLastRunNumber = 999999999;

bool s_storing = true;
bool s_ghostAllowed = true;

std::unique_ptr<RunRecording>& lastSlot() {
    static std::unique_ptr<RunRecording> slot;
    return slot;
}

// The number of a "run-NNNNNN.rrrun" name, or -1 for any other name.
long runNumber(const std::string& name) {
    const std::string prefix = kRunPrefix, extension = kExtension;
    if (name.size() <= prefix.size() + extension.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
        return -1;
    }
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) {
        return -1;
    }
    return std::stol(digits);
}

std::vector<long> storedRunNumbers(const std::string& dir) {
    std::vector<long> numbers;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const long number = runNumber(entry.path().filename().string());
        if (number >= 0) {
            numbers.push_back(number);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::string runPath(const std::string& dir, long number) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%06ld%s", kRunPrefix, number, kExtension);
    return dir + name;
}

bool write(const RunRecording& recording, const std::string& path) {
    std::string error;
    if (!recording.writeFile(path, error)) {
        rr::Log::error(kTag, "%s", error.c_str());
        return false;
    }
    return true;
}

// Gives the kept runs the numbers 1, 2, ... (0, 1, ... when there is a run 0) in their order, so the next
// one has a name again once the last has the highest number a name holds. The numbers are sorted and
// distinct, so each target is at most its source and above every file already moved: no rename lands
// on a kept file.
std::vector<long> renumber(const std::string& dir, const std::vector<long>& numbers) {
    const long first = numbers.front() == 0 ? 0 : 1;
    for (size_t i = 0; i < numbers.size(); ++i) {
        const long target = first + static_cast<long>(i);
        std::error_code ec;
        if (numbers[i] != target) {
            fs::rename(runPath(dir, numbers[i]), runPath(dir, target), ec);
        }
        if (ec) {
            rr::Log::error(kTag, "cannot renumber %s: %s", runPath(dir, numbers[i]).c_str(),
                           ec.message().c_str());
        }
    }
    return storedRunNumbers(dir);
}

// Keeps the run as the next numbered one and prunes the oldest; the path written, or empty.
std::string keepInHistory(const RunRecording& recording, const std::string& dir) {
    std::vector<long> numbers = storedRunNumbers(dir);
    if (!numbers.empty() && numbers.back() >= kLastRunNumber) {
        numbers = renumber(dir, numbers);
    }
    const long next = numbers.empty() ? 1 : numbers.back() + 1;
    if (next > kLastRunNumber) {
        rr::Log::error(kTag, "cannot number the run after %s", runPath(dir, numbers.back()).c_str());
        return {};
    }
    const std::string path = runPath(dir, next);
    if (!write(recording, path)) {
        return {};
    }
    numbers.push_back(next);
    std::error_code ec;
    for (size_t i = 0; i + RunArchive::kKeptRuns < numbers.size(); ++i) {
        fs::remove(runPath(dir, numbers[i]), ec);
    }
    return path;
}

} // namespace

std::string RunArchive::directory() {
    return rr::FileUtils::getInstance()->getWritablePath() + "runs/";
}

std::string RunArchive::bestPath(int mapId, int carId) {
    char name[48];
    std::snprintf(name, sizeof name, "best-map%d-car%d%s", mapId, carId, kExtension);
    return directory() + name;
}

void RunArchive::store(const RunRecording& recording) {
    setLastRecording(recording);
    if (!s_storing) {
        return;
    }
    const std::string dir = directory();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        rr::Log::error(kTag, "cannot create %s: %s", dir.c_str(), ec.message().c_str());
        return;
    }
    const std::string path = keepInHistory(recording, dir);

    // Only a run whose results were kept can be the best: a run left through the pause menu counts for
    // nothing, so it must not replace the run that set the stored best.
    RunRecording best;
    const bool counts = recording.endCode != 0;
    // A daily challenge's run goes to its day's board, every time (the board keeps the best); its levels
    // are not the player's, so it is no best of the map and car.
    const std::string day = counts ? DailyChallenge::openDayOf(recording, DataUtil::getTimeStamp()) : "";
    if (!day.empty()) {
        BoardUploader::enqueue(recording, day);
    } else if (counts &&
               (!loadBest(recording.mapId, recording.carId, best) || recording.distance > best.distance)) {
        write(recording, bestPath(recording.mapId, recording.carId));
        BoardUploader::enqueue(recording);
    }
    if (!path.empty()) {
        rr::Log::info(kTag, "run recorded: %s (%u steps, %d m, %d coins, end code %d, digest %016" PRIx64 ")",
                      path.c_str(), recording.steps, recording.distance, recording.coins, recording.endCode,
                      recording.endDigest);
    }
}

bool RunArchive::loadBest(int mapId, int carId, RunRecording& out) {
    const std::string path = bestPath(mapId, carId);
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        return false;
    }
    std::string error;
    if (!RunRecording::readFile(path, out, error)) {
        rr::Log::warning(kTag, "skipped: %s", error.c_str());
        return false;
    }
    if (out.mapId != mapId || out.carId != carId) {
        rr::Log::warning(kTag, "skipped: %s holds a run of map %d with car %d", path.c_str(), out.mapId,
                         out.carId);
        return false;
    }
    return true;
}

void RunArchive::setStoring(bool on) {
    s_storing = on;
}

bool RunArchive::isStoring() {
    return s_storing;
}

void RunArchive::setGhostAllowed(bool on) {
    s_ghostAllowed = on;
}

bool RunArchive::isGhostWanted() {
    return s_ghostAllowed && rr::SettingsStore::getInstance()->getBoolForKey(kKeyGhost, true);
}

const RunRecording* RunArchive::lastRecording() {
    return lastSlot().get();
}

void RunArchive::setLastRecording(const RunRecording& recording) {
    lastSlot() = std::make_unique<RunRecording>(recording);
}
