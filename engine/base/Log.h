#pragma once

#include <functional>
#include <string>
#include <vector>

namespace rr {

enum class LogLevel { Debug, Info, Warning, Error };

// Log with a level and a tag. Lines go to stderr as "[level] tag: message" unless a sink is installed;
// tests install a sink to read what was logged.
class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string& tag, const std::string& message)>;

    static void write(LogLevel level, const char* tag, const std::string& message);
    static void debug(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void info(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void warning(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void error(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Replaces the sink (an empty one restores stderr); returns the previous one.
    static Sink setSink(Sink sink);
    // Lines below this level are dropped (default Info, or RIDGERUN_LOG_LEVEL=debug|info|warning|error).
    static void setMinimumLevel(LogLevel level);

    // The last kRecentLines lines written (whatever the sink), oldest first, as "[level] tag: message".
    static constexpr size_t kRecentLines = 500;
    static std::vector<std::string> recentLines();
};

} // namespace rr
