#include "board/sqlite/SqliteBoardStore.h"

#include <cstdio>
#include <sqlite3.h>

namespace {

// WAL lets readers carry on while one connection writes. With it, synchronous=NORMAL may lose the
// latest commits in a power cut but does not corrupt the file. The timeout makes a statement wait
// up to 5 seconds for another process's lock before it fails as busy.
const char* const kPragmas[] = {
    "PRAGMA journal_mode=WAL",
    "PRAGMA synchronous=NORMAL",
    "PRAGMA busy_timeout=5000",
};

// The schema, one step a version. Version 1 is the board's first schema as it shipped (without a record
// of its version, hence IF NOT EXISTS), so its files are migrated like any other.
const std::vector<std::vector<const char*>> kMigrations = {
    {
        "CREATE TABLE IF NOT EXISTS players(key TEXT PRIMARY KEY, name TEXT NOT NULL)",
        "CREATE UNIQUE INDEX IF NOT EXISTS players_name ON players(name COLLATE NOCASE)",
        "CREATE TABLE IF NOT EXISTS runs(id INTEGER PRIMARY KEY, digest TEXT NOT NULL UNIQUE, key TEXT NOT "
        "NULL,"
        " address TEXT NOT NULL, state TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '',"
        " attempts INTEGER NOT NULL DEFAULT 0, map INTEGER NOT NULL DEFAULT 0, car INTEGER NOT NULL DEFAULT "
        "0,"
        " distance INTEGER NOT NULL DEFAULT 0, coins INTEGER NOT NULL DEFAULT 0, submitted INTEGER NOT NULL,"
        " proven INTEGER NOT NULL DEFAULT 0, recording BLOB NOT NULL)",
        "CREATE INDEX IF NOT EXISTS runs_queue ON runs(state, id)",
        "CREATE TABLE IF NOT EXISTS bests(map INTEGER NOT NULL, car INTEGER NOT NULL, key TEXT NOT NULL,"
        " run INTEGER NOT NULL, distance INTEGER NOT NULL, coins INTEGER NOT NULL, PRIMARY KEY(map, car, "
        "key))",
        "CREATE INDEX IF NOT EXISTS bests_rank ON bests(map, car, distance DESC, coins DESC, run)",
    },
    // Leases: a claim holds a run until then (milliseconds since the epoch).
    {
        "ALTER TABLE runs ADD COLUMN lease_until INTEGER NOT NULL DEFAULT 0",
        "CREATE INDEX runs_lease ON runs(state, lease_until)",
    },
    // The daily challenges' boards: a run and a best belong to a day, or to none.
    {
        "ALTER TABLE runs ADD COLUMN day TEXT NOT NULL DEFAULT ''",
        "CREATE TABLE bests_by_day(day TEXT NOT NULL, map INTEGER NOT NULL, car INTEGER NOT NULL,"
        " key TEXT NOT NULL, run INTEGER NOT NULL, distance INTEGER NOT NULL, coins INTEGER NOT NULL,"
        " PRIMARY KEY(day, map, car, key))",
        "INSERT INTO bests_by_day SELECT '', map, car, key, run, distance, coins FROM bests",
        "DROP TABLE bests",
        "ALTER TABLE bests_by_day RENAME TO bests",
        "CREATE INDEX bests_rank ON bests(day, map, car, distance DESC, coins DESC, run)",
    },
};
// Entry n - 1 of kMigrations takes a store from version n - 1 to n. A schema change is a new entry
// together with a higher kSchemaVersion and this number; editing an old entry would not reach
// files that have already recorded it.
static_assert(BoardStore::kSchemaVersion == 3, "a migration for each version");

// The store's clock in milliseconds since the epoch, so that every process sharing the file agrees.
#define RR_NOW_MS "CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER)"

// Binds in order and resets the statement when the scope ends, so every use starts clean.
class Bound {
public:
    // The statement is borrowed and shared, so two Bound objects must not use the same one at
    // once; the store's mutex sees to that between threads.
    explicit Bound(sqlite3_stmt* statement) : m_statement(statement) {}
    ~Bound() {
        // The reset also ends a SELECT that was not read to its end, which would otherwise keep
        // its read transaction open.
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    Bound& text(const std::string& value) {
        // SQLite takes its own copy of the text, so a temporary string may be passed.
        sqlite3_bind_text(m_statement, ++m_index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Bound& blob(const std::string& value) {
        // The bytes are not copied, which spares a second copy of a recording, so `value` must
        // stay alive and unchanged until this Bound is gone.
        sqlite3_bind_blob(m_statement, ++m_index, value.data(), static_cast<int>(value.size()),
                          SQLITE_STATIC);
        return *this;
    }
    Bound& integer(int64_t value) {
        sqlite3_bind_int64(m_statement, ++m_index, value);
        return *this;
    }
    // The raw status is for callers that must tell "no row" from a failure; row and done below
    // turn both into false.
    int step() { return sqlite3_step(m_statement); }
    bool row() { return sqlite3_step(m_statement) == SQLITE_ROW; }
    bool done() { return sqlite3_step(m_statement) == SQLITE_DONE; }
    int64_t column(int i) { return sqlite3_column_int64(m_statement, i); }
    std::string textColumn(int i) {
        // The length is asked for after the pointer, the order SQLite advises, and zero bytes
        // inside the value survive. SQLite gives a null pointer for an SQL null and for an empty
        // blob; both become an empty string.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, i));
        return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(m_statement, i)))
                     : std::string();
    }

private:
    sqlite3_stmt* m_statement;
    int m_index = 0;
};

// Relies on the column order that m_selectTop and m_selectPlayer share: key, name, distance,
// coins, run. A change to either SELECT must keep it.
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

SqliteBoardStore::~SqliteBoardStore() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    for (sqlite3_stmt* statement : m_statements) {
        sqlite3_finalize(statement);
    }
    if (m_db) {
        sqlite3_close(m_db);
    }
}

bool SqliteBoardStore::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "ridgerun-board: %s: %s\n", sql, message ? message : "?");
        sqlite3_free(message);
        return false;
    }
    return true;
}

