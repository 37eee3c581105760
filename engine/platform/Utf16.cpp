#include "engine/platform/Utf16.h"

#include <cstdint>

namespace rr {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

struct LeadByte {
    int continuationBytes; // -1: not a valid lead byte
    uint32_t initialBits;
    uint8_t secondMin; // allowed range of the first continuation byte: rules out overlongs,
    uint8_t secondMax; // surrogates and values above U+10FFFF
};

LeadByte classify(uint8_t byte) {
    if (byte < 0x80) {
        return {0, byte, 0, 0};
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
        return {1, byte & 0x1Fu, 0x80, 0xBF};
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        uint8_t min = byte == 0xE0 ? 0xA0 : 0x80;
        uint8_t max = byte == 0xED ? 0x9F : 0xBF;
        return {2, byte & 0x0Fu, min, max};
    }
    if (byte >= 0xF0 && byte <= 0xF4) {
        uint8_t min = byte == 0xF0 ? 0x90 : 0x80;
        uint8_t max = byte == 0xF4 ? 0x8F : 0xBF;
        return {3, byte & 0x07u, min, max};
    }
    return {-1, 0, 0, 0};
}

void appendCodePoint(std::u16string& out, uint32_t codePoint) {
    if (codePoint < 0x10000) {
        out.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    codePoint -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
}

// Decodes one sequence starting at `pos`; advances `pos` past it (or past its longest valid prefix when
// it is ill-formed, so the next lead byte is not swallowed) and returns the code point or U+FFFD.
uint32_t decodeOne(std::string_view in, size_t& pos) {
    LeadByte lead = classify(static_cast<uint8_t>(in[pos++]));
    if (lead.continuationBytes < 0) {
        return kReplacement;
    }
    uint32_t codePoint = lead.initialBits;
    for (int i = 0; i < lead.continuationBytes; ++i) {
        if (pos >= in.size()) {
            return kReplacement;
        }
        uint8_t byte = static_cast<uint8_t>(in[pos]);
        uint8_t min = i == 0 ? lead.secondMin : 0x80;
        uint8_t max = i == 0 ? lead.secondMax : 0xBF;
        if (byte < min || byte > max) {
            return kReplacement;
        }
        codePoint = (codePoint << 6) | (byte & 0x3Fu);
        ++pos;
    }
    return codePoint;
}

} // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        appendCodePoint(out, decodeOne(utf8, pos));
    }
    return out;
}

} // namespace rr
