/*
 * Keeps key/value settings in one SQLite table, on disk or in memory, and connects lazily: reads
 * and writes first pass through ensureConnected, so a failed open is retried by the next call.
 * Each internal step answers Done, Failed or Damaged. Failed leaves the file where it is, while
 * Damaged leads the public read and write calls to recoverFromDamage, which moves the file aside,
 * connects to a fresh one and lets the caller try once more. The open connection and one cached
 * SELECT are shared by the methods, and disconnect releases both together.
 */
#include "engine/io/SettingsDatabase.h"

#include "engine/base/Log.h"
#include "engine/io/SqliteBlockPool.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sqlite3.h>

namespace fs = std::filesystem;

namespace rr {
namespace {

constexpr const char* kTag = "SettingsStore";
// Before SQLite starts, whatever in the process opens a database first.
[[maybe_unused]] const bool kBlockPoolInstalled = installSqliteBlockPool();
// The host writes its flags from another process; waiting this long for its lock is still invisible in
// a menu, and much longer than any of its single-row transactions.
constexpr int kBusyTimeoutMs = 2000;

// Extended result codes keep the primary code in their low byte, so masking catches the variants
// too: SQLITE_CORRUPT_VTAB is 267, and 267 & 0xff is 11, which is SQLITE_CORRUPT.
bool isDamageCode(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Finalizes its statement when the scope ends, also on early returns; finalizing null does
// nothing, so a failed prepare needs no special case. The helpers that use it return before
// recovery closes the connection.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

// Local time as eight digits, a hyphen and six digits: 15 characters and the terminator, well
// within the buffer.
std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
    return buffer;
}

// Two recoveries within the same second would get the same name, so a counter is appended until
// the name is free: base, base-1, base-2. If the existence check itself fails, exists reports
// false and the loop ends with the current candidate.
std::string freeDamagedName(const std::string& path) {
    std::string base = path + ".damaged-" + timestamp();
    std::string candidate = base;
    std::error_code error;
    for (int n = 1; fs::exists(candidate, error); ++n) {
        candidate = base + "-" + std::to_string(n);
    }
    return candidate;
}

// Strings are bound as text with their explicit length; every other type goes through asInt64.
// Returns SQLite's code, which the caller must check before stepping.
int bindValue(sqlite3_stmt* statement, int index, const Value& value) {
    if (value.getType() == Value::Type::String) {
        std::string text = value.asString();
        // The text is a local copy that dies on return, so SQLite has to take its own copy
        // (SQLITE_TRANSIENT).
        return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                                 SQLITE_TRANSIENT);
    }
    return sqlite3_bind_int64(statement, index, value.asInt64());
}

// The value column has no declared type, so the type is asked of each row rather than assumed. SQL
// NULL becomes an empty Value.
Value columnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return Value(static_cast<long long>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(statement, column));
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        // The pointer is fetched before the size, the order SQLite advises so that the size
        // matches the representation just returned. A zero-length blob comes back as a null
        // pointer and turns into an empty string.
        auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
        int size = sqlite3_column_bytes(statement, column);
        return Value(std::string(bytes ? bytes : "", bytes ? static_cast<size_t>(size) : 0));
    }
    default:
        return Value();
    }
}

} // namespace

// The object is returned even if connecting fails; later calls try again through ensureConnected.
std::unique_ptr<SettingsDatabase> SettingsDatabase::open(const std::string& path) {
    std::unique_ptr<SettingsDatabase> database(new SettingsDatabase(path));
    database->ensureConnected();
    return database;
}

std::unique_ptr<SettingsDatabase> SettingsDatabase::openInMemory(const std::string& path) {
    std::unique_ptr<SettingsDatabase> database(new SettingsDatabase(path));
    // Must be set before connecting, because connect chooses between ":memory:" and the path by
    // this flag, and recovery uses it to leave the file at m_path alone.
    database->m_inMemory = true;
    database->ensureConnected();
    return database;
}

