#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace rr {

// The desktop host's record of host calls: one JSON object per line, each line flushed as it is written
// so that a test or a crashed run still sees every call made so far.
class HostLog {
public:
    // An empty path records nothing. The file is started afresh for every run.
    explicit HostLog(const std::string& path);
    ~HostLog();
    HostLog(const HostLog&) = delete;
    HostLog& operator=(const HostLog&) = delete;

    // Writes `fields` (already formatted, see jsonString) as one object: {"method":"...",<fields>}.
    void write(std::string_view method, const std::string& fields);

private:
    std::FILE* m_file = nullptr;
};

// A JSON string literal for UTF-8 text. Non-ASCII characters are written as \u escapes (surrogate pairs
// above the BMP) and invalid bytes as \ufffd, so the log stays valid JSON whatever the game passes.
std::string jsonString(std::string_view utf8);

} // namespace rr
