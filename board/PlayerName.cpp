#include "board/PlayerName.h"

#include <cstdint>

namespace PlayerName {
namespace {

enum class Script { None, Latin, Greek, Cyrillic, Cjk };

struct Range {
    char32_t first, last;
    Script script;
};

// Letters by script; every one is drawn by Comfortaa or the fallback fonts the game ships with.
constexpr Range kLetters[] = {
    {U'A', U'Z', Script::Latin},     {U'a', U'z', Script::Latin},        {0x00C0, 0x00D6, Script::Latin},
    {0x00D8, 0x00F6, Script::Latin}, {0x00F8, 0x017F, Script::Latin},    {0x0386, 0x0386, Script::Greek},
    {0x0388, 0x038A, Script::Greek}, {0x038C, 0x038C, Script::Greek},    {0x038E, 0x03A1, Script::Greek},
    {0x03A3, 0x03CE, Script::Greek}, {0x0400, 0x045F, Script::Cyrillic}, {0x3041, 0x3094, Script::Cjk},
    {0x30A1, 0x30F6, Script::Cjk},   {0x30FC, 0x30FC, Script::Cjk},      {0x4E00, 0x9FC3, Script::Cjk},
    {0xAC00, 0xD7A3, Script::Cjk},
};

Script scriptOf(char32_t c) {
    for (const Range& range : kLetters) {
        if (c >= range.first && c <= range.last) {
            return range.script;
        }
    }
    return Script::None;
}

// The next code point of well-formed UTF-8 (no overlong form, no surrogate, at most U+10FFFF), or false.
bool nextCodePoint(const std::string& text, size_t& at, char32_t& out) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    int length = lead < 0x80             ? 1
                 : (lead & 0xE0) == 0xC0 ? 2
                 : (lead & 0xF0) == 0xE0 ? 3
                 : (lead & 0xF8) == 0xF0 ? 4
                                         : 0;
    if (length == 0 || at + length > text.size()) {
        return false;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return false;
        }
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return false;
    }
    at += length;
    out = c;
    return true;
}

bool isMark(char32_t c) {
    return (c >= U'0' && c <= U'9') || c == U'-' || c == U'_';
}

} // namespace

Problem check(const std::string& name) {
    if (name.empty()) {
        return Problem::Empty;
    }
    Script script = Script::None;
    bool mixed = false;
    char32_t previous = 0;
    int count = 0;
    for (size_t at = 0; at < name.size();) {
        char32_t c = 0;
        if (!nextCodePoint(name, at, c)) {
            return Problem::NotUtf8;
        }
        if (++count > kMaxCharacters) {
            return Problem::TooLong;
        }
        if (c == U' ') {
            if (count == 1 || at == name.size() || previous == U' ') {
                return Problem::Spaces;
            }
        } else if (!isMark(c)) {
            const Script of = scriptOf(c);
            if (of == Script::None) {
                return Problem::NotAllowed;
            }
            mixed = mixed || (script != Script::None && of != script);
            script = of;
        }
        previous = c;
    }
    return mixed ? Problem::MixedScripts : Problem::None;
}

const char* describe(Problem problem) {
    switch (problem) {
    case Problem::None:
        return "the name is fine";
    case Problem::Empty:
        return "a name has at least one character";
    case Problem::TooLong:
        return "a name has at most 16 characters";
    case Problem::NotUtf8:
        return "the name is not UTF-8 text";
    case Problem::NotAllowed:
        return "a name is letters, digits, spaces, - and _";
    case Problem::Spaces:
        return "a name neither starts nor ends with a space, nor has two together";
    case Problem::MixedScripts:
        return "a name's letters are of one script";
    }
    return "";
}

} // namespace PlayerName