SettingsDatabase::~SettingsDatabase() {
    disconnect();
}

// Only proven damage moves the file aside; a busy or unreachable file is left alone and tried again on
// the next call, so a passing lock of the host can never cost the player's progress.
bool SettingsDatabase::ensureConnected() {
    if (m_db) {
        return true;
    }
    switch (connect()) {
    case Outcome::Done:
        return true;
    case Outcome::Damaged:
        // Recovery reconnects by itself, so true here already means an open connection.
        return recoverFromDamage("open");
    default:
        return false;
    }
}

// Looks at the link itself first and then at its target, which is how a dangling link is told from
// a path that does not exist yet. The latter is fine, since SQLite creates the file.
bool SettingsDatabase::isOpenablePath() {
    std::error_code error;
    fs::file_status link = fs::symlink_status(m_path, error);
    if (!fs::exists(link)) {
        return true;
    }
    fs::file_status target = fs::status(m_path, error);
    if (fs::is_regular_file(target)) {
        return true;
    }
    // The store's one warning line names the reason: this is no damage, the game goes on.
    const char* what = !fs::exists(target)        ? "a dangling link"
                       : fs::is_directory(target) ? "a directory"
                                                  : "not a regular file";
    m_unreachableReason = std::string("it is ") + what;
    m_pathUnusable = true;
    return false;
}

// Opens the database and accepts it only after the column check, schema setup and integrity check
// have passed in that order; the first that does not return Done stops the rest. On any outcome
// but Done the connection is closed again, so a non-null m_db means a fully checked database.
SettingsDatabase::Outcome SettingsDatabase::connect() {
    if (!m_inMemory && !isOpenablePath()) {
        m_reportedUnreachable = true;
        return Outcome::Failed;
    }
    // NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use this
    // object at the same time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int code = sqlite3_open_v2(m_inMemory ? ":memory:" : m_path.c_str(), &m_db, flags, nullptr);
    if (code != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and the message lives in it,
        // so it is copied before disconnect closes the handle.
        m_unreachableReason = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
        std::error_code ignored;
        m_pathUnusable = !fs::is_directory(fs::path(m_path).parent_path(), ignored);
        if (isDamageCode(code) && !m_reportedUnreachable) {
            Log::error(kTag, "cannot open %s: %s", m_path.c_str(), m_unreachableReason.c_str());
        }
        disconnect();
        m_reportedUnreachable = !isDamageCode(code);
        return isDamageCode(code) ? Outcome::Damaged : Outcome::Failed;
    }
    // Set before the first statement, so the checks below already wait for another process's lock
    // instead of failing at once.
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);
    // The columns are checked before anything is written, so a foreign file is moved aside unchanged.
    Outcome outcome = checkColumns();
    if (outcome == Outcome::Done) {
        outcome = prepareSchema();
    }
    if (outcome == Outcome::Done) {
        outcome = checkIntegrity();
    }
    if (outcome != Outcome::Done) {
        disconnect();
    } else {
        m_unreachableReason.clear();
    }
    m_reportedUnreachable = outcome == Outcome::Failed;
    return outcome;
}