// m_statements owns the statement from here on and the destructor finalizes it; the named members
// only point to it. The persistent flag tells SQLite to expect long use.
sqlite3_stmt* SqliteBoardStore::prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "ridgerun-board: cannot prepare %s: %s\n", sql, sqlite3_errmsg(m_db));
        return nullptr;
    }
    m_statements.push_back(statement);
    return statement;
}

bool SqliteBoardStore::open(const std::string& path, int version, std::string& error) {
    if (sqlite3_open_v2(path.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually sets m_db even when opening fails, so the message can be read from it and
        // the destructor still has to close it. It is null only when there was no memory for the
        // handle.
        error = path + ": " + (m_db ? sqlite3_errmsg(m_db) : "cannot open");
        return false;
    }
    for (const char* sql : kPragmas) {
        if (!exec(sql)) {
            error = path + ": " + sqlite3_errmsg(m_db);
            return false;
        }
    }
    if (!migrate(version, error)) {
        error = path + ": " + error;
        return false;
    }
    // A store opened at an older version gets no prepared statements, because they name columns
    // such as day and lease_until that its tables lack. Only schemaVersion is usable on it.
    if (version == kSchemaVersion && !prepareAll(error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// All steps in one transaction that holds the file's write lock, so two processes opening an old file at
// once migrate it once.
bool SqliteBoardStore::migrate(int version, std::string& error) {
    // IMMEDIATE takes the write lock before the version is read. A second process waits here, then
    // reads the version the first one reached and finds no steps left.
    if (!exec("BEGIN IMMEDIATE")) {
        error = sqlite3_errmsg(m_db);
        return false;
    }
    sqlite3_stmt* current = nullptr;
    bool ok = exec("CREATE TABLE IF NOT EXISTS schema_migrations(version INTEGER PRIMARY KEY,"
                   " applied INTEGER NOT NULL)") &&
              sqlite3_prepare_v2(m_db, "SELECT coalesce(max(version), 0) FROM schema_migrations", -1,
                                 &current, nullptr) == SQLITE_OK &&
              sqlite3_step(current) == SQLITE_ROW;
    // A new file, or one from before versions were recorded, has an empty table and counts as 0,
    // so it goes through steps 1, 2 and 3. A file at 1 runs only 2 and 3.
    m_version = ok ? sqlite3_column_int(current, 0) : 0;
    // The SELECT still stands on its row. It has to be finalized before the steps run, since
    // SQLite refuses DROP TABLE while another statement on the connection is active.
    sqlite3_finalize(current);
    // A store written by a newer program is refused, because its tables may differ from what these
    // statements expect. The rollback leaves the file as it was.
    if (ok && m_version > kSchemaVersion) {
        error = "the store's schema is version " + std::to_string(m_version) + ", newer than this board's " +
                std::to_string(kSchemaVersion);
        exec("ROLLBACK");
        return false;
    }
    sqlite3_stmt* record = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(m_db, "INSERT INTO schema_migrations(version, applied) VALUES(?1, " RR_NOW_MS ")",
                            -1, &record, nullptr) == SQLITE_OK;
    for (int next = m_version + 1; ok && next <= version; ++next) {
        for (const char* sql : kMigrations[static_cast<size_t>(next - 1)]) {
            ok = ok && exec(sql);
        }
        // The temporary Bound resets the statement at the end of this line, so the one INSERT
        // serves each version in turn.
        ok = ok && Bound(record).integer(next).done();
        m_version = ok ? next : m_version;
    }
    sqlite3_finalize(record);
    if (!ok) {
        // The message is read before the rollback, which is a statement of its own and would
        // replace it.
        error = sqlite3_errmsg(m_db);
        exec("ROLLBACK");
        return false;
    }
    return exec("COMMIT");
}

bool SqliteBoardStore::prepareAll(std::string& error) {
    // The statements that end a claim match on id, attempts and the verifying state. Each claim
    // raises attempts, so it works as the claim's number: if a worker holds attempts 1 and its
    // lease runs out, the next claim makes it 2, and the first worker's late result then matches
    // no row.
    struct {
        sqlite3_stmt** target;
        const char* sql;
    } statements[] = {
        {&m_findName, "SELECT key FROM players WHERE name = ?1 COLLATE NOCASE"},
        {&m_upsertPlayer,
         "INSERT INTO players(key, name) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET name = excluded.name"},
        {&m_insertRun, "INSERT INTO runs(digest, key, address, state, submitted, recording, day)"
                       " VALUES(?1, ?2, ?3, 'queued', ?4, ?5, ?6)"},
        {&m_findDigest, "SELECT id FROM runs WHERE digest = ?1"},
        // A run whose worker's lease ran out first, then the oldest queued one.
        {&m_claimExpired, "UPDATE runs SET state = 'verifying', attempts = attempts + 1,"
                          " lease_until = " RR_NOW_MS " + ?1 * 1000 WHERE id = (SELECT id FROM runs"
                          " WHERE state = 'verifying' AND lease_until < " RR_NOW_MS
                          " ORDER BY lease_until LIMIT 1) RETURNING id, recording, attempts, day"},
        {&m_claimQueued,
         "UPDATE runs SET state = 'verifying', attempts = attempts + 1,"
         " lease_until = " RR_NOW_MS " + ?1 * 1000 WHERE id = (SELECT id FROM runs"
         " WHERE state = 'queued' ORDER BY id LIMIT 1) RETURNING id, recording, attempts, day"},
        {&m_setProven, "UPDATE runs SET state = 'proven', reason = '', map = ?1, car = ?2, distance = ?3,"
                       " coins = ?4, proven = ?5 WHERE id = ?6 AND attempts = ?7 AND state = 'verifying'"},
        {&m_upsertBest, "INSERT INTO bests(day, map, car, key, run, distance, coins)"
                        " SELECT day, map, car, key, id, distance, coins FROM runs WHERE id = ?1"
                        " ON CONFLICT(day, map, car, key) DO UPDATE SET run = excluded.run,"
                        " distance = excluded.distance, coins = excluded.coins"
                        " WHERE excluded.distance > bests.distance"
                        " OR (excluded.distance = bests.distance AND excluded.coins > bests.coins)"},
        {&m_setRefused, "UPDATE runs SET state = 'refused', reason = ?1, recording = x''"
                        " WHERE id = ?2 AND attempts = ?3 AND state = 'verifying'"},
        {&m_setQueued, "UPDATE runs SET state = 'queued', reason = ?1"
                       " WHERE id = ?2 AND attempts = ?3 AND state = 'verifying'"},
        {&m_requeueAll, "UPDATE runs SET state = 'queued' WHERE state = 'verifying'"},
        {&m_selectRun,
         "SELECT r.id, r.state, r.reason, r.key, coalesce(p.name, ''), r.map, r.car, r.distance,"
         " r.coins, CASE WHEN r.state = 'proven' THEN r.recording ELSE x'' END, r.day"
         " FROM runs r LEFT JOIN players p ON p.key = r.key WHERE r.id = ?1"},
        {&m_selectTop, "SELECT b.key, p.name, b.distance, b.coins, b.run FROM bests b JOIN players p"
                       " ON p.key = b.key WHERE b.day = ?1 AND b.map = ?2 AND b.car = ?3"
                       " ORDER BY b.distance DESC, b.coins DESC, b.run LIMIT ?4"},
        {&m_selectPlayer, "SELECT b.key, p.name, b.distance, b.coins, b.run FROM bests b JOIN players p"
                          " ON p.key = b.key WHERE b.day = ?1 AND b.map = ?2 AND b.car = ?3 AND b.key = ?4"},
        {&m_rankOf,
         "SELECT count(*) + 1 FROM bests WHERE day = ?1 AND map = ?2 AND car = ?3 AND (distance > ?4"
         " OR (distance = ?4 AND (coins > ?5 OR (coins = ?5 AND run < ?6))))"},
        {&m_counts, "SELECT state, count(*) FROM runs GROUP BY state"},
        {&m_begin, "BEGIN IMMEDIATE"},
        {&m_commit, "COMMIT"},
        {&m_rollback, "ROLLBACK"},
    };
    // Stops at the first statement that fails to prepare, leaving the error text from that one;
    // those already prepared are finalized by the destructor.
    for (auto& s : statements) {
        if (!(*s.target = prepare(s.sql))) {
            error = sqlite3_errmsg(m_db);
            return false;
        }
    }
    return true;
}

int SqliteBoardStore::schemaVersion() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_version;
}

// Takes every verifying run, whether or not its lease has ended, so it suits only a caller who
// knows that no one else is proving from this file. The attempts are kept, so the interrupted try
// still counts.
int SqliteBoardStore::requeueInterrupted() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return Bound(m_requeueAll).done() ? sqlite3_changes(m_db) : 0;
}

BoardStore::ClaimResult SqliteBoardStore::claimName(const std::string& key, const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The mutex holds off this process's other threads, and the immediate transaction other
    // processes, so the name cannot be taken between the lookup and the write.
    if (!Bound(m_begin).done()) {
        return ClaimResult::Failed;
    }
    // Each return after BEGIN goes through here. A return that skipped it would leave the
    // transaction open, and the next BEGIN on this connection would fail.
    auto finish = [this](ClaimResult result) {
        Bound(result == ClaimResult::Claimed ? m_commit : m_rollback).done();
        return result;
    };
    {
        // The inner scope resets the lookup before the write that follows.
        Bound owner(m_findName);
        // The lookup ignores the case of ASCII letters, so another key cannot take "ANN" when
        // "Ann" exists, while Ann's own key may change to it. Should the lookup itself fail, the
        // unique index on the name still makes the write below fail for a taken one.
        if (owner.text(name).row() && owner.textColumn(0) != key) {
            return finish(ClaimResult::NameTaken);
        }
    }
    return finish(Bound(m_upsertPlayer).text(key).text(name).done() ? ClaimResult::Claimed
                                                                    : ClaimResult::Failed);
}

// Checks the name first and the digest second, so a repeated recording sent under someone else's
// name is answered NameTaken and not Duplicate.
BoardStore::SubmitResult SqliteBoardStore::submit(const Submission& s, int64_t& id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!Bound(m_begin).done()) {
        return SubmitResult::Failed;
    }
    auto finish = [this](SubmitResult result) {
        // Only a newly queued run is committed. A duplicate therefore changes nothing, not even
        // the player's name.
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
        // The same digest leads to the run already stored, whatever its state, and the caller gets
        // that run's id.
        Bound earlier(m_findDigest);
        if (earlier.text(s.digest).row()) {
            id = earlier.column(0);
            return finish(SubmitResult::Duplicate);
        }
    }
    // The player and the run are written in one transaction, so neither is kept if the other
    // fails. The binds follow ?1 to ?6 of m_insertRun: digest, key, address, time, recording, day.
    if (!Bound(m_upsertPlayer).text(s.key).text(s.name).done() || !Bound(m_insertRun)
                                                                       .text(s.digest)
                                                                       .text(s.key)
                                                                       .text(s.address)
                                                                       .integer(s.submittedAt)
                                                                       .blob(s.recording)
                                                                       .text(s.day)
                                                                       .done()) {
        return finish(SubmitResult::Failed);
    }
    // runs.id is the table's rowid, so this is the new run's id. It is read under the mutex,
    // before another insert on this connection could replace it.
    id = sqlite3_last_insert_rowid(m_db);
    return finish(SubmitResult::Queued);
}

// Runs one of the two claiming statements, which choose a run and mark it in a single UPDATE, so
// two processes cannot get the same one. The lease is given in seconds and stored in milliseconds:
// 150 sets lease_until 150000 past the store's clock. False means either no such run or a failure.
bool SqliteBoardStore::claimWith(sqlite3_stmt* statement, int leaseSeconds, Claim& claim) {
    Bound taken(statement);
    if (!taken.integer(leaseSeconds).row()) {
        return false;
    }
    // The columns have to be copied out before the next step, which invalidates the row.
    claim.id = taken.column(0);
    claim.recording = taken.textColumn(1);
    claim.attempts = static_cast<int>(taken.column(2));
    claim.day = taken.textColumn(3);
    // The RETURNING statement commits only once it has been stepped to its end.
    while (taken.row()) {
    }
    return true;
}

bool SqliteBoardStore::claimNext(int leaseSeconds, Claim& claim) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Runs with an expired lease go ahead of the queue, so one whose worker died is not left
    // behind by a steady flow of new submissions. The queued statement is tried only when the
    // first gives nothing.
    return claimWith(m_claimExpired, leaseSeconds, claim) || claimWith(m_claimQueued, leaseSeconds, claim);
}

