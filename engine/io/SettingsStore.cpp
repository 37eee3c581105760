/*
 * Turns typed gets and sets into reads and writes on one SettingsDatabase, and decides what stands
 * in when the file cannot be opened. Reads and writes reach the connection through database(),
 * which opens the default file if open() has not run. Reads come back as a Value, where null
 * selects the caller's default and another type is converted here. Single writes drop the
 * database's success flag, while setValuesForKeys passes it on.
 */
#include "engine/io/SettingsStore.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsDatabase.h"

#include <algorithm>
#include <cctype>

namespace rr {
namespace {

constexpr const char* kTag = "SettingsStore";

// Takes its own copy to lower the case in place, so "TRUE" and "Yes" both match. The lambda takes
// unsigned char because tolower is undefined for negative char values.
bool textAsBool(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text == "true" || text == "yes" || parseLeadingInteger(text) != 0;
}

} // namespace

SettingsStore* SettingsStore::getInstance() {
    static SettingsStore instance;
    return &instance;
}

SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() = default;

bool SettingsStore::open(const std::string& path) {
    m_database = SettingsDatabase::open(path);
    if (m_database->isConnected()) {
        return true;
    }
    // Copied, since the accessor returns a reference into the database object that is replaced
    // further down.
    const std::string reason = m_database->unreachableReason();
    const std::string why = reason.empty() ? std::string() : " (" + reason + ")";
    if (!m_database->pathIsUnusable()) {
        // A full disk or a lock passes: the file is tried again on every call.
        Log::warning(kTag,
                     "settings are unavailable at %s%s; the game runs on defaults and saves nothing until it "
                     "can be opened",
                     path.c_str(), why.c_str());
        return false;
    }
    m_database = SettingsDatabase::openInMemory(path);
    Log::warning(kTag,
                 "settings are unavailable at %s%s; the game runs on defaults and saves nothing this session",
                 path.c_str(), why.c_str());
    return false;
}

void SettingsStore::close() {
    m_database.reset();
}

bool SettingsStore::isOpen() const {
    return m_database && m_database->isConnected();
}

bool SettingsStore::isInMemory() const {
    return m_database && m_database->isInMemory();
}

std::string SettingsStore::getPath() const {
    return m_database ? m_database->path() : std::string();
}

std::vector<std::pair<std::string, Value>> SettingsStore::allValues() {
    return database()->readAll();
}

// The result of open() can be ignored because m_database is set on each of its paths. After
// close(), the next read or write lands here and opens the default file, whatever path was open
// before. The pointer lasts until the next open() or close().
SettingsDatabase* SettingsStore::database() {
    if (!m_database) {
        open(FileUtils::getInstance()->getWritablePath() + "settings.db");
    }
    return m_database.get();
}

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
    Value value = database()->read(key);
    if (value.isNull()) {
        return defaultValue;
    }
    // Text needs its own rule so that a stored "yes" reads as true.
    return value.getType() == Value::Type::String ? textAsBool(value.asString()) : value.asBool();
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
    Value value = database()->read(key);
    return value.isNull() ? defaultValue : value.asInt();
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    Value value = database()->read(key);
    return value.isNull() ? defaultValue : value.asString();
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    database()->writeInteger(key, value ? 1 : 0);
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    database()->writeInteger(key, value);
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    database()->writeText(key, value);
}

void SettingsStore::deleteValueForKey(const std::string& key) {
    database()->remove(key);
}

bool SettingsStore::setValuesForKeys(const std::vector<std::pair<std::string, Value>>& values) {
    // writeAll accepts Integer or String alone, so a converted copy is built first.
    std::vector<std::pair<std::string, Value>> stored;
    stored.reserve(values.size());
    for (const auto& [key, value] : values) {
        // Booleans are stored as the integers 0 and 1, as setBoolForKey does.
        stored.emplace_back(key, value.getType() == Value::Type::String ? value : Value(value.asInt64()));
    }
    return database()->writeAll(stored);
}

} // namespace rr
