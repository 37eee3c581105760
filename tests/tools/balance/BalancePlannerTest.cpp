#include "support/RunRidgerun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

using Row = std::map<std::string, std::string>;

std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');) {
        fields.push_back(field);
    }
    return fields;
}

// The rows of a report's CSV file, each by its header's names.
std::vector<Row> csvRows(const std::string& path) {
    std::stringstream in(readFile(path));
    std::string header;
    std::getline(in, header);
    const std::vector<std::string> names = csvFields(header);
    std::vector<Row> rows;
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> values = csvFields(line);
        Row row;
        for (size_t i = 0; i < names.size(); ++i) {
            row[names[i]] = i < values.size() ? values[i] : "";
        }
        rows.push_back(row);
    }
    return rows;
}

RunResult runBalance(const std::string& out, std::vector<std::string> args) {
    const std::vector<std::string> common = {"--content", RIDGERUN_CONTENT_DIR, "--out", out, "--jobs", "1"};
    args.insert(args.begin(), common.begin(), common.end());
    return runProgram(RIDGERUN_BALANCE_BINARY, args);
}

} // namespace

// The planner on one map with a small budget: it ends at least where the bot holding the gas ends, spends
// no more than its budget, allocates nothing per step in its own code, and its run is a real recording
// that the game verifies.
TEST(BalancePlannerTest, APlannedRunVerifiesAndIsNoWorseThanHoldingTheGas) {
    const std::string out = makeTempDir("balance-planner");
    const RunResult run =
        runBalance(out, {"--maps", "2", "--cars", "1", "--levels", "1,1,1,1", "--policies", "hold,planner",
                         "--plan-budget", "400", "--strategies", "none", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<Row> rows = csvRows(out + "/grid.csv");
    ASSERT_EQ(rows.size(), 2u);
    const Row& hold = rows[0].at("policy") == "hold" ? rows[0] : rows[1];
    const Row& planner = rows[0].at("policy") == "planner" ? rows[0] : rows[1];
    ASSERT_EQ(planner.at("policy"), "planner");
    EXPECT_GE(std::stoi(planner.at("distance_m")), std::stoi(hold.at("distance_m")));
    EXPECT_LE(std::stod(planner.at("plan_simulated_s")), 400.0);
    EXPECT_GT(std::stoll(planner.at("plan_search_steps")), 0);
    EXPECT_EQ(planner.at("plan_search_allocations"), "0");
    EXPECT_EQ(hold.at("recording"), "");

    ASSERT_FALSE(planner.at("recording").empty());
    const RunResult verify =
        runProgram(RIDGERUN_BINARY, {"--replay", out + "/" + planner.at("recording"), "--verify"});
    EXPECT_EQ(verify.exitCode, 0) << verify.output;
}

// What people read first: counts agree with their words, the axes tick at round numbers, the legend
// names every policy, strategy and column that needs a word.
TEST(BalancePlannerTest, ReportTextHasPluralsRoundTicksAndALegend) {
    const std::string out = makeTempDir("balance-text");
    const RunResult run =
        runBalance(out, {"--maps", "2", "--cars", "1", "--levels", "1,1,1,1", "--policies", "hold,pitch",
                         "--strategies", "balanced", "--max-runs", "1", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string html = readFile(out + "/report.html");
    EXPECT_EQ(html.find("1 runs"), std::string::npos);
    EXPECT_EQ(html.find(" 1 workers"), std::string::npos);
    EXPECT_NE(html.find("1 run,"), std::string::npos) << "map 2 opens after the first run";
    EXPECT_NE(html.find("1 worker."), std::string::npos);
    EXPECT_NE(run.output.find("after 1 run, "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("1 runs"), std::string::npos) << run.output;

    const size_t legend = html.find("<h2>Legend</h2>");
    ASSERT_NE(legend, std::string::npos);
    for (const char* term : {"<dt>hold</dt>", "<dt>pitch</dt>", "<dt>lookahead</dt>", "<dt>planner</dt>",
                             "balanced, engine-first, saver", "task, bought", "planner vs best bot"}) {
        EXPECT_NE(html.find(term, legend), std::string::npos) << term;
    }

    // Every chart's ticks: evenly spaced by 1, 2 or 5 times a power of ten, each a multiple of the step.
    int charts = 0;
    for (size_t at = html.find("<svg"); at != std::string::npos; at = html.find("<svg", at + 1)) {
        const std::string svg = html.substr(at, html.find("</svg>", at) - at);
        std::vector<double> values;
        const std::string mark = "<text class='tick'";
        for (size_t t = svg.find(mark); t != std::string::npos; t = svg.find(mark, t + 1)) {
            const size_t open = svg.find('>', t) + 1;
            std::string text = svg.substr(open, svg.find('<', open) - open);
            text.erase(std::remove(text.begin(), text.end(), ','), text.end());
            values.push_back(std::stod(text));
        }
        if (values.size() < 2) {
            continue;
        }
        ++charts;
        // The y ticks come first, then (in the line chart) the x ticks from 0: each rising run is an axis.
        for (size_t begin = 0, end = 1; begin + 1 < values.size(); begin = end, end = begin + 1) {
            while (end < values.size() && values[end] > values[end - 1]) {
                ++end;
            }
            if (end - begin < 2) {
                continue;
            }
            const double step = values[begin + 1] - values[begin];
            const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
            const double digit = std::round(step / power);
            EXPECT_TRUE(digit == 1 || digit == 2 || digit == 5) << "step " << step;
            for (size_t i = begin; i < end; ++i) {
                EXPECT_NEAR(std::fmod(std::fabs(values[i]) + step * 1e-6, step), 0.0, step * 1e-3)
                    << values[i];
                if (i > begin) {
                    EXPECT_NEAR(values[i] - values[i - 1], step, step * 1e-6);
                }
            }
        }
    }
    EXPECT_GE(charts, 3);
}

// A small run is small: with one map and one car nothing is left to unlock, so no economy runs, the
// progress counts the one grid run, and the last line says so.
TEST(BalancePlannerTest, OneMapAndOneCarRunNoEconomy) {
    const std::string out = makeTempDir("balance-one");
    const RunResult run =
        runBalance(out, {"--maps", "1", "--cars", "1", "--levels", "1,1,1,1", "--policies", "hold"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("1/1 jobs (1 grid run and 0 economy simulations)"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("(1 grid run and 0 economy simulations in"), std::string::npos) << run.output;
    EXPECT_TRUE(csvRows(out + "/economy.csv").empty());
}

// The economy goes as far as the maps and cars asked for, and names who drove and bought.
TEST(BalancePlannerTest, EconomyStopsAtTheMapsAskedForAndNamesItsStrategy) {
    const std::string out = makeTempDir("balance-economy");
    const RunResult run =
        runBalance(out, {"--maps", "1,2", "--cars", "1", "--levels", "1,1,1,1", "--policies", "pitch",
                         "--strategies", "balanced", "--max-runs", "50", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<Row> runs = csvRows(out + "/economy.csv");
    ASSERT_FALSE(runs.empty());
    for (const Row& r : runs) {
        EXPECT_EQ(r.at("map"), "1");
        EXPECT_EQ(r.at("car"), "1");
        EXPECT_EQ(r.at("strategy"), "balanced");
        EXPECT_EQ(r.at("driver"), "pitch");
    }
    const std::vector<Row> unlocks = csvRows(out + "/unlocks.csv");
    ASSERT_EQ(unlocks.size(), 1u);
    EXPECT_EQ(unlocks[0].at("item"), "map2");
    EXPECT_NE(run.output.find("balanced, pitch bot: map2 after "), std::string::npos) << run.output;
}
