/*
 * Builds the bar and line charts as SVG text in a string stream and returns each one whole. Both
 * charts find the range of their data, get axis ticks from roundTicks, and place values through a
 * Scale that ends on an outer tick, so gridlines and data share one mapping. The bottom margin and
 * the total height grow by the same 14 pixels per legend row, which keeps the plot area the same
 * height however many series there are.
 */
#include "tools/balance/BalanceReport_local.h"
#include "tools/balance/ReportText.h"
#include "tools/common/XmlEscape.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace report {

namespace {

const char* const kPalette[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728",
                                "#9467bd", "#8c564b", "#e377c2", "#7f7f7f"};
// Must equal the number of entries in kPalette, since it wraps the series index: a ninth series
// gets the first colour again.
constexpr int kColours = 8;

// Maps values onto the vertical pixels of a chart between `top` and `bottom`.
struct Scale {
    double low;
    double high;
    double top;
    double bottom;
    // SVG's y grows downwards, so low lands on bottom and high on top. With ticks from 0 to 100
    // between pixels 36 and 260, 50 gives 260 - 0.5 * 224 = 148. high must differ from low, or
    // this divides by zero.
    double at(double v) const { return bottom - (v - low) / (high - low) * (bottom - top); }
};

void horizontalTicks(std::ostringstream& svg, const std::vector<double>& ticks, const Scale& y, int left,
                     int right) {
    for (double tick : ticks) {
        const double at = y.at(tick);
        // The zero line is darker than the others. The label sits 4 pixels lower because a text's
        // y is its baseline, which centres the digits on the line.
        svg << "<line x1='" << left << "' x2='" << right << "' y1='" << fixed(at, 1) << "' y2='"
            << fixed(at, 1) << "' stroke='" << (tick == 0 ? "#555" : "#ddd") << "'/>\n<text class='tick' x='"
            << left - 6 << "' y='" << fixed(at + 4, 1) << "' text-anchor='end'>" << tickText(tick)
            << "</text>\n";
    }
}

void legendRow(std::ostringstream& svg, const std::vector<std::string>& names, int left, int y) {
    for (size_t s = 0; s < names.size(); ++s) {
        // Six entries to a row, 140 pixels apart: entry 7 goes to column 1 of the second row. The
        // charts reserve their height with the same six, so change them together.
        const int x = left + static_cast<int>(s % 6) * 140;
        const int row = y + static_cast<int>(s / 6) * 14;
        svg << "<rect x='" << x << "' y='" << row - 9 << "' width='10' height='10' fill='"
            << kPalette[s % kColours] << "'/><text x='" << x + 14 << "' y='" << row << "'>"
            << tools::escapeXml(names[s]) << "</text>\n";
    }
}

} // namespace

