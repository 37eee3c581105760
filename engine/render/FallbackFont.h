#pragma once

#include <string>

namespace rr {

// The font that draws the characters a label's own font lacks (Chinese, Japanese or Korean in a Latin
// face), glyph by glyph. One for the whole process: the game picks it with its language, since the same
// character is drawn differently in Chinese, Japanese and Korean type.
class FallbackFont {
public:
    static constexpr const char* kDefault = "fonts/wqy-microhei.ttc";

    static const std::string& get();
    // An empty name restores the default.
    static void set(const std::string& fontName);
    // Counts the changes, so that what was worked out with the previous font can be dropped.
    static unsigned generation();
};

} // namespace rr
