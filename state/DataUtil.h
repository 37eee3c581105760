#pragma once

#include "engine/base/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The process-wide game state shared by every screen (plain statics, never saved as such), plus a
// singleton holding the localised texts, and the time helpers.
class DataUtil {
public:
    static int iCurrentMapId;  // 1..6
    static int iCurrentCarId;  // 1..3
    static int iCurrentPartId; // 1 engine, 2 tires, 3 tank, 4 suspension
    static int iTotalCoins;    // mirror of "total_coins"
    static int iCurrentCoins;  // coins picked up in the current run
    static int iCurrentDistance;
    static int iCurrentMapBest;
    static int iCurrentCarBest;
    static int iTodayVideoTimes;
    static bool bIsPaused;
    static bool bIsGameStart;
    static bool bIsInGame;
    static bool bIsShowExitDialog;
    static bool bIsStart;

    // Created on the first call, never destroyed.
    static DataUtil* getInstance();

    virtual ~DataUtil();

    // Loads the language file of the device language ("lg/de.plist" for "de_AT.UTF-8"), "lg/en.plist"
    // for a language the game does not have, and picks the font that fills in what the display faces
    // lack. A missing or broken file logs a line and leaves the texts empty. Calling it again reloads.
    void initLanguage();
    // The display text of key; empty when the language file lacks it (or before initLanguage).
    std::string getStringByKey(const std::string& key) const;

    // Seconds since 1970-01-01 00:00 UTC.
    static int64_t getTimeStamp();
    // Day of the month (1..31) of the current local date.
    static int getNowData();
    // Stores "today_video_times" as (getNowData(), count).
    static void updateTodayVideoTimes(int count);

    // The device language as a lowercase tag ("en", "zh_CN.UTF-8", ...): the override when set, else
    // LC_ALL, LC_MESSAGES, LANG (first non-empty), else "en".
    static std::string getDeviceLanguage();
    // The command line's --lang; an empty text removes the override.
    static void setDeviceLanguage(const std::string& language);
    // Replaces the wall clock (seconds since the epoch) for tests and scripted runs; an empty function
    // restores it. getNowData reads the local day of this clock too.
    static void setClockForTesting(std::function<int64_t()> clock);

    // Resets every static member to its initial value (tests; a new process starts this way).
    static void resetStateForTesting();

private:
    DataUtil() = default;

    static DataUtil* m_pDataUtil;
    // Key text to display text; null until initLanguage, then owned for the rest of the process.
    std::unique_ptr<rr::ValueMap> m_pLanguageDict;
};
