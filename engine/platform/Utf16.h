#pragma once

#include <string>
#include <string_view>

namespace rr {

// Converts UTF-8 to UTF-16 (surrogate pairs for characters outside the Basic Multilingual Plane).
// Each maximal ill-formed sequence (stray continuation bytes, overlong forms, encoded surrogates, values
// above U+10FFFF, truncated sequences) becomes one U+FFFD, as the Unicode standard recommends.
std::u16string utf8ToUtf16(std::string_view utf8);

} // namespace rr
