/*
 * Turns lists of values into one text per record, keeps it under a key in the settings store and
 * splits it back. Changing one element reads the whole record and stores it whole again.
 */
#include "state/ReadFileUtil.h"

#include "engine/io/SettingsStore.h"

std::string ReadFileUtil::joinValueVector(const rr::ValueVector& values) {
    std::string text;
    for (const rr::Value& value : values) {
        text += value.asString();
        // The bar ends a value rather than separating two, so the last one needs it too: 1 and 0
        // become "1|0|", and splitting drops whatever no bar closes.
        text += '|';
    }
    return text;
}

void ReadFileUtil::setValueVectorForKey(const std::string& key, const rr::ValueVector& values) {
    rr::SettingsStore::getInstance()->setStringForKey(key, joinValueVector(values));
}

rr::ValueVector ReadFileUtil::getValueVectorByKey(const std::string& key) {
    return splitValueVector(rr::SettingsStore::getInstance()->getStringForKey(key, ""));
}

rr::ValueVector ReadFileUtil::splitValueVector(const std::string& text) {
    rr::ValueVector values;
    std::string element;
    for (char c : text) {
        if (c == '|') {
            values.emplace_back(element);
            element.clear();
        } else {
            element += c;
        }
    }
    return values;
}

void ReadFileUtil::setOneValueForKey(const std::string& key, const rr::Value& value, int index) {
    rr::ValueVector values = getValueVectorByKey(key);
    if (index >= 0 && static_cast<size_t>(index) < values.size()) {
        // Converted to text so that the element has the same form as its neighbours from the
        // split.
        values[static_cast<size_t>(index)] = rr::Value(value.asString());
    }
    setValueVectorForKey(key, values);
}

int ReadFileUtil::intAt(const rr::ValueVector& values, size_t index, int fallback) {
    // The fallback stands in for a missing element only; one that is present goes through asInt().
    return index < values.size() ? values[index].asInt() : fallback;
}

std::string ReadFileUtil::textAt(const rr::ValueVector& values, size_t index) {
    return index < values.size() ? values[index].asString() : std::string();
}
