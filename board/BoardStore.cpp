#include "board/BoardStore.h"

#include <cstdio>
#include <sqlite3.h>

namespace {

const char* const kSchema[] = {
    "PRAGMA journal_mode=WAL",
    "PRAGMA synchronous=NORMAL",
    "PRAGMA busy_timeout=5000",
    "CREATE TABLE IF NOT EXISTS players(key TEXT PRIMARY KEY, name TEXT NOT NULL)",
    "CREATE UNIQUE INDEX IF NOT EXISTS players_name ON players(name COLLATE NOCASE)",
    "CREATE TABLE IF NOT EXISTS runs(id INTEGER PRIMARY KEY, digest TEXT NOT NULL UNIQUE, key TEXT NOT NULL,"
    " address TEXT NOT NULL, state TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '',"
    " attempts INTEGER NOT NULL DEFAULT 0, map INTEGER NOT NULL DEFAULT 0, car INTEGER NOT NULL DEFAULT 0,"
    " distance INTEGER NOT NULL DEFAULT 0, coins INTEGER NOT NULL DEFAULT 0, submitted INTEGER NOT NULL,"
    " proven INTEGER NOT NULL DEFAULT 0, recording BLOB NOT NULL)",
    "CREATE INDEX IF NOT EXISTS runs_queue ON runs(state, id)",
    "CREATE TABLE IF NOT EXISTS bests(map INTEGER NOT NULL, car INTEGER NOT NULL, key TEXT NOT NULL,"
    " run INTEGER NOT NULL, distance INTEGER NOT NULL, coins INTEGER NOT NULL, PRIMARY KEY(map, car, key))",
    "CREATE INDEX IF NOT EXISTS bests_rank ON bests(map, car, distance DESC, coins DESC, run)",
};

// Binds in order and resets the statement when the scope ends, so every use starts clean.
class Bound {
public:
    explicit Bound(sqlite3_stmt* statement) : m_statement(statement) {}
    ~Bound() {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    Bound& text(const std::string& value) {
        sqlite3_bind_text(m_statement, ++m_index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Bound& blob(const std::string& value) {
        sqlite3_bind_blob(m_statement, ++m_index, value.data(), static_cast<int>(value.size()),
                          SQLITE_STATIC);
        return *this;
    }
    Bound& integer(int64_t value) {
        sqlite3_bind_int64(m_statement, ++m_index, value);
        return *this;
    }
    bool row() { return sqlite3_step(m_statement) == SQLITE_ROW; }
    bool done() { return sqlite3_step(m_statement) == SQLITE_DONE; }
    int64_t column(int i) { return sqlite3_column_int64(m_statement, i); }
    std::string textColumn(int i) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, i));
        return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(m_statement, i)))
                     : std::string();
    }

private:
    sqlite3_stmt* m_statement;
    int m_index = 0;
};

} // namespace

BoardStore::~BoardStore() {
    for (sqlite3_stmt* statement : m_statements) {
        sqlite3_finalize(statement);
    }
    if (m_db) {
        sqlite3_close(m_db);
    }
}

bool BoardStore::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "ridgerun-board: %s: %s\n", sql, message ? message : "?");
        sqlite3_free(message);
        return false;
    }
    return true;
}

sqlite3_stmt* BoardStore::prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "ridgerun-board: cannot prepare %s: %s\n", sql, sqlite3_errmsg(m_db));
        return nullptr;
    }
    m_statements.push_back(statement);
    return statement;
}

