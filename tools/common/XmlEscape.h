#pragma once

#include <string>

namespace tools {

// Text content the build tools put in an XML, SVG or HTML document: the characters that would start
// markup become entities.
inline std::string escapeXml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace tools
