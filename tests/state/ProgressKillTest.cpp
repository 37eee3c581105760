// A child process buys, unlocks and ends runs on a real settings file and is killed with SIGKILL at
// seeded random moments. After every kill the file must be whole, nothing the child saw committed may be
// lost, and the balance must match what was bought and earned: coins never move without their item.
#include "state/Progress.h"

#include "engine/io/SettingsStore.h"
#include "state/DataUtil.h"
#include "state/DesignTables.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"
#include "support/TempDirectory.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kStartCoins = 50000000;
// Every run pays the same amount, which lets expectedCoins() work out the earnings from the game
// count alone.
constexpr int kRunCoins = 250;
constexpr int kKills = 240;

// What the store holds, as the invariants need it.
struct State {
    int coins = 0;
    int games = 0;
    // The child sends a State through the pipe as raw bytes, so the members must stay plain
    // numbers and fixed arrays. Part levels lie car by car, at (car - 1) * kCarPartCount + part -
    // 1.
    std::array<int, kCarCount * kCarPartCount> levels{};
    // Maps come first and cars follow from index kMapCount.
    std::array<int, kMapCount + kCarCount> unlocked{};
    std::array<int, kMapCount + kCarCount> bests{};
};

std::string mapKey(int map) {
    return "map" + std::to_string(map);
}
std::string carKey(int car) {
    return "car" + std::to_string(car);
}

// Reads through a connection of its own, the way a later launch would.
bool readState(const std::string& path, State& state, std::string& problem) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error and not a new empty database. Write
    // access lets SQLite recover what a killed writer left half done.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        problem = "cannot open";
        sqlite3_close(db);
        return false;
    }
    auto text = [db](const std::string& key) {
        sqlite3_stmt* statement = nullptr;
        std::string value;
        sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* bytes = sqlite3_column_text(statement, 0);
            value = bytes ? reinterpret_cast<const char*>(bytes) : "";
        }
        sqlite3_finalize(statement);
        return value;
    };
    // Steps over one bar per index and lets atoi stop at the next: index 2 of "1|0|21|1|" starts
    // at offset 4 and gives 21. The record must hold at least that many bars.
    auto field = [](const std::string& record, int index) {
        size_t start = 0;
        for (int i = 0; i < index; ++i) {
            start = record.find('|', start) + 1;
        }
        return std::atoi(record.c_str() + start);
    };
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    std::string verdict = sqlite3_step(check) == SQLITE_ROW
                              ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0))
                              : "no verdict";
    sqlite3_finalize(check);
    if (verdict != "ok") {
        problem = "integrity_check: " + verdict;
        sqlite3_close(db);
        return false;
    }
    // These are separate queries outside a transaction, so nobody may write meanwhile. The child
    // calls this between its own transactions, the parent before the first fork or after a child
    // is dead.
    state.coins = std::atoi(text(kKeyTotalCoins).c_str());
    state.games = std::atoi(text(kKeyGameCount).c_str());
    for (int map = 1; map <= kMapCount; ++map) {
        std::string record = text(mapKey(map));
        state.unlocked[map - 1] = field(record, 0);
        state.bests[map - 1] = field(record, 1);
    }
    for (int car = 1; car <= kCarCount; ++car) {
        std::string record = text(carKey(car));
        state.unlocked[kMapCount + car - 1] = field(record, 0);
        state.bests[kMapCount + car - 1] = field(record, 1);
        for (int part = 1; part <= kCarPartCount; ++part) {
            state.levels[(car - 1) * kCarPartCount + part - 1] = field(record, part + 1);
        }
    }
    sqlite3_close(db);
    return true;
}

// The balance the stored items and runs account for.
int expectedCoins(const State& s) {
    long long coins = kStartCoins + static_cast<long long>(kRunCoins) * s.games;
    for (int car = 1; car <= kCarCount; ++car) {
        for (int part = 1; part <= kCarPartCount; ++part) {
            // A part starts at level 1, and each step up was paid at the price of the level it
            // left: a part at level 3 has cost the prices of levels 1 and 2.
            for (int level = 1; level < s.levels[(car - 1) * kCarPartCount + part - 1]; ++level) {
                coins -= getPartUpgradePrice(part, level, car);
            }
        }
        // An item open from the start was never bought, so its cost is not taken off.
        coins -= s.unlocked[kMapCount + car - 1] && arrCarOpen[car - 1] == 0 ? arrCarCost[car - 1] : 0;
    }
    for (int map = 1; map <= kMapCount; ++map) {
        coins -= s.unlocked[map - 1] && arrMapOpen[map - 1] == 0 ? arrMapCost[map - 1] : 0;
    }
    return static_cast<int>(coins);
}

