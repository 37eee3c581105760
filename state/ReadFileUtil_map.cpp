/*
 * Loads the terrain key points of one map from its JSON file, in file order. A file that does not
 * parse to an array gives an empty list and an error line, while a malformed element is only left
 * out with a warning.
 */
#include "state/ReadFileUtil.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "state/JsonText.h"

#include <rapidjson/document.h>

#include <string>

namespace {

constexpr const char* kTag = "ReadFileUtil";

bool isKeyPoint(const rapidjson::Value& element) {
    // IsInt is false for a number written with a fraction, so [12.5, 300] is refused and not
    // rounded.
    return element.IsArray() && element.Size() >= 2 && element[0].IsInt() && element[1].IsInt();
}

} // namespace

std::vector<std::pair<int, int>> ReadFileUtil::readMapPointsData(int mapId) {
    const std::string name = "scence/scence" + std::to_string(mapId) + ".json";
    rr::FileUtils* files = rr::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(name);
    if (path.empty() || !files->isFileExist(path)) {
        // An unresolved name is reported as it was asked for: there is no full path to show.
        rr::Log::error(kTag, "json file is not find [%s]", (path.empty() ? name : path).c_str());
    }
    const std::string text = path.empty() ? std::string() : files->getStringFromFile(path);

    rapidjson::Document document;
    bool parsed = parseJsonText(document, text.c_str(), text.size());
    std::vector<std::pair<int, int>> points;
    if (!parsed || !document.IsArray()) {
        rr::Log::error(kTag, "get json data err!");
        return points;
    }
    // Element 0 is a header that the terrain does not use.
    for (rapidjson::SizeType i = 1; i < document.Size(); ++i) {
        // A skipped element leaves no gap: after the header, [0,300], [50,"x"], [100,280] give
        // (0,300) and (100,280), which then stand next to each other.
        const rapidjson::Value& element = document[i];
        if (!isKeyPoint(element)) {
            rr::Log::warning(kTag, "%s: element %u is not a key point of two integers; skipped", name.c_str(),
                             static_cast<unsigned>(i));
            continue;
        }
        points.emplace_back(element[0].GetInt(), element[1].GetInt());
    }
    return points;
}
