#include "engine/io/SettingsStore.h"
#include "support/RunRidgerun.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// The car record a player with these levels has: unlocked, best 0, engine 3, tires 2, tank 2,
// suspension 3, price 0.
constexpr const char* kCarRecord = "1|0|3|2|2|3|0|";

struct RunEnd {
    std::string reason;
    int distance = -1;
    int coins = -1;
};

// From the game's own line: "run ended: driver down, distance 1170 m, coins 17165, ...".
RunEnd fromGameLog(const std::string& output) {
    RunEnd end;
    const size_t at = output.find("run ended: ");
    if (at == std::string::npos) {
        return end;
    }
    const std::string line = output.substr(at + 11, output.find('\n', at) - at - 11);
    const size_t comma = line.find(", distance ");
    end.reason = line.substr(0, comma);
    std::sscanf(line.c_str() + comma, ", distance %d m, coins %d", &end.distance, &end.coins);
    return end;
}

std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');) {
        fields.push_back(field);
    }
    return fields;
}

// The one row of the report's grid: distance, end and the coins of the run (picked plus task rewards).
RunEnd fromGridCsv(const std::string& csv) {
    std::stringstream in(csv);
    std::string header, row;
    std::getline(in, header);
    std::getline(in, row);
    const std::vector<std::string> names = csvFields(header);
    const std::vector<std::string> values = csvFields(row);
    auto field = [&](const std::string& name) -> std::string {
        for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
            if (names[i] == name) {
                return values[i];
            }
        }
        return "";
    };
    RunEnd end;
    static const std::pair<const char*, const char*> reasons[] = {
        {"fuel", "out of fuel"}, {"crash", "driver down"}, {"finish", "end of the map reached"}};
    for (const auto& [csvName, gameName] : reasons) {
        if (field("end") == csvName) {
            end.reason = gameName;
        }
    }
    end.distance = std::atoi(field("distance_m").c_str());
    end.coins = std::atoi(field("coins_picked").c_str()) + std::atoi(field("task_coins").c_str());
    return end;
}

} // namespace

// A grid point of the balance report is the game itself: the bot holding the gas on map 1 with a car at
// engine 3, tires 2, tank 2, suspension 3 ends exactly where a scripted run of the real program with the
// same car, seed and finger ends.
TEST(BalanceAgreementTest, GridPointMatchesAScriptedRunOfTheGame) {
    const std::string gameDir = makeTempDir("balance-game");
    {
        rr::SettingsStore store;
        ASSERT_TRUE(store.open(gameDir + "/settings.db"));
        store.setStringForKey("car1", kCarRecord);
        store.close();
    }
    const RunResult game = runHeadless(gameDir, "wait 0.5\npress Panel_Menu/Button_Gas\nwait 900\n",
                                       {"--config-url", "", "--seed", "1", "--run", "1", "1"});
    ASSERT_EQ(game.exitCode, 0) << game.output;
    const RunEnd expected = fromGameLog(game.output);
    ASSERT_GT(expected.distance, 100) << game.output;

    const std::string reportDir = makeTempDir("balance-report");
    const RunResult bot =
        runProgram(RIDGERUN_BALANCE_BINARY, {"--content", RIDGERUN_CONTENT_DIR, "--out", reportDir, "--maps",
                                             "1", "--cars", "1", "--levels", "3,2,2,3", "--policies", "hold",
                                             "--strategies", "none", "--jobs", "1", "--quiet"});
    ASSERT_EQ(bot.exitCode, 0) << bot.output;
    const RunEnd actual = fromGridCsv(readFile(reportDir + "/grid.csv"));
    EXPECT_EQ(actual.reason, expected.reason);
    EXPECT_EQ(actual.distance, expected.distance);
    EXPECT_EQ(actual.coins, expected.coins);
}

// The report is whole: every file is there, the HTML holds its charts inline.
TEST(BalanceAgreementTest, ReportHasItsTablesChartsAndCsvFiles) {
    const std::string reportDir = makeTempDir("balance-small");
    const RunResult bot =
        runProgram(RIDGERUN_BALANCE_BINARY, {"--content", RIDGERUN_CONTENT_DIR, "--out", reportDir, "--maps",
                                             "2", "--cars", "1,2", "--policies", "pitch", "--strategies",
                                             "engine-first", "--max-runs", "3", "--jobs", "2", "--quiet"});
    ASSERT_EQ(bot.exitCode, 0) << bot.output;
    const std::string html = readFile(reportDir + "/report.html");
    EXPECT_NE(html.find("<svg"), std::string::npos);
    EXPECT_NE(html.find("Map 2"), std::string::npos);
    // Two cars by eleven level sets by one policy, and three runs of the economy.
    std::stringstream grid(readFile(reportDir + "/grid.csv"));
    int rows = -1;
    for (std::string line; std::getline(grid, line);) {
        ++rows;
    }
    EXPECT_EQ(rows, 22);
    std::stringstream economy(readFile(reportDir + "/economy.csv"));
    int runs = -1;
    for (std::string line; std::getline(economy, line);) {
        ++runs;
    }
    EXPECT_EQ(runs, 3);
}

// Bad options are refused with the option's name, and nothing runs.
TEST(BalanceAgreementTest, BadOptionsAreRefusedByName) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--maps", "7"}, "--maps"},
        {{"--jobs", "0"}, "--jobs"},
        {{"--levels", "1,2,3"}, "--levels"},
        {{"--policies", "fast"}, "fast"},
        {{"--frobnicate"}, "--frobnicate"}};
    for (const auto& [args, name] : cases) {
        const RunResult bot = runProgram(RIDGERUN_BALANCE_BINARY, args);
        EXPECT_EQ(bot.exitCode, 2) << name;
        EXPECT_NE(bot.output.find(name), std::string::npos) << bot.output;
    }
}