// Never returns: buys, unlocks and ends runs until it is killed, reporting each committed state.
[[noreturn]] void childLoop(const std::string& path, int report, unsigned seed) {
    // Has the kernel kill the child if the test process dies first, so no stray writer goes on
    // using the file.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    rr::SettingsStore::getInstance()->open(path);
    Progress::readTotalCoins();
    std::mt19937 random(seed);
    for (int step = 0; step < 100000; ++step) {
        bool done = false;
        switch (random() % 3) {
        case 0: {
            int car = 1 + static_cast<int>(random() % kCarCount);
            int part = 1 + static_cast<int>(random() % kCarPartCount);
            // The price has to fit the level stored now, so the level is read again for each
            // purchase; part 1 is element 2, after the open flag and the best distance.
            int level = ReadFileUtil::intAt(ReadFileUtil::getValueVectorByKey(carKey(car)), part + 1);
            done = Progress::buyUpgrade(car, part, getPartUpgradePrice(part, level, car));
            break;
        }
        case 1: {
            int which = static_cast<int>(random() % (kMapCount + kCarCount));
            // The second argument is the position of the cost in the record: 2 for a map, 6 for a
            // car, whose four part levels come before it.
            done = which < kMapCount ? Progress::unlockRecord(mapKey(which + 1), 2)
                                     : Progress::unlockRecord(carKey(which - kMapCount + 1), 6);
            break;
        }
        default:
            done = Progress::storeRunResults(1 + static_cast<int>(random() % kMapCount),
                                             static_cast<int>(random() % 5000),
                                             1 + static_cast<int>(random() % kCarCount),
                                             static_cast<int>(random() % 5000), kRunCoins) != 0;
        }
        State state;
        std::string problem;
        // The state is reported after its step has committed. A kill in between loses the report
        // and not the step, so the parent's last report can lag behind the file but never run
        // ahead of it.
        if (done && readState(path, state, problem)) {
            (void)!write(report, &state, sizeof state);
        }
    }
    // _exit skips exit handlers and destructors, so a child that runs out of steps does not go on
    // into the parent's test or remove its directory.
    _exit(0);
}

TEST(ProgressKillTest, EveryKillLeavesAWholeStoreAndCoinsMatchTheirItems) {
    // On tmpfs where there is one: a kill stops a process, it does not cut the power, so the syncs of
    // every commit would only slow the trials down.
    rr::test::TempDirectory fallback;
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/" : fallback.path();
    const std::string dir = base + "ridgerun-kill-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(dir);
    struct Cleanup {
        std::string dir;
        ~Cleanup() {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    } cleanup{dir};
    const std::string path = dir + "settings.db";
    {
        // The store goes out of scope before the first fork, because an SQLite connection must not
        // be carried into a child process.
        rr::SettingsStore store;
        ASSERT_TRUE(store.open(path));
        for (int map = 1; map <= kMapCount; ++map) {
            store.setStringForKey(mapKey(map), std::to_string(arrMapOpen[map - 1]) + "|0|" +
                                                   std::to_string(arrMapCost[map - 1]) + "|");
        }
        for (int car = 1; car <= kCarCount; ++car) {
            store.setStringForKey(carKey(car), std::to_string(arrCarOpen[car - 1]) + "|0|1|1|1|1|" +
                                                   std::to_string(arrCarCost[car - 1]) + "|");
        }
        store.setIntegerForKey(kKeyTotalCoins, kStartCoins);
    }
    std::mt19937 random(20261224);
    State committed;
    std::string startProblem;
    ASSERT_TRUE(readState(path, committed, startProblem)) << startProblem;
    int committedSteps = 0;
    for (int trial = 0; trial < kKills; ++trial) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            // The child draws its seed from its own copy of the generator; the parent's copy moves
            // on with the delay below, so the next child gets another seed.
            childLoop(path, pipeFds[1], static_cast<unsigned>(random()));
        }
        // With its own write end still open the parent would never see the end of the pipe, and
        // the read loop below would wait for ever.
        close(pipeFds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 7000));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, with its file locks released, before the database
        // is opened again.
        waitpid(child, &status, 0);
        State reported;
        // The pipe keeps what was written before the kill. The last complete State wins; if none
        // came, committed still holds the state after the previous kill, which is a valid lower
        // bound.
        while (read(pipeFds[0], &reported, sizeof reported) == static_cast<ssize_t>(sizeof reported)) {
            committed = reported;
            ++committedSteps;
        }
        close(pipeFds[0]);

        State now;
        std::string problem;
        ASSERT_TRUE(readState(path, now, problem)) << "after kill " << trial << ": " << problem;
        ASSERT_EQ(now.coins, expectedCoins(now))
            << "after kill " << trial << ": coins moved without their item";
        // Not an equality: the child may have committed a step it had no time to report.
        ASSERT_GE(now.games, committed.games) << "after kill " << trial;
        for (size_t i = 0; i < now.levels.size(); ++i) {
            ASSERT_GE(now.levels[i], committed.levels[i]) << "after kill " << trial << ", level " << i;
        }
        for (size_t i = 0; i < now.unlocked.size(); ++i) {
            ASSERT_GE(now.unlocked[i], committed.unlocked[i]) << "after kill " << trial << ", record " << i;
        }
        committed = now;
    }
    // Most kills must land after steps that did commit, or the test proved nothing (a slow machine
    // starts its children later, so the bound is loose).
    EXPECT_GT(committedSteps, kKills / 4);
    std::printf("%d kills, %d committed steps seen before them\n", kKills, committedSteps);
}

} // namespace