bool BoardStore::open(const std::string& path, std::string& error) {
    if (sqlite3_open_v2(path.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = path + ": " + (m_db ? sqlite3_errmsg(m_db) : "cannot open");
        return false;
    }
    for (const char* sql : kSchema) {
        if (!exec(sql)) {
            error = path + ": " + sqlite3_errmsg(m_db);
            return false;
        }
    }
    struct {
        sqlite3_stmt** target;
        const char* sql;
    } statements[] = {
        {&m_findName, "SELECT key FROM players WHERE name = ?1 COLLATE NOCASE"},
        {&m_upsertPlayer,
         "INSERT INTO players(key, name) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET name = excluded.name"},
        {&m_insertRun, "INSERT INTO runs(digest, key, address, state, submitted, recording)"
                       " VALUES(?1, ?2, ?3, 'queued', ?4, ?5)"},
        {&m_findDigest, "SELECT id FROM runs WHERE digest = ?1"},
        {&m_claim,
         "UPDATE runs SET state = 'verifying', attempts = attempts + 1 WHERE id ="
         " (SELECT id FROM runs WHERE state = 'queued' ORDER BY id LIMIT 1) RETURNING id, recording,"
         " attempts"},
        {&m_setProven, "UPDATE runs SET state = 'proven', reason = '', map = ?1, car = ?2, distance = ?3,"
                       " coins = ?4, proven = ?5 WHERE id = ?6 AND state = 'verifying'"},
        {&m_upsertBest, "INSERT INTO bests(map, car, key, run, distance, coins)"
                        " SELECT map, car, key, id, distance, coins FROM runs WHERE id = ?1"
                        " ON CONFLICT(map, car, key) DO UPDATE SET run = excluded.run,"
                        " distance = excluded.distance, coins = excluded.coins"
                        " WHERE excluded.distance > bests.distance"
                        " OR (excluded.distance = bests.distance AND excluded.coins > bests.coins)"},
        {&m_setRefused, "UPDATE runs SET state = 'refused', reason = ?1, recording = x''"
                        " WHERE id = ?2 AND state = 'verifying'"},
        {&m_setQueued, "UPDATE runs SET state = 'queued', reason = ?1 WHERE id = ?2 AND state = 'verifying'"},
        {&m_selectRun,
         "SELECT r.id, r.state, r.reason, r.key, coalesce(p.name, ''), r.map, r.car, r.distance,"
         " r.coins, CASE WHEN r.state = 'proven' THEN r.recording ELSE x'' END"
         " FROM runs r LEFT JOIN players p ON p.key = r.key WHERE r.id = ?1"},
        {&m_selectTop, "SELECT b.key, p.name, b.distance, b.coins, b.run FROM bests b JOIN players p"
                       " ON p.key = b.key WHERE b.map = ?1 AND b.car = ?2"
                       " ORDER BY b.distance DESC, b.coins DESC, b.run LIMIT ?3"},
        {&m_selectPlayer, "SELECT b.key, p.name, b.distance, b.coins, b.run FROM bests b JOIN players p"
                          " ON p.key = b.key WHERE b.map = ?1 AND b.car = ?2 AND b.key = ?3"},
        {&m_rankOf, "SELECT count(*) + 1 FROM bests WHERE map = ?1 AND car = ?2 AND (distance > ?3"
                    " OR (distance = ?3 AND (coins > ?4 OR (coins = ?4 AND run < ?5))))"},
        {&m_counts, "SELECT state, count(*) FROM runs GROUP BY state"},
        {&m_begin, "BEGIN IMMEDIATE"},
        {&m_commit, "COMMIT"},
        {&m_rollback, "ROLLBACK"},
    };
    for (auto& s : statements) {
        if (!(*s.target = prepare(s.sql))) {
            error = path + ": " + sqlite3_errmsg(m_db);
            return false;
        }
    }
    return true;
}

int BoardStore::requeueInterrupted() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_db) {
        return 0;
    }
    exec("UPDATE runs SET state = 'queued' WHERE state = 'verifying'");
    return sqlite3_changes(m_db);
}

BoardStore::SubmitResult BoardStore::submit(const Submission& s, int64_t& id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!Bound(m_begin).done()) {
        return SubmitResult::Failed;
    }
    auto finish = [this](SubmitResult result) {
        Bound(result == SubmitResult::Queued ? m_commit : m_rollback).done();
        return result;
    };
    {
        Bound owner(m_findName);
        if (owner.text(s.name).row() && owner.textColumn(0) != s.key) {
            return finish(SubmitResult::NameTaken);
        }
    }
    {
        Bound earlier(m_findDigest);
        if (earlier.text(s.digest).row()) {
            id = earlier.column(0);
            return finish(SubmitResult::Duplicate);
        }
    }
    if (!Bound(m_upsertPlayer).text(s.key).text(s.name).done() || !Bound(m_insertRun)
                                                                       .text(s.digest)
                                                                       .text(s.key)
                                                                       .text(s.address)
                                                                       .integer(s.submittedAt)
                                                                       .blob(s.recording)
                                                                       .done()) {
        return finish(SubmitResult::Failed);
    }
    id = sqlite3_last_insert_rowid(m_db);
    return finish(SubmitResult::Queued);
}