// Marks the run proven and updates the player's best in one transaction, so the board cannot show
// a run that is not proven, nor miss one that is.
bool SqliteBoardStore::finishProven(const Claim& claim, const RunProof& proof, int64_t provenAt) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!Bound(m_begin).done()) {
        return false;
    }
    // An UPDATE that matches no row also ends in SQLITE_DONE, so the count of changes is what
    // shows that this claim still held the run.
    const bool changed = Bound(m_setProven)
                             .integer(proof.map)
                             .integer(proof.car)
                             .integer(proof.distance)
                             .integer(proof.coins)
                             .integer(provenAt)
                             .integer(claim.id)
                             .integer(claim.attempts)
                             .done() &&
                         sqlite3_changes(m_db) == 1;
    // Only the latest claim proves the run, so it enters the board once.
    if (changed && Bound(m_upsertBest).integer(claim.id).done() && Bound(m_commit).done()) {
        // A run that is not the player's best also gets here: the upsert then leaves the bests row
        // alone but still succeeds. Distance 500 with 10 coins replaces 500 with 8, while an exact
        // tie keeps the earlier entry.
        return true;
    }
    // Reached when the claim was lost or when a step failed, the commit included; it undoes the
    // proven mark along with the rest.
    Bound(m_rollback).done();
    return false;
}

