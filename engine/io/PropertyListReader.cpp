#include "engine/io/PropertyListReader.h"

#include "engine/base/Log.h"

#include <cstdlib>
#include <limits>
#include <memory>
#include <plist/plist.h>

namespace rr {
namespace {

constexpr const char* kTag = "FileUtils";

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistHolder = std::unique_ptr<void, PlistDeleter>;

struct MallocDeleter {
    void operator()(void* memory) const { std::free(memory); }
};
using CString = std::unique_ptr<char, MallocDeleter>;

Value toValue(plist_t node);

Value toString(plist_t node) {
    char* raw = nullptr;
    plist_get_string_val(node, &raw);
    CString text(raw);
    return Value(std::string(text ? text.get() : ""));
}

// libplist of this vintage keeps every integer as an unsigned 64-bit pattern; negatives come back as
// their two's complement.
Value toInteger(plist_t node) {
    uint64_t raw = 0;
    plist_get_uint_val(node, &raw);
    return Value(static_cast<long long>(raw));
}

Value toArray(plist_t node) {
    ValueVector items;
    uint32_t count = plist_array_get_size(node);
    items.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        items.push_back(toValue(plist_array_get_item(node, i)));
    }
    return Value(std::move(items));
}

ValueMap toMap(plist_t node) {
    ValueMap map;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    if (!iterator) {
        return map;
    }
    for (;;) {
        char* rawKey = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iterator, &rawKey, &item);
        CString key(rawKey);
        if (!item) {
            break;
        }
        map[key ? key.get() : ""] = toValue(item);
    }
    std::free(iterator);
    return map;
}

Value toValue(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return Value(flag != 0);
    }
    case PLIST_UINT:
        return toInteger(node);
    case PLIST_REAL: {
        double real = 0;
        plist_get_real_val(node, &real);
        return Value(real);
    }
    case PLIST_STRING:
    case PLIST_KEY:
        return toString(node);
    case PLIST_ARRAY:
        return toArray(node);
    case PLIST_DICT:
        return Value(toMap(node));
    default:
        // Dates, data and ids have no use in the game's files.
        return Value();
    }
}

} // namespace

ValueMap PropertyListReader::readDictionary(const std::string& bytes, const std::string& sourceName) {
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) {
        Log::error(kTag, "property list is empty or too large: %s", sourceName.c_str());
        return {};
    }
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
    PlistHolder root(raw);
    if (!root) {
        Log::error(kTag, "property list is broken: %s", sourceName.c_str());
        return {};
    }
    if (plist_get_node_type(raw) != PLIST_DICT) {
        Log::error(kTag, "property list root is not a dictionary: %s", sourceName.c_str());
        return {};
    }
    return toMap(raw);
}

} // namespace rr