// A valid database whose settings table has other columns is another program's file: every statement
// on it would fail, launch after launch, so it is treated like a damaged one and moved aside.
SettingsDatabase::Outcome SettingsDatabase::checkColumns() {
    // Builds a signature of the columns, with a star after those in the primary key: our table
    // gives "key*,value,", while one with a key column id and a column data would give
    // "id*,data,". A missing table yields no rows and an empty signature, which passes as a new
    // file.
    Statement columns;
    int code = sqlite3_prepare_v2(m_db, "SELECT name, pk FROM pragma_table_info('settings')", -1,
                                  &columns.handle, nullptr);
    std::string found;
    // A successful prepare enters the loop, each row keeps it going, and SQLITE_DONE or an error
    // ends it. A failed prepare skips it and is handled by the same check below.
    while (code == SQLITE_OK || code == SQLITE_ROW) {
        code = sqlite3_step(columns.handle);
        if (code == SQLITE_ROW) {
            auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns.handle, 0));
            found += std::string(name ? name : "") + (sqlite3_column_int(columns.handle, 1) ? "*" : "") + ",";
        }
    }
    if (code != SQLITE_DONE) {
        Log::error(kTag, "cannot check %s: %s", m_path.c_str(), sqlite3_errmsg(m_db));
        return isDamageCode(code) ? Outcome::Damaged : Outcome::Failed;
    }
    if (!found.empty() && found != "key*,value,") {
        Log::error(kTag, "%s holds a settings table of another shape (%s); not ours", m_path.c_str(),
                   found.c_str());
        return Outcome::Damaged;
    }
    return Outcome::Done;
}

// The cached SELECT is finalized first, because sqlite3_close_v2 keeps a connection alive while it
// still has statements. Both pointers are nulled, so a second call is harmless and the next
// tryRead prepares anew.
void SettingsDatabase::disconnect() {
    sqlite3_finalize(m_select);
    m_select = nullptr;
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

SettingsDatabase::Outcome SettingsDatabase::prepareSchema() {
    // Both statements can be repeated on every connect. WAL lets readers go on while another
    // process writes; the untyped value column stores integers and text as they are bound, and the
    // primary key is what the upsert's ON CONFLICT relies on.
    const char* sql = "PRAGMA journal_mode=WAL;"
                      "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value);";
    char* message = nullptr;
    int code = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        Log::error(kTag, "cannot prepare %s: %s", m_path.c_str(), message ? message : sqlite3_errstr(code));
    }
    sqlite3_free(message);
    if (code == SQLITE_OK) {
        return Outcome::Done;
    }
    return isDamageCode(code) ? Outcome::Damaged : Outcome::Failed;
}

// quick_check answers with a single row "ok" for a sound file and with descriptions of problems
// otherwise, so the first row is enough to decide.
SettingsDatabase::Outcome SettingsDatabase::checkIntegrity() {
    Statement check;
    int code = sqlite3_prepare_v2(m_db, "PRAGMA quick_check", -1, &check.handle, nullptr);
    if (code == SQLITE_OK) {
        code = sqlite3_step(check.handle);
    }
    if (code != SQLITE_ROW) {
        Log::error(kTag, "cannot check %s: %s", m_path.c_str(), sqlite3_errmsg(m_db));
        return isDamageCode(code) ? Outcome::Damaged : Outcome::Failed;
    }
    auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.handle, 0));
    if (!verdict || std::string(verdict) != "ok") {
        Log::error(kTag, "%s is damaged: %s", m_path.c_str(), verdict ? verdict : "no verdict");
        return Outcome::Damaged;
    }
    return Outcome::Done;
}

// Expects the connection to be closed already. The new name is chosen once so that the database
// and its -wal file keep matching names.
void SettingsDatabase::moveDamagedFileAside() {
    std::string aside = freeDamagedName(m_path);
    std::error_code error;
    fs::rename(m_path, aside, error);
    // If the file cannot be renamed it is removed, since leaving it would make the next connect
    // meet the same damage.
    if (error && fs::exists(m_path)) {
        Log::error(kTag, "cannot move %s aside: %s; removing it", m_path.c_str(), error.message().c_str());
        fs::remove(m_path, error);
    } else if (!error) {
        Log::warning(kTag, "moved the damaged settings file %s to %s; starting a fresh store", m_path.c_str(),
                     aside.c_str());
    }
    // The journal files belong to the damaged copy; replaying them into a fresh file would be wrong.
    fs::rename(m_path + "-wal", aside + "-wal", error);
    // Does nothing after a successful rename; otherwise it clears the journal that stayed behind.
    // The -shm file is only an index over the journal, which SQLite rebuilds, so it is not kept.
    fs::remove(m_path + "-wal", error);
    fs::remove(m_path + "-shm", error);
}

