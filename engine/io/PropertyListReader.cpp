#include "engine/io/PropertyListReader.h"

#include "engine/base/Log.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <plist/plist.h>
#include <vector>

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

// Walks a parsed list into values, refusing (with a reason) what the game's files never hold: nesting
// deeper than the limit, or a NUL inside a string (libplist aborts on it in plist_get_string_val).
class Converter {
public:
    const char* failure() const { return m_failure; }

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
            return toString(node);
        case PLIST_ARRAY:
            return nested(node, &Converter::toArray);
        case PLIST_DICT:
            return nested(node, &Converter::toMapValue);
        default:
            // Dates, data and ids have no use in the game's files.
            return Value();
        }
    }

    ValueMap toMap(plist_t node) {
        ValueMap map;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        if (!iterator) {
            return map;
        }
        while (!m_failure) {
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

private:
    Value nested(plist_t node, Value (Converter::*convert)(plist_t)) {
        if (m_depth >= PropertyListReader::kMaxDepth) {
            m_failure = "nested too deeply";
            return Value();
        }
        ++m_depth;
        Value value = (this->*convert)(node);
        --m_depth;
        return value;
    }

    Value toString(plist_t node) {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        if (!text) {
            return Value(std::string());
        }
        if (std::memchr(text, '\0', length)) {
            m_failure = "a string holds a NUL byte";
            return Value();
        }
        return Value(std::string(text, length));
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
        for (uint32_t i = 0; i < count && !m_failure; ++i) {
            items.push_back(toValue(plist_array_get_item(node, i)));
        }
        return Value(std::move(items));
    }

    Value toMapValue(plist_t node) { return Value(toMap(node)); }

    int m_depth = 0;
    const char* m_failure = nullptr;
};

uint64_t readBigEndian(const unsigned char* bytes, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// libplist parses binary lists recursively with no bound, so a deep one overflows the stack before any
// of our checks can run. This walks the object references first, with a heap stack, and refuses a
// list nested deeper than kMaxDepth (a reference cycle counts as endless nesting). Lists it cannot make
// sense of are left to libplist, which refuses them itself.
bool binaryNestingFits(const std::string& bytes) {
    constexpr size_t kTrailer = 32;
    if (bytes.size() < 8 + kTrailer || bytes.compare(0, 8, "bplist00") != 0) {
        return true;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* trailer = data + bytes.size() - kTrailer;
    size_t offsetSize = trailer[6], refSize = trailer[7];
    uint64_t objects = readBigEndian(trailer + 8, 8), top = readBigEndian(trailer + 16, 8);
    uint64_t table = readBigEndian(trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || top >= objects ||
        table > bytes.size() || objects > (bytes.size() - table) / offsetSize) {
        return true;
    }
    auto offsetOf = [&](uint64_t object) {
        return readBigEndian(data + table + object * offsetSize, offsetSize);
    };
    std::vector<std::pair<uint64_t, int>> stack{{top, 1}};
    // Shared references could make a small list a huge tree; every visit counts against this budget.
    uint64_t budget = 4 * objects + 16;
    while (!stack.empty()) {
        auto [object, depth] = stack.back();
        stack.pop_back();
        if (depth > PropertyListReader::kMaxDepth + 1 || budget-- == 0) {
            return false;
        }
        uint64_t at = offsetOf(object);
        if (at >= bytes.size()) {
            continue;
        }
        unsigned marker = data[at] >> 4;
        uint64_t count = data[at] & 0x0f;
        if (marker != 0xA && marker != 0xC && marker != 0xD) {
            continue;
        }
        ++at;
        if (count == 0x0f) {
            // The count follows as an integer object: marker 0x1n, then 2^n bytes.
            if (at >= bytes.size() || (data[at] >> 4) != 0x1 || (data[at] & 0x0f) > 3) {
                continue;
            }
            size_t width = size_t(1) << (data[at] & 0x0f);
            if (at + 1 + width > bytes.size()) {
                continue;
            }
            count = readBigEndian(data + at + 1, width);
            at += 1 + width;
        }
        uint64_t refs = marker == 0xD ? 2 * count : count;
        if (refs > (bytes.size() - at) / refSize) {
            continue;
        }
        for (uint64_t k = 0; k < refs; ++k) {
            uint64_t child = readBigEndian(data + at + k * refSize, refSize);
            if (child < objects) {
                stack.push_back({child, depth + 1});
            }
        }
    }
    return true;
}

} // namespace

ValueMap PropertyListReader::readDictionary(const std::string& bytes, const std::string& sourceName) {
    if (bytes.empty() || bytes.size() > kMaxBytes) {
        Log::error(kTag, "property list is empty or larger than %zu bytes: %s", kMaxBytes,
                   sourceName.c_str());
        return {};
    }
    if (!binaryNestingFits(bytes)) {
        Log::error(kTag, "property list is nested deeper than %d levels: %s", kMaxDepth, sourceName.c_str());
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
    Converter converter;
    ValueMap map = converter.toMap(raw);
    if (converter.failure()) {
        Log::error(kTag, "property list is refused (%s): %s", converter.failure(), sourceName.c_str());
        return {};
    }
    return map;
}

} // namespace rr
