/*
 * Builds the report's count phrases and axis labels. The functions keep no state, and the plain
 * numbers roundTicks picks can be turned into label text by tickText.
 */
#include "tools/balance/ReportText.h"

#include <cmath>
#include <cstdio>

std::string counted(long long count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::vector<double> roundTicks(double low, double high, int most) {
    if (!(high > low)) {
        // An empty or reversed range is widened to one unit, since log10 needs a positive spacing.
        high = low + 1;
    }
    // From 0 to 2300 with most 6, rough is 460 and power 100; 5 is the first factor that reaches
    // it, so the step is 500 and the ticks run from 0 to 2500.
    const double rough = (high - low) / std::max(1, most - 1);
    const int exponent = static_cast<int>(std::floor(std::log10(rough)));
    const double power = std::pow(10.0, exponent);
    double factor = 10;
    for (double f : {1.0, 2.0, 5.0}) {
        if (f * power >= rough) {
            factor = f;
            break;
        }
    }
    const double step = factor * power;
    std::vector<double> ticks;
    // The small tolerance keeps a bound already on a multiple from gaining an extra tick through
    // rounding.
    const long long first = static_cast<long long>(std::floor(low / step + 1e-9));
    const long long last = static_cast<long long>(std::ceil(high / step - 1e-9));
    for (long long i = first; i <= last; ++i) {
        // Below 1 the step is divided out of a whole number, so no tick reads 0.30000000000000004.
        ticks.push_back(exponent < 0 ? static_cast<double>(i) * factor / std::pow(10.0, -exponent)
                                     : static_cast<double>(i) * step);
    }
    return ticks;
}

std::string tickText(double value) {
    char text[64];
    if (std::fabs(value - std::round(value)) > 1e-9) {
        std::snprintf(text, sizeof text, "%.10g", value);
        return text;
    }
    const long long whole = std::llround(value);
    const std::string digits = std::to_string(whole < 0 ? -whole : whole);
    std::string grouped = whole < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 2500 gets it before its
        // second digit.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped.push_back(',');
        }
        grouped.push_back(digits[i]);
    }
    return grouped;
}