std::string fixed(double value, int decimals) {
    char text[64];
    // Rounds to the given decimals; text longer than the buffer is cut, not overrun.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string barChart(const std::string& title, const std::vector<std::string>& categories,
                     const std::vector<Series>& series, const std::string& unit) {
    // Legend rows, rounded up: 6 series take one row, 7 take two, none take zero.
    const int rows = static_cast<int>((series.size() + 5) / 6);
    const int width = 880, left = 70, right = 20, top = 36, bottom = 40 + 14 * rows;
    const int height = 300 + 14 * rows;
    // Starting from 0 and 1 keeps zero on the axis and the range above nothing, even with no
    // series or only zeros.
    double low = 0, high = 1;
    for (const Series& s : series) {
        for (double v : s.values) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    const std::vector<double> ticks = roundTicks(low, high);
    const Scale y{ticks.front(), ticks.back(), static_cast<double>(top),
                  static_cast<double>(height - bottom)};
    // Counting at least one category and one series avoids a division by zero. Four categories get
    // 790 / 4 = 197.5 pixels each; two series then get bars of 197.5 * 0.8 / 2 = 79, leaving a
    // tenth of the group free on either side.
    const double groupWidth =
        static_cast<double>(width - left - right) / std::max<size_t>(1, categories.size());
    const double barWidth = groupWidth * 0.8 / std::max<size_t>(1, series.size());
    std::ostringstream svg;
    svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << width << "' height='" << height
        << "' font-family='sans-serif' font-size='11'>\n"
        << "<text x='" << left << "' y='18' font-size='14' font-weight='bold'>" << tools::escapeXml(title)
        << "</text>\n";
    horizontalTicks(svg, ticks, y, left, width - right);
    const double zero = y.at(0);
    for (size_t c = 0; c < categories.size(); ++c) {
        const double x0 = left + groupWidth * c + groupWidth * 0.1;
        for (size_t s = 0; s < series.size(); ++s) {
            // A series shorter than the category list counts as 0 there: a bar without height.
            const double v = c < series[s].values.size() ? series[s].values[c] : 0;
            const double end = y.at(v);
            // A rect needs its upper edge and a height that is not negative. For a positive value
            // the upper edge is the value's end, for a negative one the zero line.
            svg << "<rect x='" << fixed(x0 + barWidth * s, 1) << "' y='" << fixed(std::min(zero, end), 1)
                << "' width='" << fixed(barWidth * 0.92, 1) << "' height='" << fixed(std::abs(zero - end), 1)
                << "' fill='" << kPalette[s % kColours] << "'><title>" << tools::escapeXml(series[s].name)
                << ", " << tools::escapeXml(categories[c]) << ": " << fixed(v, 0) << ' ' << unit
                << "</title></rect>\n";
        }
        // x0 is already a tenth into the group, so 0.4 more is its middle.
        svg << "<text x='" << fixed(x0 + groupWidth * 0.4, 1) << "' y='" << height - bottom + 14
            << "' text-anchor='middle'>" << tools::escapeXml(categories[c]) << "</text>\n";
    }
    std::vector<std::string> names;
    for (const Series& s : series) {
        names.push_back(s.name);
    }
    legendRow(svg, names, left, height - bottom + 32);
    svg << "</svg>\n";
    return svg.str();
}

std::string lineChart(const std::string& title, const std::vector<LineSeries>& series,
                      const std::string& xUnit, const std::string& yUnit) {
    const int rows = static_cast<int>((series.size() + 5) / 6);
    const int width = 880, left = 80, right = 20, top = 36, bottom = 40 + 14 * rows;
    const int height = 320 + 14 * rows;
    // Both axes start at zero and reach at least 1, so the scales below never divide by zero for
    // empty series.
    double maxX = 1, maxY = 1;
    for (const LineSeries& s : series) {
        for (double v : s.x) {
            maxX = std::max(maxX, v);
        }
        for (double v : s.y) {
            maxY = std::max(maxY, v);
        }
    }
    const std::vector<double> yTicks = roundTicks(0, maxY);
    const std::vector<double> xTicks = roundTicks(0, maxX, 8);
    const Scale y{0, yTicks.back(), static_cast<double>(top), static_cast<double>(height - bottom)};
    // Pixels per unit of x; the last x tick falls on the right edge.
    const double sx = (width - left - right) / xTicks.back();
    std::ostringstream svg;
    svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << width << "' height='" << height
        << "' font-family='sans-serif' font-size='11'>\n<text x='" << left
        << "' y='18' font-size='14' font-weight='bold'>" << tools::escapeXml(title) << "</text>\n";
    horizontalTicks(svg, yTicks, y, left, width - right);
    svg << "<text x='" << left - 6 << "' y='" << top - 6 << "' text-anchor='end'>" << yUnit << "</text>\n";
    for (double tick : xTicks) {
        svg << "<text class='tick' x='" << fixed(left + tick * sx, 1) << "' y='" << height - bottom + 14
            << "' text-anchor='middle'>" << tickText(tick) << "</text>\n";
    }
    svg << "<text x='" << width - right << "' y='" << height - bottom - 4 << "' text-anchor='end'>" << xUnit
        << "</text>\n";
    std::vector<std::string> names;
    for (size_t s = 0; s < series.size(); ++s) {
        const LineSeries& line = series[s];
        names.push_back(line.name);
        // Each line begins at the origin, ahead of its own first point.
        svg << "<polyline fill='none' stroke='" << kPalette[s % kColours] << "' stroke-width='1.5' points='"
            << left << ',' << fixed(y.at(0), 1);
        // Stops at the shorter of the two lists, so an unpaired coordinate is not drawn.
        for (size_t i = 0; i < line.x.size() && i < line.y.size(); ++i) {
            svg << ' ' << fixed(left + line.x[i] * sx, 1) << ',' << fixed(y.at(line.y[i]), 1);
        }
        svg << "'/>\n";
        for (size_t m = 0; m < line.marks.size(); ++m) {
            // A mark is an index into the series' points, and one past the end of x is skipped. A
            // mark without a title still gets its dot, with an empty tooltip.
            const size_t i = line.marks[m];
            if (i >= line.x.size()) {
                continue;
            }
            svg << "<circle cx='" << fixed(left + line.x[i] * sx, 1) << "' cy='" << fixed(y.at(line.y[i]), 1)
                << "' r='3.5' fill='" << kPalette[s % kColours] << "'><title>"
                << tools::escapeXml(m < line.markTitles.size() ? line.markTitles[m] : "")
                << "</title></circle>\n";
        }
    }
    legendRow(svg, names, left, height - bottom + 32);
    svg << "</svg>\n";
    return svg.str();
}

} // namespace report
