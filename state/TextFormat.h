#pragma once

#include <cstdio>
#include <string>

// A name or key made from a printf pattern with one number: ("car%d", 2) gives "car2",
// ("scence/surface%d.png", 4) gives "scence/surface4.png".
inline std::string textWithNumber(const char* pattern, int number) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, number);
    return text;
}
