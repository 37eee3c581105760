/*
 * Writes host calls to a file as JSON lines and escapes the text that goes into them. Without an
 * open file, whether the path was empty or could not be opened, write does nothing and the run
 * goes on.
 */
#include "host/desktop/HostLog.h"

#include "engine/base/Log.h"
#include "engine/platform/Utf16.h"

#include <cerrno>
#include <cstring>

namespace rr {

HostLog::HostLog(const std::string& path) {
    if (path.empty()) {
        return;
    }
    m_file = std::fopen(path.c_str(), "w");
    if (!m_file) {
        Log::error("host", "cannot write the host log %s: %s", path.c_str(), std::strerror(errno));
    }
}

HostLog::~HostLog() {
    if (m_file) {
        std::fclose(m_file);
    }
}

void HostLog::write(std::string_view method, const std::string& fields) {
    if (!m_file) {
        return;
    }
    std::string line = "{\"method\":" + jsonString(method);
    if (!fields.empty()) {
        line += ",";
        line += fields;
    }
    line += "}\n";
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fflush(m_file);
}

std::string jsonString(std::string_view utf8) {
    std::string out = "\"";
    for (char16_t unit : utf8ToUtf16(utf8)) {
        if (unit == u'"' || unit == u'\\') {
            out += '\\';
            out += static_cast<char>(unit);
        } else if (unit >= 0x20 && unit < 0x7F) {
            out += static_cast<char>(unit);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
            out += escape;
        }
    }
    out += '"';
    return out;
}

} // namespace rr
