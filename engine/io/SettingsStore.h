#pragma once

#include "engine/base/Value.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rr {

class SettingsDatabase;

// The game's persistent key/value settings in one database file shared with other processes (the host
// writes flags into it at any time). Nothing is cached: every get reads the file, every set is its own
// committed transaction. A damaged or foreign file is moved aside ("<file>.damaged-<timestamp>") with a
// log line and a fresh store starts. Main thread only.
class SettingsStore {
public:
    static SettingsStore* getInstance();

    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Opens (creating when missing) the store at path, closing any earlier one. False, with one warning
    // line, when it cannot be opened. A path that can never hold it (a directory, a FIFO, a dangling link,
    // no folder) gives a store that starts empty in memory: the game runs on its defaults and keeps the
    // session's writes, and nothing reaches the file. Any other failure (a full disk, a lock) returns
    // defaults and drops writes, and every later call tries the file again.
    bool open(const std::string& path);
    void close();
    bool isOpen() const;
    // True while the store stands in memory for a file that could not be opened.
    bool isInMemory() const;
    // The file in use; "" before open.
    std::string getPath() const;

    // Typed reads with a default for a missing key. Values of another type convert: text to integer reads
    // leading digits (atoi), integer to text is decimal, bool is integer != 0 (text: "true" or non-zero).
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    // Booleans are stored as the integers 0 and 1.
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setStringForKey(const std::string& key, const std::string& value);

    // Removes the key; a later get returns its default.
    void deleteValueForKey(const std::string& key);

    // Several writes as one committed transaction (values Integer, Boolean or String): after a crash or a
    // failed write either all of them are stored or none is. False (with a log line) when none is.
    bool setValuesForKeys(const std::vector<std::pair<std::string, Value>>& values);

    // Every key and its value, by key (for a bug report).
    std::vector<std::pair<std::string, Value>> allValues();

private:
    // Used before open(): opens the default file in the writable path.
    SettingsDatabase* database();

    std::unique_ptr<SettingsDatabase> m_database;
};

} // namespace rr