// The statement also empties the recording to save space but keeps the digest, so sending the same
// run again is answered as a duplicate and not proven anew. False means the claim no longer holds
// the run or the write failed.
bool SqliteBoardStore::finishRefused(const Claim& claim, const std::string& reason) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return Bound(m_setRefused).text(reason).integer(claim.id).integer(claim.attempts).done() &&
           sqlite3_changes(m_db) == 1;
}

// attempts is left as it is and the next claim raises it, so a run given back after its first try
// comes out as 2. The old lease_until does no harm, because it is looked at only for verifying
// runs.
bool SqliteBoardStore::requeue(const Claim& claim, const std::string& reason) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return Bound(m_setQueued).text(reason).integer(claim.id).integer(claim.attempts).done() &&
           sqlite3_changes(m_db) == 1;
}

std::optional<BoardStore::Run> SqliteBoardStore::run(int64_t id, bool& failed) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Bound select(m_selectRun);
    const int status = select.integer(id).step();
    // SQLITE_DONE means there is no run with this id, which is an answer and not a failure: the
    // result is empty and `failed` is false.
    failed = status != SQLITE_ROW && status != SQLITE_DONE;
    if (status != SQLITE_ROW) {
        return std::nullopt;
    }
    Run run;
    run.id = select.column(0);
    run.state = select.textColumn(1);
    run.reason = select.textColumn(2);
    run.key = select.textColumn(3);
    // Empty when the key has no row in players, since the SELECT uses a left join.
    run.name = select.textColumn(4);
    run.map = static_cast<int>(select.column(5));
    run.car = static_cast<int>(select.column(6));
    run.distance = static_cast<int>(select.column(7));
    run.coins = static_cast<int>(select.column(8));
    // The SELECT hands out the recording only for a proven run; in any other state this is empty.
    run.recording = select.textColumn(9);
    run.day = select.textColumn(10);
    return run;
}

