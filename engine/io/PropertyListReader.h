#pragma once

#include "engine/base/Value.h"

#include <string>

namespace rr {

// Turns the bytes of a property list (XML or binary) into values. Internal to engine/io.
class PropertyListReader {
public:
    // The root dictionary; an empty map and a log line naming sourceName when the bytes are not a
    // property list or its root is not a dictionary.
    static ValueMap readDictionary(const std::string& bytes, const std::string& sourceName);
};

} // namespace rr
