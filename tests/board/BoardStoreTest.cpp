/*
 * Exercises the run store directly, without a board server or a verifier, once over a SQLite file
 * and once over a PostgreSQL database. The fixture only settles where the store is, in m_where;
 * the cases open their own stores there, so several handles can share one database. A run goes
 * through submit and claimNext to finishProven, and the cases check what each step answers and
 * what top, run and counts show afterwards. The raw statements go around the store, so rows can be
 * laid down before a store has migrated them.
 */
#include "BoardFixture.h"

#include <set>
#include <sqlite3.h>

using namespace boardtest;
using namespace testsupport;

namespace {

// The store's own cases, on both backends: its schema's migrations and its claims.
class BoardStoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    // The SQLite branch returns before PostgreSQL is asked for, so those cases need no server. A
    // skip or a failed ASSERT in SetUp keeps GoogleTest from running the test body, so no case
    // runs with m_where unset.
    void SetUp() override {
        const std::string dir = makeTempDir("board-store");
        if (GetParam() == StoreKind::Sqlite) {
            m_where = dir + "/board.db";
            return;
        }
        if (!TestPostgres::installed()) {
            GTEST_SKIP() << TestPostgres::kNotInstalled;
        }
        std::string reason;
        TestPostgres* server = TestPostgres::shared(reason);
        ASSERT_TRUE(server) << reason;
        m_where = server->newDatabase();
    }

    // One statement straight to the store, as an older board would have written it.
    void raw(const std::string& sql) {
        // A failed ASSERT in here returns from raw alone; the calling case records the failure and
        // goes on.
        std::string error;
        if (GetParam() == StoreKind::Postgres) {
            ASSERT_TRUE(TestPostgres::exec(m_where, sql, error)) << sql << ": " << error;
            return;
        }
        // Opened and closed for each statement, so no connection of the test's holds the file when
        // a store opens it.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(m_where.c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        const int status = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        // The message is null on success. It is copied before sqlite3_free, and the status is
        // asserted after the close, so a failing statement leaks neither.
        error = message ? message : "";
        sqlite3_free(message);
        sqlite3_close(db);
        ASSERT_EQ(status, SQLITE_OK) << sql << ": " << error;
    }

    // The number keeps digests apart: submission(9) has "digest-9" and time 1009. With the default
    // key and name, a case's runs belong to one player.
    static BoardStore::Submission submission(int n, const std::string& key = std::string(64, 'a'),
                                             const std::string& name = "Runner") {
        BoardStore::Submission s;
        s.digest = "digest-" + std::to_string(n);
        s.key = key;
        s.name = name;
        s.address = "127.0.0.1";
        s.recording = "recording " + std::to_string(n);
        s.submittedAt = 1000 + n;
        return s;
    }

    // Map and car are fixed, which is why the cases read their results from the board {"", 2, 3}.
    static RunProof proven(int distance, int coins) {
        RunProof proof;
        proof.verdict = RunProof::Verdict::Proven;
        proof.map = 2;
        proof.car = 3;
        proof.distance = distance;
        proof.coins = coins;
        return proof;
    }

    std::string m_where;
};

} // namespace

