#include "overlays/RewardMessage.h"

#include "engine/base/Log.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Wider fields than this are never needed: the text is cut to a line's length anyway, and a width of
// millions would make snprintf build a huge string first.
constexpr int kMaxFieldWidth = 64;

// Counts the integer conversions; false when any other conversion is present or a field is too wide.
bool onlyIntegerConversions(const std::string& pattern, int& count) {
    count = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            continue;
        }
        ++i;
        if (i < pattern.size() && pattern[i] == '%') {
            continue;
        }
        while (i < pattern.size() && std::strchr("-+ 0#", pattern[i])) {
            ++i;
        }
        int width = 0;
        while (i < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i]))) {
            width = width * 10 + (pattern[i] - '0');
            if (width > kMaxFieldWidth) {
                return false;
            }
            ++i;
        }
        if (i >= pattern.size() || (pattern[i] != 'd' && pattern[i] != 'i')) {
            return false;
        }
        ++count;
    }
    return true;
}

} // namespace

std::string truncateUtf8(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    size_t end = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

std::string formatRewardMessage(const std::string& pattern, int first, int second, int third,
                                size_t maxBytes) {
    int conversions = 0;
    if (!onlyIntegerConversions(pattern, conversions) || conversions != 3) {
        rr::Log::warning("reward", "reward text is not a pattern with three integers; shown as it stands: %s",
                         pattern.c_str());
        return truncateUtf8(pattern, maxBytes);
    }
    int needed = std::snprintf(nullptr, 0, pattern.c_str(), first, second, third);
    if (needed < 0) {
        return truncateUtf8(pattern, maxBytes);
    }
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    std::snprintf(buffer.data(), buffer.size(), pattern.c_str(), first, second, third);
    return truncateUtf8(std::string(buffer.data(), static_cast<size_t>(needed)), maxBytes);
}
