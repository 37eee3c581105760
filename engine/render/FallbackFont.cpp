/*
 * Keeps one font name for the whole process and a count that rises only when set really changes
 * the name, so setting the same font again leaves cached work valid.
 */
#include "engine/render/FallbackFont.h"

namespace rr {
namespace {

std::string& current() {
    static std::string font = FallbackFont::kDefault;
    return font;
}

unsigned& changes() {
    static unsigned count = 0;
    return count;
}

} // namespace

const std::string& FallbackFont::get() {
    return current();
}

void FallbackFont::set(const std::string& fontName) {
    const std::string name = fontName.empty() ? kDefault : fontName;
    if (name != current()) {
        current() = name;
        ++changes();
    }
}

unsigned FallbackFont::generation() {
    return changes();
}

} // namespace rr