// Returns true only with a fresh, connected store, after which the caller may repeat its
// operation. It calls connect rather than ensureConnected, so damage found in the new file cannot
// start another recovery from within this one.
bool SettingsDatabase::recoverFromDamage(const char* during) {
    if (m_inMemory) {
        // m_path names the file this copy stands in for: it is not this database's to move.
        Log::error(kTag, "the settings held in memory failed during %s", during);
        return false;
    }
    Log::error(kTag, "settings file %s unusable during %s", m_path.c_str(), during);
    disconnect();
    moveDamagedFileAside();
    if (connect() == Outcome::Done) {
        return true;
    }
    Log::error(kTag, "cannot start a fresh settings file at %s", m_path.c_str());
    return false;
}

// Sets out on success only: to the stored value, or to an empty Value when the key is absent, so a
// missing key counts as Done and not as a failure.
SettingsDatabase::Outcome SettingsDatabase::tryRead(const std::string& key, Value& out) {
    if (!ensureConnected()) {
        return Outcome::Failed;
    }
    // Prepared once per connection: reads come every sound effect and every frame of some screens, and a
    // prepare costs more than the read. Each step still reads the file, so the host's writes are seen.
    int code = m_select ? SQLITE_OK
                        : sqlite3_prepare_v3(m_db, "SELECT value FROM settings WHERE key = ?1", -1,
                                             SQLITE_PREPARE_PERSISTENT, &m_select, nullptr);
    if (code == SQLITE_OK) {
        // SQLITE_STATIC saves a copy on this frequent path. It holds because key outlives the step
        // and the binding is cleared before returning.
        sqlite3_bind_text(m_select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        code = sqlite3_step(m_select);
    }
    Outcome outcome = Outcome::Done;
    if (code == SQLITE_ROW) {
        out = columnValue(m_select, 0);
    } else if (code == SQLITE_DONE) {
        out = Value();
    } else {
        Log::error(kTag, "cannot read '%s' from %s: %s", key.c_str(), m_path.c_str(), sqlite3_errmsg(m_db));
        outcome = isDamageCode(code) ? Outcome::Damaged : Outcome::Failed;
    }
    if (m_select) {
        // Ends the read transaction and lets go of the key, which is only borrowed.
        sqlite3_reset(m_select);
        sqlite3_clear_bindings(m_select);
    }
    return outcome;
}

Value SettingsDatabase::read(const std::string& key) {
    Value value;
    // One retry at most. The replacement store starts out empty, so after a recovery the usual
    // answer is an empty Value.
    if (tryRead(key, value) == Outcome::Damaged && recoverFromDamage("a read")) {
        tryRead(key, value);
    }
    return value;
}

std::vector<std::pair<std::string, Value>> SettingsDatabase::readAll() {
    std::vector<std::pair<std::string, Value>> values;
    if (!ensureConnected()) {
        return values;
    }
    Statement statement;
    if (sqlite3_prepare_v2(m_db, "SELECT key, value FROM settings ORDER BY key", -1, &statement.handle,
                           nullptr) != SQLITE_OK) {
        Log::error(kTag, "cannot list %s: %s", m_path.c_str(), sqlite3_errmsg(m_db));
        return values;
    }
    while (sqlite3_step(statement.handle) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(statement.handle, 0));
        values.emplace_back(key ? key : "", columnValue(statement.handle, 1));
    }
    return values;
}

