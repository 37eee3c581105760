#pragma once

// What the report's files share: the charts, drawn as SVG text.
#include <string>
#include <vector>

namespace report {

struct Series {
    std::string name;
    std::vector<double> values;
};

// Grouped bars, one group per category and one bar per series, on round ticks. Values below zero hang
// below the zero line, drawn as they are.
std::string barChart(const std::string& title, const std::vector<std::string>& categories,
                     const std::vector<Series>& series, const std::string& unit);

// One line per series through (x, y) points, with dots at marked points (their titles as tooltips).
struct LineSeries {
    std::string name;
    std::vector<double> x;
    std::vector<double> y;
    std::vector<size_t> marks;
    std::vector<std::string> markTitles;
};
std::string lineChart(const std::string& title, const std::vector<LineSeries>& series,
                      const std::string& xUnit, const std::string& yUnit);

std::string fixed(double value, int decimals);

} // namespace report
