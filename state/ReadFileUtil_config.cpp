// The readers of the downloaded configuration files ("base_conf.json", "ad_conf.json", "game_url.json").
#include "state/ReadFileUtil.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "state/JsonText.h"

#include <rapidjson/document.h>

namespace {

constexpr const char* kTag = "ReadFileUtil";
const std::vector<int> kBrokenBaseConf = {1, 0, 1, 0};

// The top-level array of a saved configuration file, or false after the fixed log lines.
bool parseSavedList(const std::string& name, rapidjson::Document& document) {
    rr::FileUtils* files = rr::FileUtils::getInstance();
    std::string path = files->getWritablePath() + name;
    if (!files->isFileExist(path)) {
        // Normal until the first download has saved the file, so it is not an error, and a debug line:
        // every first start would show it.
        rr::Log::debug(kTag, "json file is not find [%s]", path.c_str());
    }
    std::string text = files->getStringFromFile(path);
    if (text.empty()) {
        return false;
    }
    if (!parseJsonText(document, text.data(), text.size()) || !document.IsArray()) {
        rr::Log::error(kTag, "get json data err!");
        return false;
    }
    return true;
}

// The array test must come first, since RapidJSON asserts when Size() or an index is used on
// another type. Only the first element's type is settled here; the callers check the second, which
// is an integer in one file and a string in the other. Further elements are accepted and ignored.
bool isPair(const rapidjson::Value& element) {
    return element.IsArray() && element.Size() >= 2 && element[0].IsInt();
}

void logSkipped(const char* name, rapidjson::SizeType index, const char* shape) {
    rr::Log::warning(kTag, "%s: entry %u is not %s; skipped", name, static_cast<unsigned>(index), shape);
}

} // namespace

// Only the last entry counts, and only its first four elements: [[1,2,3,4],[5,6,7,8,9]] gives 5,
// 6, 7, 8.
std::vector<int> ReadFileUtil::getHttpConfDataFromStr(const std::string& text) {
    rapidjson::Document document;
    if (!parseJsonText(document, text.data(), text.size()) || !document.IsArray()) {
        rr::Log::error(kTag, "get json data err!");
        return kBrokenBaseConf;
    }
    // An empty list or a last element short of four integers is as unusable as broken JSON.
    if (document.Empty() || !document[document.Size() - 1].IsArray() ||
        document[document.Size() - 1].Size() < 4) {
        rr::Log::error(kTag, "get json data err!");
        return kBrokenBaseConf;
    }
    const rapidjson::Value& last = document[document.Size() - 1];
    std::vector<int> values;
    for (rapidjson::SizeType i = 0; i < 4; ++i) {
        // One element that is not an integer discards those already collected, so the caller gets
        // four read values or the four fallback values, never a mixture.
        if (!last[i].IsInt()) {
            rr::Log::error(kTag, "get json data err!");
            return kBrokenBaseConf;
        }
        values.push_back(last[i].GetInt());
    }
    return values;
}

std::vector<AdConfStruct> ReadFileUtil::readAdConfData() {
    std::vector<AdConfStruct> entries;
    rapidjson::Document document;
    if (!parseSavedList("ad_conf.json", document)) {
        return entries;
    }
    // Element 0 is passed over without a look or a log line. An empty array has size 0, so the
    // loop does not run and the result is empty.
    for (rapidjson::SizeType i = 1; i < document.Size(); ++i) {
        const rapidjson::Value& element = document[i];
        // isPair goes first because it guarantees that element[1] exists. A bad entry costs only
        // itself; the others keep their order.
        if (!isPair(element) || !element[1].IsInt()) {
            logSkipped("ad_conf.json", i, "[id, featured]");
            continue;
        }
        entries.push_back({element[0].GetInt(), element[1].GetInt()});
    }
    return entries;
}

std::vector<HttpUrlStruct> ReadFileUtil::readUrlData() {
    std::vector<HttpUrlStruct> entries;
    rapidjson::Document document;
    if (!parseSavedList("game_url.json", document)) {
        return entries;
    }
    for (rapidjson::SizeType i = 1; i < document.Size(); ++i) {
        const rapidjson::Value& element = document[i];
        if (!isPair(element) || !element[1].IsString()) {
            logSkipped("game_url.json", i, "[id, package name]");
            continue;
        }
        // The length is passed along because a JSON string may contain a zero character, at which
        // a plain C string would end.
        entries.push_back(
            {element[0].GetInt(), std::string(element[1].GetString(), element[1].GetStringLength())});
    }
    return entries;
}