std::vector<BoardStore::Entry> SqliteBoardStore::top(const BoardId& board, int count, bool& failed) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Entry> entries;
    Bound select(m_selectTop);
    // SQLite takes a negative LIMIT as no limit, so `count` must not be negative.
    select.text(board.day).integer(board.map).integer(board.car).integer(count);
    int status;
    while ((status = select.step()) == SQLITE_ROW) {
        // The rank is the place in the sorted result: the size before the push is 0 for the first
        // row, which gives 1. Equal distance and coins are ordered by the lower run id, so no two
        // entries share a rank.
        entries.push_back(readEntry(select, static_cast<int>(entries.size()) + 1));
    }
    // Rows read before an error are still returned, so a caller has to look at `failed` before
    // taking the list as complete.
    failed = status != SQLITE_DONE;
    return entries;
}

std::optional<BoardStore::Entry> SqliteBoardStore::playerEntry(const BoardId& board, const std::string& key,
                                                               bool& failed) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Bound select(m_selectPlayer);
    const int status = select.text(board.day).integer(board.map).integer(board.car).text(key).step();
    failed = status != SQLITE_ROW && status != SQLITE_DONE;
    if (status != SQLITE_ROW) {
        return std::nullopt;
    }
    // The 0 stands only until the count below supplies the rank.
    Entry entry = readEntry(select, 0);
    // Counts the entries ahead and adds 1, in the same order as m_selectTop. For distance 500, 8
    // coins and run 12, the entries 600, 500 with 10 coins, and 500 with 8 coins from run 9 are
    // ahead, while an equal one from run 20 is not: the rank is 4. A change to either ordering
    // must be made in both.
    Bound rank(m_rankOf);
    if (rank.text(board.day)
            .integer(board.map)
            .integer(board.car)
            .integer(entry.distance)
            .integer(entry.coins)
            .integer(entry.runId)
            .row()) {
        entry.rank = static_cast<int>(rank.column(0));
    }
    return entry;
}

// A state without runs gives no row, so its field keeps the value Counts starts with.
BoardStore::Counts SqliteBoardStore::counts(bool& failed) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Counts counts;
    Bound select(m_counts);
    int status;
    while ((status = select.step()) == SQLITE_ROW) {
        const std::string state = select.textColumn(0);
        // The conditional below picks the field to assign. This store writes just four states, so
        // what is not queued, verifying or proven is refused; a fifth state would need a branch of
        // its own, or it would overwrite that number.
        const int64_t n = select.column(1);
        (state == "queued"      ? counts.queued
         : state == "verifying" ? counts.verifying
         : state == "proven"    ? counts.proven
                                : counts.refused) = n;
    }
    failed = status != SQLITE_DONE;
    return counts;
}