// Runs one statement whose first parameter is the key. Reports Done when the statement completes,
// even if a delete matched no row.
SettingsDatabase::Outcome SettingsDatabase::tryWrite(const char* sql, const std::string& key,
                                                     const Value& value) {
    if (!ensureConnected()) {
        return Outcome::Failed;
    }
    Statement statement;
    int code = sqlite3_prepare_v2(m_db, sql, -1, &statement.handle, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_bind_text(statement.handle, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        // The upsert has two parameters and the delete has one, so the count decides whether value
        // is bound at all.
        if (sqlite3_bind_parameter_count(statement.handle) >= 2) {
            code = bindValue(statement.handle, 2, value);
        }
    }
    if (code == SQLITE_OK) {
        code = sqlite3_step(statement.handle);
    }
    if (code == SQLITE_DONE) {
        return Outcome::Done;
    }
    Log::error(kTag, "cannot write '%s' to %s: %s", key.c_str(), m_path.c_str(), sqlite3_errmsg(m_db));
    return isDamageCode(code) ? Outcome::Damaged : Outcome::Failed;
}

// Repeats the statement once against the fresh store after damage; a Failed outcome, such as a
// lock held past the timeout, is returned as false without a retry.
bool SettingsDatabase::write(const char* sql, const std::string& key, const Value& value) {
    Outcome outcome = tryWrite(sql, key, value);
    if (outcome == Outcome::Damaged && recoverFromDamage("a write")) {
        outcome = tryWrite(sql, key, value);
    }
    return outcome == Outcome::Done;
}

// Uses m_db directly, so the caller must have connected first, as tryWriteAll does.
SettingsDatabase::Outcome SettingsDatabase::execute(const char* sql) {
    char* message = nullptr;
    int code = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        Log::error(kTag, "%s failed on %s: %s", sql, m_path.c_str(),
                   message ? message : sqlite3_errstr(code));
    }
    sqlite3_free(message);
    if (code == SQLITE_OK) {
        return Outcome::Done;
    }
    return isDamageCode(code) ? Outcome::Damaged : Outcome::Failed;
}

namespace {
// An existing key keeps its row and gets the new value; excluded names the row that the insert
// tried to add.
constexpr const char* kUpsert = "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                                "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
}

bool SettingsDatabase::writeInteger(const std::string& key, long long value) {
    return write(kUpsert, key, Value(value));
}

bool SettingsDatabase::writeText(const std::string& key, const std::string& value) {
    return write(kUpsert, key, Value(value));
}

bool SettingsDatabase::remove(const std::string& key) {
    // The empty Value is a filler: this statement has no second parameter, so tryWrite does not
    // bind it.
    return write("DELETE FROM settings WHERE key = ?1", key, Value());
}

} // namespace rr

namespace rr {

// Stores the batch in one transaction, so either all values land or none do. A key given twice
// ends with its last value, and an empty batch commits nothing and still succeeds.
SettingsDatabase::Outcome
SettingsDatabase::tryWriteAll(const std::vector<std::pair<std::string, Value>>& values) {
    if (!ensureConnected()) {
        return Outcome::Failed;
    }
    // IMMEDIATE takes the write lock at once, so a busy host makes the whole batch wait, not half of it.
    Outcome outcome = execute("BEGIN IMMEDIATE");
    if (outcome != Outcome::Done) {
        return outcome;
    }
    for (const auto& [key, value] : values) {
        outcome = tryWrite(kUpsert, key, value);
        if (outcome != Outcome::Done) {
            break;
        }
    }
    if (outcome == Outcome::Done) {
        outcome = execute("COMMIT");
    }
    // Some errors make SQLite roll back by itself, while others, such as a busy COMMIT, leave the
    // transaction open. Autocommit is off only while one is open, so the rollback runs just when
    // needed, and outcome keeps the original failure.
    if (outcome != Outcome::Done && !sqlite3_get_autocommit(m_db)) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return outcome;
}

bool SettingsDatabase::writeAll(const std::vector<std::pair<std::string, Value>>& values) {
    Outcome outcome = tryWriteAll(values);
    // The whole batch is repeated, not just the rest, because the fresh store has none of the
    // values written before the damage showed.
    if (outcome == Outcome::Damaged && recoverFromDamage("a write")) {
        outcome = tryWriteAll(values);
    }
    return outcome == Outcome::Done;
}

} // namespace rr
