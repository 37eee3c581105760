#pragma once

// What the configuration chain's tests serve: the paths it asks for, and PNG starts of a chosen size.
#include <cstdint>
#include <string>

namespace rr::test {

inline constexpr const char* kBasePath = "/android/10_base_conf.json";
inline constexpr const char* kAdPath = "/android/10_ad_conf.json";
inline constexpr const char* kUrlPath = "/android/game_url.json";

// The start of a PNG of width x height: its signature and IHDR chunk, which is all the check reads.
inline std::string pngHeader(uint32_t width, uint32_t height) {
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes += static_cast<char>((value >> shift) & 0xff);
        }
    }
    return bytes + std::string("\x08\x06\0\0\0", 5) + "crc!";
}

} // namespace rr::test
