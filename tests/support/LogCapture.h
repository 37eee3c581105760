/*
 * Replaces the log sink for the lifetime of an object and stores each line, so that tests can
 * search or count them. Captures must end in the reverse order of their creation, since each one
 * puts back the sink it found.
 */
#pragma once

#include "engine/base/Log.h"

#include <string>
#include <vector>

namespace rr::test {

// Collects log lines as "tag: message" while alive; restores the previous sink afterwards.
class LogCapture {
public:
    LogCapture() {
        // The sink holds this object's address, which is why copying is deleted. The level is not
        // stored.
        m_previous = Log::setSink([this](LogLevel, const std::string& tag, const std::string& message) {
            m_lines.push_back(tag + ": " + message);
        });
    }
    ~LogCapture() { Log::setSink(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return m_lines; }
    bool contains(const std::string& part) const {
        for (const std::string& line : m_lines) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    int countContaining(const std::string& part) const {
        int count = 0;
        for (const std::string& line : m_lines) {
            count += line.find(part) != std::string::npos ? 1 : 0;
        }
        return count;
    }
    // Lines whose message is exactly text (after "tag: ").
    int countExact(const std::string& text) const {
        int count = 0;
        for (const std::string& line : m_lines) {
            // Splits at the first ": ", so a message may contain one itself: "net: a: b" has the
            // message "a: b".
            size_t colon = line.find(": ");
            count += (colon != std::string::npos && line.substr(colon + 2) == text) ? 1 : 0;
        }
        return count;
    }

private:
    Log::Sink m_previous;
    std::vector<std::string> m_lines;
};

} // namespace rr::test
