#pragma once

#include "engine/base/Value.h"
#include "state/ConfigEntries.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Value-vector records in the settings store (every value's text followed by "|") in ReadFileUtil.cpp,
// and the readers of the game's data files: the downloaded configuration in ReadFileUtil_config.cpp,
// the terrain files in ReadFileUtil_map.cpp.
class ReadFileUtil {
public:
    // Stores the values as one record under key, replacing what was there.
    static void setValueVectorForKey(const std::string& key, const rr::ValueVector& values);
    // The text setValueVectorForKey stores for values (for writing several records in one transaction).
    static std::string joinValueVector(const rr::ValueVector& values);
    // The values of a stored record's text, read as getValueVectorByKey reads them.
    static rr::ValueVector splitValueVector(const std::string& text);
    // The stored record as text values; empty when the key holds no text. Text after the last "|" is
    // dropped: "1|0" reads as the one value "1", "|" as one empty value.
    static rr::ValueVector getValueVectorByKey(const std::string& key);
    // Replaces element index of the stored record and stores it again. An index outside the record
    // changes nothing; the record never grows.
    static void setOneValueForKey(const std::string& key, const rr::Value& value, int index);

    // Safe element access for records that may be shorter than their layout (a damaged store): a
    // missing element reads as empty text, so as 0 (or fallback) where an integer is wanted.
    static int intAt(const rr::ValueVector& values, size_t index, int fallback = 0);
    static std::string textAt(const rr::ValueVector& values, size_t index);

    // The four integers of the last element of "base_conf.json"'s text; 1, 0, 1, 0 when it is broken.
    static std::vector<int> getHttpConfDataFromStr(const std::string& text);
    // The saved "ad_conf.json" / "game_url.json" of the writable directory; empty when missing or broken.
    static std::vector<AdConfStruct> readAdConfData();
    static std::vector<HttpUrlStruct> readUrlData();

    // The terrain key points of a map, in pixels.
    static std::vector<std::pair<int, int>> readMapPointsData(int mapId);
};
