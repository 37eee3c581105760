/*
 * Formats printf-style messages and passes them on. Each message is first stored in a ring of
 * recent lines, then goes to the installed sink or, without one, to stderr if its level is high
 * enough. The sink, the minimum level and the ring live in function-local statics, so they are
 * built on first use and logging works even during static initialisation.
 */
#include "engine/base/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace rr {
namespace {

Log::Sink& sink() {
    static Log::Sink instance;
    return instance;
}

// Quiet by default: debug lines are for whoever asks (RIDGERUN_LOG_LEVEL=debug or a program's --verbose).
LogLevel initialLevel() {
    // Read once, when the level is first needed. Matching is case-sensitive, and an unknown value
    // such as "DEBUG" gives Info.
    const char* env = std::getenv("RIDGERUN_LOG_LEVEL");
    if (!env) {
        return LogLevel::Info;
    }
    if (std::strcmp(env, "info") == 0) {
        return LogLevel::Info;
    }
    if (std::strcmp(env, "warning") == 0) {
        return LogLevel::Warning;
    }
    if (std::strcmp(env, "error") == 0) {
        return LogLevel::Error;
    }
    return std::strcmp(env, "debug") == 0 ? LogLevel::Debug : LogLevel::Info;
}

LogLevel& minimumLevel() {
    static LogLevel level = initialLevel();
    return level;
}

const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

std::string formatV(const char* format, va_list args) {
    char buffer[1024];
    va_list copy;
    // Formatting uses up a va_list, so the first pass works on a copy and args stays fresh for a
    // second one.
    va_copy(copy, args);
    int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    // A negative result is a formatting error; the raw format string is returned so the message is
    // not lost entirely.
    if (n < 0) {
        return format;
    }
    // n leaves out the terminator: 1023 characters still fit the buffer, while 1024 need the
    // second pass, with 1025 bytes that are then trimmed to 1024.
    if (static_cast<size_t>(n) < sizeof buffer) {
        return std::string(buffer, static_cast<size_t>(n));
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, args);
    big.resize(static_cast<size_t>(n));
    return big;
}

// A ring of the last lines for bug reports; each slot keeps its capacity, so a steady log reuses it.
struct RecentLines {
    std::mutex mutex; // the download worker logs from its own thread
    std::vector<std::string> lines = std::vector<std::string>(Log::kRecentLines);
    // The slot written next, which is also the oldest line once the ring is full; count stops at
    // the ring's size.
    size_t next = 0;
    size_t count = 0;
};

RecentLines& recent() {
    static RecentLines ring;
    return ring;
}

void remember(LogLevel level, const char* tag, const std::string& message) {
    RecentLines& ring = recent();
    std::lock_guard<std::mutex> lock(ring.mutex);
    std::string& line = ring.lines[ring.next];
    // One character rather than the literal "[": GCC 12 at -O3 reads that copy as overlapping itself.
    line.assign(1, '[').append(levelName(level)).append("] ").append(tag).append(": ").append(message);
    ring.next = (ring.next + 1) % ring.lines.size();
    ring.count = std::min(ring.count + 1, ring.lines.size());
}

} // namespace

void Log::write(LogLevel level, const char* tag, const std::string& message) {
    // Comes before any filtering, so recentLines also holds debug lines that never reach stderr.
    // The ring's lock is released on return, so a sink may call recentLines itself.
    remember(level, tag, message);
    // A sink receives every level; the minimum applies to stderr alone.
    if (sink()) {
        sink()(level, tag, message);
        return;
    }
    if (level < minimumLevel()) {
        return;
    }
    std::fprintf(stderr, "[%s] %s: %s\n", levelName(level), tag, message.c_str());
}

// A macro because va_start must run inside the variadic function itself. It expects parameters
// named tag and format.
#define RR_LOG_BODY(level)                                                                                   \
    va_list args;                                                                                            \
    va_start(args, format);                                                                                  \
    std::string message = formatV(format, args);                                                             \
    va_end(args);                                                                                            \
    write(level, tag, message)

void Log::debug(const char* tag, const char* format, ...) {
    RR_LOG_BODY(LogLevel::Debug);
}
void Log::info(const char* tag, const char* format, ...) {
    RR_LOG_BODY(LogLevel::Info);
}
void Log::warning(const char* tag, const char* format, ...) {
    RR_LOG_BODY(LogLevel::Warning);
}
void Log::error(const char* tag, const char* format, ...) {
    RR_LOG_BODY(LogLevel::Error);
}

Log::Sink Log::setSink(Sink newSink) {
    // The old sink is handed back so that a caller can restore it later.
    Sink previous = std::move(sink());
    sink() = std::move(newSink);
    return previous;
}

std::vector<std::string> Log::recentLines() {
    RecentLines& ring = recent();
    std::lock_guard<std::mutex> lock(ring.mutex);
    std::vector<std::string> out;
    out.reserve(ring.count);
    const size_t size = ring.lines.size();
    for (size_t i = 0; i < ring.count; ++i) {
        // Walks from oldest to newest. With 4 slots, next 1 and count 4, it starts at (1 + 4 - 4)
        // % 4 = 1; adding size first keeps the unsigned subtraction from wrapping.
        out.push_back(ring.lines[(ring.next + size - ring.count + i) % size]);
    }
    return out;
}

void Log::setMinimumLevel(LogLevel level) {
    // Replaces the level taken from the environment.
    minimumLevel() = level;
}

} // namespace rr
