#pragma once

#include "tools/balance/BotDriver.h"
#include "tools/balance/Economy.h"
#include "tools/balance/Planner.h"

#include <string>
#include <vector>

// What one grid point of the report is: a run of the bot with its input.
struct GridPoint {
    BotRun run;
    std::string levelSet; // "all 1", "engine max", ...
    BotRunResult result;
    PlanStats plan;            // the planner's points only
    std::string recordingFile; // the planner's points: its run's recording, relative to the report folder
};

struct BalanceResults {
    std::vector<GridPoint> grid;
    std::vector<EconomyTrace> economies;
    std::string date;
    std::string machine;
    double wallSeconds = 0;
    int jobs = 1;
};

// Writes report.html (self-contained: tables and inline SVG charts), grid.csv, economy.csv and
// unlocks.csv into `dir`, and the charts as separate SVG files. False when a file cannot be written.
bool writeBalanceReport(const BalanceResults& results, const std::string& dir, std::string& error);

// The headline for people: runs and minutes to each unlock with the default strategy, one line each.
std::string unlockHeadline(const BalanceResults& results);