BoardStore::ClaimResult BoardStore::claimName(const std::string& key, const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!Bound(m_begin).done()) {
        return ClaimResult::Failed;
    }
    auto finish = [this](ClaimResult result) {
        Bound(result == ClaimResult::Claimed ? m_commit : m_rollback).done();
        return result;
    };
    {
        Bound owner(m_findName);
        if (owner.text(name).row() && owner.textColumn(0) != key) {
            return finish(ClaimResult::NameTaken);
        }
    }
    return finish(Bound(m_upsertPlayer).text(key).text(name).done() ? ClaimResult::Claimed
                                                                    : ClaimResult::Failed);
}

bool BoardStore::claimNext(int64_t& id, std::string& recording, int& attempts) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Bound claim(m_claim);
    if (!claim.row()) {
        return false;
    }
    id = claim.column(0);
    recording = claim.textColumn(1);
    attempts = static_cast<int>(claim.column(2));
    // The RETURNING statement commits only once it has been stepped to its end.
    while (claim.row()) {
    }
    return true;
}

void BoardStore::finishProven(int64_t id, const RunProof& proof, int64_t provenAt) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!Bound(m_begin).done()) {
        return;
    }
    const bool changed = Bound(m_setProven)
                             .integer(proof.map)
                             .integer(proof.car)
                             .integer(proof.distance)
                             .integer(proof.coins)
                             .integer(provenAt)
                             .integer(id)
                             .done() &&
                         sqlite3_changes(m_db) == 1;
    // A run proven twice (a worker thought dead finished after all) enters the board once.
    if (changed && Bound(m_upsertBest).integer(id).done()) {
        Bound(m_commit).done();
    } else {
        Bound(m_rollback).done();
    }
}

void BoardStore::finishRefused(int64_t id, const std::string& reason) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Bound(m_setRefused).text(reason).integer(id).done();
}

void BoardStore::requeue(int64_t id, const std::string& reason) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Bound(m_setQueued).text(reason).integer(id).done();
}

std::optional<BoardStore::Run> BoardStore::run(int64_t id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Bound select(m_selectRun);
    if (!select.integer(id).row()) {
        return std::nullopt;
    }
    Run run;
    run.id = select.column(0);
    run.state = select.textColumn(1);
    run.reason = select.textColumn(2);
    run.key = select.textColumn(3);
    run.name = select.textColumn(4);
    run.map = static_cast<int>(select.column(5));
    run.car = static_cast<int>(select.column(6));
    run.distance = static_cast<int>(select.column(7));
    run.coins = static_cast<int>(select.column(8));
    run.recording = select.textColumn(9);
    return run;
}

namespace {

BoardStore::Entry readEntry(Bound& row, int rank) {
    BoardStore::Entry entry;
    entry.rank = rank;
    entry.key = row.textColumn(0);
    entry.name = row.textColumn(1);
    entry.distance = static_cast<int>(row.column(2));
    entry.coins = static_cast<int>(row.column(3));
    entry.runId = row.column(4);
    return entry;
}

} // namespace

std::vector<BoardStore::Entry> BoardStore::top(int map, int car, int count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Entry> entries;
    Bound select(m_selectTop);
    select.integer(map).integer(car).integer(count);
    while (select.row()) {
        entries.push_back(readEntry(select, static_cast<int>(entries.size()) + 1));
    }
    return entries;
}

std::optional<BoardStore::Entry> BoardStore::playerEntry(int map, int car, const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Bound select(m_selectPlayer);
    if (!select.integer(map).integer(car).text(key).row()) {
        return std::nullopt;
    }
    Entry entry = readEntry(select, 0);
    Bound rank(m_rankOf);
    if (rank.integer(map)
            .integer(car)
            .integer(entry.distance)
            .integer(entry.coins)
            .integer(entry.runId)
            .row()) {
        entry.rank = static_cast<int>(rank.column(0));
    }
    return entry;
}

BoardStore::Counts BoardStore::counts() {
    std::lock_guard<std::mutex> lock(m_mutex);
    Counts counts;
    Bound select(m_counts);
    while (select.row()) {
        const std::string state = select.textColumn(0);
        const int64_t n = select.column(1);
        (state == "queued"      ? counts.queued
         : state == "verifying" ? counts.verifying
         : state == "proven"    ? counts.proven
                                : counts.refused) = n;
    }
    return counts;
}
