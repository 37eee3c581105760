#pragma once

#include <string>

// Formats the reward offer text, a printf pattern from a language file, with its three integers.
// Only a pattern whose conversions are exactly three integer ones (%d or %i, with optional flags and
// width; %% is a literal) is formatted; anything else is returned as it stands, with a log line, so
// content can never make the formatter read arguments that are not there. The result is cut to at most
// `maxBytes` bytes without splitting a UTF-8 character.
std::string formatRewardMessage(const std::string& pattern, int first, int second, int third,
                                size_t maxBytes = 199);

// The longest prefix of `text` of at most maxBytes bytes that ends on a character boundary.
std::string truncateUtf8(const std::string& text, size_t maxBytes);
