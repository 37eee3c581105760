/*
 * Turns a class path, method name and JNI signature into a call of a local handler, and passes
 * results back to the game through its settings file. Both call entry points go through dispatch,
 * which looks the call up in a fixed table and checks its arguments before a handler runs; each
 * handler writes its call to the host log. A rewarded video is no more than an end time:
 * startVideo sets it from the last clock reading, and tick writes the reward flags once it is
 * reached. Settings writes share writeSetting, which opens and closes its own SQLite connection.
 */
#include "host/desktop/DesktopHost.h"

#include "engine/base/Log.h"
#include "host/HostCodes.h"
#include "host/desktop/StoreLinks.h"
#include "state/SettingsKeys.h"

#include <charconv>
#include <sqlite3.h>

#ifndef RIDGERUN_HOST_CLASS
// Used when the options name no class. A build that defines its own must put slashes between the
// parts, since appPackageOf cuts at the last slash.
#define RIDGERUN_HOST_CLASS "org/ridgerun/app/AppActivity"
#endif

namespace rr {

namespace {

constexpr const char* kTag = "host";
// Milliseconds SQLite keeps retrying a locked database before a statement fails; the caller of
// writeSetting is blocked meanwhile.
constexpr int kBusyTimeoutMs = 5000;

enum class HostMethod { IsAppInstalled, UmengEvent, GoAppStore, AndroidPlatfrom };

struct HostMethodEntry {
    const char* name;
    const char* signature;
    bool returnsBoolean;
    HostMethod method;
};

// A row matches by name, signature and return kind together. dispatch derives the kind from a
// signature ending in ")Z", so a row whose flag disagrees with its own signature could never
// match. A new row also needs a case in dispatch: the switch has no default, and without a case
// the call would do nothing yet count as found.
constexpr HostMethodEntry kHostMethods[] = {
    {"isAppInstalled", "(Ljava/lang/String;)Z", true, HostMethod::IsAppInstalled},
    {"umengEvent", "(ILjava/lang/String;Ljava/lang/String;)V", false, HostMethod::UmengEvent},
    {"goAppStore", "(ILjava/lang/String;)V", false, HostMethod::GoAppStore},
    {"androidPlatfrom", "(I)V", false, HostMethod::AndroidPlatfrom},
};

const HostMethodEntry* findHostMethod(const std::string& name, const std::string& signature,
                                      bool returnsBoolean) {
    for (const HostMethodEntry& entry : kHostMethods) {
        if (name == entry.name && signature == entry.signature && returnsBoolean == entry.returnsBoolean) {
            return &entry;
        }
    }
    return nullptr;
}

// "org/ridgerun/app/AppActivity" -> "org.ridgerun.app": the app's own package, for its rating page.
std::string appPackageOf(const std::string& classPath) {
    // A class path without a slash gives an empty package, which openStorePage then refuses.
    std::string package =
        classPath.substr(0, classPath.rfind('/') == std::string::npos ? 0 : classPath.rfind('/'));
    for (char& c : package) {
        if (c == '/') {
            c = '.';
        }
    }
    return package;
}

// Accepts text only if the whole of it is a decimal int64_t: "-12" gives -12, but "12a" stops
// before the end, " 12" fails on the space and "9223372036854775808" is one too large. hostSet
// stores such refused text as it is.
std::optional<int64_t> parseInteger(const std::string& text) {
    int64_t number = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') {
        return std::nullopt;
    }
    auto [stop, error] = std::from_chars(begin, end, number);
    if (error != std::errc() || stop != end || begin == end) {
        return std::nullopt;
    }
    return number;
}

// Runs on every write, because the connection may just have created the file. The value column has
// no declared type, so SQLite keeps integers as integers and text as text.
bool prepareSettings(sqlite3* db) {
    const char* setup = "PRAGMA journal_mode=WAL;"
                        "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value);";
    return sqlite3_exec(db, setup, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool upsertSetting(sqlite3* db, const std::string& key, const std::variant<int64_t, std::string>& value) {
    const char* sql = "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                      "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        return false;
    }
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const int64_t* number = std::get_if<int64_t>(&value)) {
        sqlite3_bind_int64(statement, 2, *number);
    } else {
        const std::string& text = std::get<std::string>(value);
        sqlite3_bind_text(statement, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    bool done = sqlite3_step(statement) == SQLITE_DONE;
    // The statement must be gone before writeSetting closes the connection, because sqlite3_close
    // refuses while one is still live.
    sqlite3_finalize(statement);
    return done;
}

} // namespace

std::vector<std::string> parsePackageList(const std::string& commaList) {
    std::vector<std::string> packages;
    size_t start = 0;
    // For "a," start takes the values 0, 2 and 3: the empty segment at 2 is skipped and 3 ends the
    // loop. Spaces are kept, so "a, b" gives " b" as its second name.
    while (start <= commaList.size()) {
        size_t comma = commaList.find(',', start);
        size_t end = comma == std::string::npos ? commaList.size() : comma;
        if (end > start) {
            packages.push_back(commaList.substr(start, end - start));
        }
        start = end + 1;
    }
    return packages;
}

// m_installed and m_log are initialized from m_options, not from the moved-from parameter, so
// m_options must stay declared before them in the class.
DesktopHost::DesktopHost(DesktopHostOptions options)
    : m_options(std::move(options)),
      m_installed(m_options.installedPackages.begin(), m_options.installedPackages.end()),
      m_log(m_options.hostLogPath) {
    if (m_options.hostClass.empty()) {
        m_options.hostClass = RIDGERUN_HOST_CLASS;
    }
    if (!m_options.openUrl) {
        m_options.openUrl = openInBrowser;
    }
    // Written during construction, so settingsPath must already be set in the options; with an
    // empty path writeSetting only logs an error.
    if (m_options.videoReady) {
        writeSetting(kKeyAdmobVideoLoad, int64_t{1});
    }
}

DesktopHost::~DesktopHost() = default;

bool DesktopHost::callStaticBoolean(const std::string& classPath, const std::string& method,
                                    const std::string& signature, const std::vector<BridgeArg>& args) {
    bool answer = false;
    if (!dispatch(classPath, method, signature, args, answer)) {
        Log::error(kTag, "static method %s.%s%s not found, answered false", classPath.c_str(), method.c_str(),
                   signature.c_str());
        return false;
    }
    return answer;
}

void DesktopHost::callStaticVoid(const std::string& classPath, const std::string& method,
                                 const std::string& signature, const std::vector<BridgeArg>& args) {
    bool unused = false;
    if (!dispatch(classPath, method, signature, args, unused)) {
        Log::error(kTag, "static method %s.%s%s not found, not called", classPath.c_str(), method.c_str(),
                   signature.c_str());
    }
}

// Returns false before any handler has run when the class, table entry or arguments do not fit.
// Only isAppInstalled sets answer, so the caller must initialize it.
bool DesktopHost::dispatch(const std::string& classPath, const std::string& method,
                           const std::string& signature, const std::vector<BridgeArg>& args, bool& answer) {
    // The return kind comes from the signature, not from the entry point used: a ")Z" method
    // called through callStaticVoid still runs, and its answer is dropped.
    bool wantsBoolean = signature.size() >= 2 && signature.compare(signature.size() - 2, 2, ")Z") == 0;
    const HostMethodEntry* entry = findHostMethod(method, signature, wantsBoolean);
    // The argument check has to come before the switch, which indexes args without looking at its
    // size.
    if (classPath != m_options.hostClass || !entry || !bridgeArgsMatchSignature(signature, args)) {
        return false;
    }
    switch (entry->method) {
    case HostMethod::IsAppInstalled:
        answer = isAppInstalled(args[0].asString());
        break;
    case HostMethod::UmengEvent:
        umengEvent(args[0].asInt(), args[1].asString(), args[2].asString());
        break;
    case HostMethod::GoAppStore:
        goAppStore(args[0].asInt(), args[1].asString());
        break;
    case HostMethod::AndroidPlatfrom:
        androidPlatfrom(args[0].asInt());
        break;
    }
    return true;
}

bool DesktopHost::isAppInstalled(const std::string& packageName) {
    bool installed = m_installed.count(packageName) > 0;
    m_log.write("isAppInstalled",
                "\"package\":" + jsonString(packageName) + ",\"result\":" + (installed ? "true" : "false"));
    return installed;
}

void DesktopHost::umengEvent(int type, const std::string& id, const std::string& value) {
    m_log.write("umengEvent", "\"type\":" + std::to_string(type) + ",\"id\":" + jsonString(id) +
                                  ",\"value\":" + jsonString(value));
}

// The code is only logged; the package alone decides which page opens. Logging comes first, so a
// refused or unopened link is still on record.
void DesktopHost::goAppStore(int code, const std::string& packageName) {
    m_log.write("goAppStore", "\"code\":" + std::to_string(code) + ",\"package\":" + jsonString(packageName));
    openStorePage(packageName, "store page");
}

// Codes other than the two tested here are logged and have no further effect.
void DesktopHost::androidPlatfrom(int code) {
    m_log.write("androidPlatfrom", "\"code\":" + std::to_string(code));
    if (code == kRequestRatePage) {
        openStorePage(appPackageOf(m_options.hostClass), "rating page");
    } else if (code == kRequestRewardedVideo) {
        startVideo();
    }
}

// The reading is stored even when no video plays, because startVideo counts from it. If a 3 s
// video is requested after a tick at 10.0, the end time is 13.0, and the first tick at 13.0 or
// later finishes it.
void DesktopHost::tick(double gameTime) {
    m_gameTime = gameTime;
    if (!m_videoEndTime || gameTime < *m_videoEndTime) {
        return;
    }
    // Cleared so that the flags are written once per video and startVideo accepts the next
    // request.
    m_videoEndTime.reset();
    // Paid out first, closed second: the order in which the ad service reports a watched video.
    writeSetting(kKeyGetReward, int64_t{1});
    // This is a separate commit from the write above, so the game can read the reward flag while
    // this one is not yet set.
    writeSetting(kKeyCloseRewardAd, int64_t{1});
    Log::info(kTag, "rewarded video finished");
}

bool DesktopHost::hostSet(const std::string& key, const std::string& value) {
    if (value == "true" || value == "false") {
        return writeSetting(key, int64_t{value == "true" ? 1 : 0});
    }
    // "42" is stored as an integer, while "+42" and "4.2" fail the parse and are stored as text.
    if (std::optional<int64_t> number = parseInteger(value)) {
        return writeSetting(key, *number);
    }
    return writeSetting(key, value);
}

// One video at a time: a request made during playback neither extends the end time nor waits in a
// queue.
void DesktopHost::startVideo() {
    if (m_videoEndTime) {
        Log::info(kTag, "a rewarded video is already playing; request ignored");
        return;
    }
    m_videoEndTime = m_gameTime + m_options.videoSeconds;
    Log::info(kTag, "rewarded video playing for %.2f s", m_options.videoSeconds);
}

void DesktopHost::openStorePage(const std::string& packageName, const char* what) {
    // Checked before openLinks, so a bad name is reported even with links off. A valid name has
    // only letters, digits, dots and underscores, which need no escaping in the URL.
    if (!isAndroidPackageName(packageName)) {
        Log::warning(kTag, "%s refused: \"%s\" is not an Android package name", what, packageName.c_str());
        return;
    }
    std::string url = storePageUrl(packageName);
    if (!m_options.openLinks) {
        Log::info(kTag, "%s not opened (links off): %s", what, url.c_str());
        return;
    }
    Log::info(kTag, "opening %s %s", what, url.c_str());
    if (!m_options.openUrl(url)) {
        Log::error(kTag, "the %s was not opened: %s", what, url.c_str());
    }
}

bool DesktopHost::writeSetting(const std::string& key, const SettingValue& value) {
    // A connection per write, as another process would make: the game may move a damaged file aside
    // and start a fresh one at any time, and a connection held open would keep writing to the old one.
    sqlite3* db = nullptr;
    bool written = false;
    if (m_options.settingsPath.empty()) {
        Log::error(kTag, "no settings file: %s not written", key.c_str());
        return false;
    }
    if (sqlite3_open_v2(m_options.settingsPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) == SQLITE_OK) {
        // Set before the first statement, since prepareSettings can already meet a lock held by
        // the game's connection.
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        written = prepareSettings(db) && upsertSetting(db, key, value);
    }
    // This covers a failed open too: SQLite normally still hands back a handle that carries the
    // error, and a null one means it could not be allocated. The message belongs to the handle, so
    // it is read before the close, which accepts null.
    if (!written) {
        Log::error(kTag, "%s: %s not written: %s", m_options.settingsPath.c_str(), key.c_str(),
                   db ? sqlite3_errmsg(db) : "out of memory");
    }
    sqlite3_close(db);
    return written;
}

} // namespace rr