// A store of the first schema (for SQLite, a file exactly as the first board wrote it, with no record of
// its version) keeps its players, runs, queue and boards through the migrations, and opening it again
// migrates nothing.
TEST_P(BoardStoreTest, MigrationsKeepWhatAnOlderSchemaHeld) {
    std::string error;
    if (GetParam() == StoreKind::Sqlite) {
        for (const char* sql :
             {"CREATE TABLE players(key TEXT PRIMARY KEY, name TEXT NOT NULL)",
              "CREATE UNIQUE INDEX players_name ON players(name COLLATE NOCASE)",
              "CREATE TABLE runs(id INTEGER PRIMARY KEY, digest TEXT NOT NULL UNIQUE, key TEXT NOT NULL,"
              " address TEXT NOT NULL, state TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '',"
              " attempts INTEGER NOT NULL DEFAULT 0, map INTEGER NOT NULL DEFAULT 0, car INTEGER NOT NULL "
              "DEFAULT 0,"
              " distance INTEGER NOT NULL DEFAULT 0, coins INTEGER NOT NULL DEFAULT 0, submitted INTEGER NOT "
              "NULL,"
              " proven INTEGER NOT NULL DEFAULT 0, recording BLOB NOT NULL)",
              "CREATE INDEX runs_queue ON runs(state, id)",
              "CREATE TABLE bests(map INTEGER NOT NULL, car INTEGER NOT NULL, key TEXT NOT NULL,"
              " run INTEGER NOT NULL, distance INTEGER NOT NULL, coins INTEGER NOT NULL, PRIMARY KEY(map, "
              "car, key))",
              "CREATE INDEX bests_rank ON bests(map, car, distance DESC, coins DESC, run)"}) {
            raw(sql);
        }
    } else {
        // Stops at version 1, so the rows below go in under the old columns and openBoardStore has
        // the later migrations to do.
        ASSERT_TRUE(migrateBoardStore(m_where, 1, error)) << error;
    }
    // Not the key of 64 a's that submission() uses, so the run submitted after the migration comes
    // from another player.
    const std::string key(64, 'b');
    raw("INSERT INTO players(key, name) VALUES('" + key + "', 'Old Timer')");
    // Runs 1 and 2, numbered by the store.
    raw("INSERT INTO runs(digest, key, address, state, attempts, map, car, distance, coins, submitted, "
        "proven,"
        " recording) VALUES('d1', '" +
        key + "', '::1', 'proven', 1, 1, 2, 345, 6, 100, 101, 'RRRUN one')");
    raw("INSERT INTO runs(digest, key, address, state, submitted, recording) VALUES('d2', '" + key +
        "', '::1', 'queued', 102, 'RRRUN two')");
    // Written by hand, this row must agree with run 1 above: same map, car, distance and coins.
    raw("INSERT INTO bests(map, car, key, run, distance, coins) VALUES(1, 2, '" + key + "', 1, 345, 6)");

    std::unique_ptr<BoardStore> store = openBoardStore(m_where, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->schemaVersion(), BoardStore::kSchemaVersion);
    const std::optional<BoardStore::Run> old = store->run(1);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->state, "proven");
    EXPECT_EQ(old->name, "Old Timer");
    // The old schema had no day, so a migrated run has an empty one and stays on the board read
    // with "" below.
    EXPECT_EQ(old->day, "");
    EXPECT_EQ(old->recording, "RRRUN one");
    const std::vector<BoardStore::Entry> top = store->top({"", 1, 2}, 10);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].runId, 1);
    EXPECT_EQ(top[0].distance, 345);
    EXPECT_EQ(store->playerEntry({"", 1, 2}, key)->rank, 1);
    // Run 1 is already proven, so the one run left to claim is number 2, still queued from the old
    // schema.
    BoardStore::Claim claim;
    ASSERT_TRUE(store->claimNext(60, claim));
    EXPECT_EQ(claim.id, 2);
    EXPECT_EQ(claim.recording, "RRRUN two");
    int64_t id = 0;
    EXPECT_EQ(store->submit(submission(9), id), BoardStore::SubmitResult::Queued);
    // Numbering goes on after the two migrated runs.
    EXPECT_EQ(id, 3);
    store.reset();

    std::unique_ptr<BoardStore> again = openBoardStore(m_where, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->schemaVersion(), BoardStore::kSchemaVersion);
    // Run 1 is proven, run 2 is still under its 60-second claim, and run 3 waits in the queue.
    EXPECT_EQ(again->counts().proven, 1);
    EXPECT_EQ(again->counts().verifying, 1);
    EXPECT_EQ(again->counts().queued, 1);
}

