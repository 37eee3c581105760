/*
 * Checks that the log keeps its newest lines in a bounded list, oldest first, even when the
 * installed sink discards them.
 */
#include "engine/base/Log.h"

#include <gtest/gtest.h>

using rr::Log;

// Bug reports carry the last lines, whatever sink is installed.
TEST(LogTest, KeepsTheLastLinesOldestFirst) {
    Log::Sink previous = Log::setSink([](rr::LogLevel, const std::string&, const std::string&) {});
    for (size_t i = 0; i < Log::kRecentLines + 7; ++i) {
        Log::warning("ring", "line %zu", i);
    }
    Log::setSink(previous);
    const std::vector<std::string> lines = Log::recentLines();
    ASSERT_EQ(lines.size(), Log::kRecentLines);
    EXPECT_EQ(lines.front(), "[warning] ring: line 7");
    EXPECT_EQ(lines.back(), "[warning] ring: line " + std::to_string(Log::kRecentLines + 6));
}
