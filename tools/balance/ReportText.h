#pragma once

#include <string>
#include <vector>

// Small pieces of the report's text that people read first.

// "1 run", "2 runs": the count with the word that agrees with it.
std::string counted(long long count, const char* one, const char* many);

// Axis ticks for values from `low` to `high`: round numbers (1, 2 or 5 times a power of ten apart) from a
// multiple of the step at or below `low` to one at or above `high`, at most about `most` of them. Zero is
// among them when the range crosses it.
std::vector<double> roundTicks(double low, double high, int most = 6);

// A tick's text: the number without trailing zeros, thousands grouped ("2,500", "0.5", "-1,000").
std::string tickText(double value);