// A worker that died holds its run only until its lease ends; then another claims it, and only the
// latest claim can finish it: the run is proven once and enters its board once.
TEST_P(BoardStoreTest, AnEndedLeaseIsClaimedAgainAndOnlyTheLatestClaimCounts) {
    std::string error;
    std::unique_ptr<BoardStore> store = openBoardStore(m_where, error);
    ASSERT_TRUE(store) << error;
    int64_t id = 0;
    ASSERT_EQ(store->submit(submission(1), id), BoardStore::SubmitResult::Queued);
    BoardStore::Claim dead, held, later;
    // A lease of 0 seconds is over as soon as it is given; the short sleep puts the next claim
    // clearly past its end.
    ASSERT_TRUE(store->claimNext(0, dead));
    EXPECT_EQ(dead.attempts, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(store->claimNext(600, later));
    EXPECT_EQ(later.id, id);
    EXPECT_EQ(later.attempts, 2);
    EXPECT_FALSE(store->claimNext(600, held)) << "a live lease is not taken";

    // Both claims name the same run, but this one is from attempt 1 and the run is now at attempt
    // 2. Had its 900 counted, the board below would show 900 and not 500.
    EXPECT_FALSE(store->finishProven(dead, proven(900, 9), 5));
    EXPECT_FALSE(store->requeue(dead, "late"));
    EXPECT_TRUE(store->finishProven(later, proven(500, 5), 6));
    EXPECT_FALSE(store->finishProven(later, proven(500, 5), 7));
    EXPECT_FALSE(store->finishRefused(later, "twice"));
    const std::vector<BoardStore::Entry> top = store->top({"", 2, 3}, 10);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].distance, 500);
    EXPECT_EQ(store->counts().proven, 1);
    EXPECT_EQ(store->run(id)->state, "proven");

    // A daily challenge's run goes to its day's board only.
    BoardStore::Submission daily = submission(2);
    daily.day = "2027-01-04";
    ASSERT_EQ(store->submit(daily, id), BoardStore::SubmitResult::Queued);
    BoardStore::Claim claim;
    ASSERT_TRUE(store->claimNext(600, claim));
    EXPECT_EQ(claim.day, "2027-01-04");
    EXPECT_TRUE(store->finishProven(claim, proven(700, 1), 8));
    // 700 would beat 500, so an unchanged best here shows that the day keeps the two boards apart.
    EXPECT_EQ(store->top({"", 2, 3}, 10)[0].distance, 500);
    ASSERT_EQ(store->top({"2027-01-04", 2, 3}, 10).size(), 1u);
    EXPECT_EQ(store->top({"2027-01-04", 2, 3}, 10)[0].distance, 700);
    EXPECT_EQ(store->run(id)->day, "2027-01-04");
}

// Workers of separate processes (a store each) claiming at once never take one run twice.
TEST_P(BoardStoreTest, WorkersClaimingAtOnceNeverTakeOneRunTwice) {
    std::string error;
    std::unique_ptr<BoardStore> store = openBoardStore(m_where, error);
    ASSERT_TRUE(store) << error;
    constexpr int kRuns = 200;
    for (int n = 0; n < kRuns; ++n) {
        int64_t id = 0;
        ASSERT_EQ(store->submit(submission(n), id), BoardStore::SubmitResult::Queued);
    }
    // Sized before the threads start: each thread writes its own element, so no lock is needed.
    std::vector<std::vector<int64_t>> taken(6);
    std::vector<std::thread> workers;
    for (size_t w = 0; w < taken.size(); ++w) {
        workers.emplace_back([this, w, &taken] {
            std::string error;
            std::unique_ptr<BoardStore> own = openBoardStore(m_where, error);
            BoardStore::Claim claim;
            // The queue was filled before any thread began, so an empty answer means no run is
            // left. The 600-second lease rules out a second claim by expiry.
            while (own && own->claimNext(600, claim)) {
                taken[w].push_back(claim.id);
                own->finishProven(claim, proven(static_cast<int>(claim.id), 0), 1);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    std::set<int64_t> all;
    size_t count = 0;
    for (const std::vector<int64_t>& ids : taken) {
        all.insert(ids.begin(), ids.end());
        count += ids.size();
    }
    // The total and the set must both be 200: a run taken twice would make the total 201 while the
    // set stayed at 200.
    EXPECT_EQ(count, static_cast<size_t>(kRuns));
    EXPECT_EQ(all.size(), static_cast<size_t>(kRuns));
    EXPECT_EQ(store->counts().proven, kRuns);
}

// Runs each TEST_P above once per backend, with storeKindName supplying the ending of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Stores, BoardStoreTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);
