#pragma once

#include "engine/base/Value.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace rr {

// One connection to the settings file (table settings(key TEXT PRIMARY KEY, value)). Damage found at
// open or on any later call moves the file aside and continues on a fresh one. Internal to engine/io.
class SettingsDatabase {
public:
    // A database that is not connected (isConnected false) when the file cannot be opened even fresh;
    // every later call tries to connect again.
    static std::unique_ptr<SettingsDatabase> open(const std::string& path);
    // A fresh database in memory standing in for the file at path for the rest of the process: the game
    // runs on defaults and keeps its writes for the session, and nothing touches the file.
    static std::unique_ptr<SettingsDatabase> openInMemory(const std::string& path);
    ~SettingsDatabase();

    const std::string& path() const { return m_path; }
    bool isConnected() const { return m_db != nullptr; }
    bool isInMemory() const { return m_inMemory; }
    // Why the file could not be opened ("it is a directory", SQLite's message); empty once it opened.
    const std::string& unreachableReason() const { return m_unreachableReason; }
    // The path can never hold the store as it stands (a directory, a FIFO or a dangling link in its place,
    // no folder for it), unlike a full disk or a lock, which pass.
    bool pathIsUnusable() const { return m_pathUnusable; }

    // The stored value (Integer, Float or String), or a null Value when the key is absent or unreadable.
    Value read(const std::string& key);
    // Every key and its value, by key (empty when the file cannot be read).
    std::vector<std::pair<std::string, Value>> readAll();
    // Each write is its own committed transaction; false (with a log line) when it did not happen.
    bool writeInteger(const std::string& key, long long value);
    bool writeText(const std::string& key, const std::string& value);
    bool remove(const std::string& key);
    // All the values (Integer or String) in one committed transaction: every one is stored, or none is.
    bool writeAll(const std::vector<std::pair<std::string, Value>>& values);

private:
    enum class Outcome { Done, Failed, Damaged };

    explicit SettingsDatabase(std::string path) : m_path(std::move(path)) {}

    Outcome connect();
    bool ensureConnected();
    void disconnect();
    void moveDamagedFileAside();
    Outcome prepareSchema();
    Outcome checkIntegrity();
    Outcome tryRead(const std::string& key, Value& out);
    Outcome tryWrite(const char* sql, const std::string& key, const Value& value);
    Outcome tryWriteAll(const std::vector<std::pair<std::string, Value>>& values);
    Outcome execute(const char* sql);
    Outcome checkColumns();
    // A path that exists but is no regular file (a directory, a FIFO, a dangling link) is never handed
    // to SQLite: reading a FIFO would block the game for good.
    bool isOpenablePath();
    bool write(const char* sql, const std::string& key, const Value& value);
    // Moves a damaged file aside and reconnects; true when a usable fresh file is open.
    bool recoverFromDamage(const char* during);

    std::string m_path;
    sqlite3* m_db = nullptr;
    // The read statement, kept prepared while connected.
    sqlite3_stmt* m_select = nullptr;
    // An unreachable file is tried again on every call; it is reported once until it opens.
    bool m_reportedUnreachable = false;
    std::string m_unreachableReason;
    bool m_pathUnusable = false;
    bool m_inMemory = false;
};

} // namespace rr
