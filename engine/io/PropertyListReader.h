#pragma once

#include "engine/base/Value.h"

#include <cstddef>
#include <string>

namespace rr {

// Turns the bytes of a property list (XML or binary) into values. Internal to engine/io.
class PropertyListReader {
public:
    // The game's lists are a few kilobytes and a few levels deep. libplist's dictionary insert is
    // quadratic, so the size bound is also what keeps a huge dictionary from stalling a start.
    static constexpr size_t kMaxBytes = 1u << 20;
    static constexpr int kMaxDepth = 32;

    // The root dictionary; an empty map and a log line naming sourceName when the bytes are not a
    // property list, its root is not a dictionary, it is larger than kMaxBytes, nested deeper than
    // kMaxDepth (the root counts as level 0), or a string in it holds a NUL byte.
    static ValueMap readDictionary(const std::string& bytes, const std::string& sourceName);
};

} // namespace rr
