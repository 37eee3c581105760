/*
 * Holds the game state as plain static members, loads the localised texts into a singleton, and
 * answers what time it is and which language the device uses. The time and language queries look
 * at an override first and at the system second. initLanguage turns the language tag into a table
 * entry, sets that entry's fallback font and fills the dictionary that getStringByKey reads.
 */
#include "state/DataUtil.h"

#include "engine/base/Log.h"
#include "engine/input/KeyTable.h"
#include "engine/io/FileUtils.h"
#include "engine/render/FallbackFont.h"
#include "state/GameLanguage.h"
#include "state/PlayerSettings.h"
#include "state/Progress.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>

int DataUtil::iCurrentMapId = 1;
int DataUtil::iCurrentCarId = 1;
int DataUtil::iCurrentPartId = 1;
int DataUtil::iTotalCoins = 0;
int DataUtil::iCurrentCoins = 0;
int DataUtil::iCurrentDistance = 0;
int DataUtil::iCurrentMapBest = 0;
int DataUtil::iCurrentCarBest = 0;
int DataUtil::iTodayVideoTimes = 0;
bool DataUtil::bIsPaused = false;
bool DataUtil::bIsGameStart = false;
bool DataUtil::bIsInGame = false;
bool DataUtil::bIsShowExitDialog = false;
bool DataUtil::bIsStart = false;

DataUtil* DataUtil::m_pDataUtil = nullptr;

namespace {

constexpr const char* kTag = "DataUtil";

// Function-local statics so the time helpers work before (and without) the singleton, even from other
// static initialisers.
std::function<int64_t()>& clockOverride() {
    static std::function<int64_t()> clock;
    return clock;
}

std::string& languageOverride() {
    static std::string language;
    return language;
}

// std::tolower is undefined for negative values other than EOF, which non-ASCII bytes become where
// char is signed; hence the cast to unsigned char.
std::string lowercase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The order is the POSIX precedence of these variables. One that is set but empty is passed over:
// an empty LC_ALL with LANG=de_AT.UTF-8 gives "de_AT.UTF-8".
std::string localeFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            return value;
        }
    }
    return "en";
}

} // namespace

DataUtil* DataUtil::getInstance() {
    if (!m_pDataUtil) {
        m_pDataUtil = new DataUtil();
    }
    return m_pDataUtil;
}

DataUtil::~DataUtil() = default;

void DataUtil::initLanguage() {
    const GameLanguage& language = gameLanguageForTag(getDeviceLanguage());
    // Set before the file is read, so the font changes even when the file gives no texts.
    rr::FallbackFont::set(language.fallbackFont);
    const char* file = language.file;
    // The whole dictionary is replaced, so after a reload no text of the former language remains,
    // even if the new file lacks a key.
    m_pLanguageDict = std::make_unique<rr::ValueMap>(rr::FileUtils::getInstance()->getValueMapFromFile(file));
    if (m_pLanguageDict->empty()) {
        rr::Log::error(kTag, "language file %s gave no texts; texts stay empty", file);
    }
}

std::string DataUtil::getStringByKey(const std::string& key) const {
    if (!m_pLanguageDict) {
        return {};
    }
    auto found = m_pLanguageDict->find(key);
    return found == m_pLanguageDict->end() ? std::string() : found->second.asString();
}

int64_t DataUtil::getTimeStamp() {
    if (clockOverride()) {
        return clockOverride()();
    }
    using namespace std::chrono;
    // The cast drops the fraction: 12.9 s after the epoch counts as 12.
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

int DataUtil::getNowData() {
    const std::time_t now = static_cast<std::time_t>(getTimeStamp());
    std::tm local{};
    // localtime_r fills the caller's own struct, where localtime would share one static buffer.
    // The day therefore changes at local midnight, not at midnight UTC.
    localtime_r(&now, &local);
    return local.tm_mday;
}

void DataUtil::updateTodayVideoTimes(int count) {
    // The day goes first and the count second, and whoever reads the entry relies on that order.
    // iTodayVideoTimes is not touched here.
    ReadFileUtil::setValueVectorForKey(kKeyTodayVideoTimes, {rr::Value(getNowData()), rr::Value(count)});
}

std::string DataUtil::getDeviceLanguage() {
    // The override is lowercased as well, so "de_AT.UTF-8" comes out as "de_at.utf-8" from either
    // source.
    return lowercase(languageOverride().empty() ? localeFromEnvironment() : languageOverride());
}

// Only stores the tag; texts and font follow at the next initLanguage.
void DataUtil::setDeviceLanguage(const std::string& language) {
    languageOverride() = language;
}

void DataUtil::setClockForTesting(std::function<int64_t()> clock) {
    clockOverride() = std::move(clock);
}

// The values repeat the definitions at the top, so a new static member needs a line in both
// places. The clock, the language override and the loaded texts are left alone; a test that
// changed them has to restore them itself.
void DataUtil::resetStateForTesting() {
    iCurrentMapId = 1;
    iCurrentCarId = 1;
    iCurrentPartId = 1;
    iTotalCoins = 0;
    iCurrentCoins = 0;
    iCurrentDistance = 0;
    iCurrentMapBest = 0;
    iCurrentCarBest = 0;
    iTodayVideoTimes = 0;
    bIsPaused = false;
    bIsGameStart = false;
    bIsInGame = false;
    bIsShowExitDialog = false;
    bIsStart = false;
    Progress::forgetOwedForTesting();
    PlayerSettings::resetForTesting();
    rr::KeyTable::shared().reset();
    rr::KeyTable::shared().cancelCapture();
}
