#include "tools/balance/BalanceReport.h"
#include "tools/common/XmlEscape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

const char* const kPalette[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b"};

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

bool writeFile(const std::string& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// ---- CSV -----------------------------------------------------------------------------------------

std::string gridCsv(const BalanceResults& results) {
    std::ostringstream out;
    out << "map,car,engine,tires,tank,suspension,level_set,policy,distance_m,end,seconds,coins_picked,"
           "task_coins,canisters,tasks_reached,unlocked_next_map,plan_budget_s,plan_simulated_s,plan_"
           "rollouts,"
           "plan_improvements,plan_search_steps,plan_search_allocations,plan_stepper_allocations,recording\n";
    for (const GridPoint& p : results.grid) {
        const BotRunResult& r = p.result;
        out << p.run.map << ',' << p.run.car << ',' << p.run.levels[0] << ',' << p.run.levels[1] << ','
            << p.run.levels[2] << ',' << p.run.levels[3] << ',' << p.levelSet << ','
            << botPolicyName(p.run.policy) << ',' << r.distance << ',' << endReasonName(r.endCode) << ','
            << fixed(r.seconds, 2) << ',' << r.coinsPicked << ',' << r.taskCoins << ',' << r.canisters << ','
            << r.tasksReached << ',' << (r.unlockedNextMap ? 1 : 0) << ',' << fixed(p.plan.budgetSeconds, 0)
            << ',' << fixed(p.plan.simulatedSeconds, 1) << ',' << p.plan.rollouts << ','
            << p.plan.improvements << ',' << p.plan.searchSteps << ',' << p.plan.searchAllocations << ','
            << p.plan.stepperAllocations << ',' << p.recordingFile << '\n';
    }
    return out.str();
}

std::string economyCsv(const BalanceResults& results) {
    std::ostringstream out;
    out << "strategy,run,map,car,engine,tires,tank,suspension,distance_m,end,seconds,coins_earned,"
           "total_coins_after,minutes_played,bought\n";
    for (const EconomyTrace& trace : results.economies) {
        for (size_t i = 0; i < trace.runs.size(); ++i) {
            const EconomyRun& run = trace.runs[i];
            const BotRunResult& r = run.result;
            out << strategyName(trace.strategy) << ',' << i + 1 << ',' << run.map << ',' << run.car << ','
                << run.levels[0] << ',' << run.levels[1] << ',' << run.levels[2] << ',' << run.levels[3]
                << ',' << r.distance << ',' << endReasonName(r.endCode) << ',' << fixed(r.seconds, 2) << ','
                << r.coinsPicked + r.taskCoins << ',' << run.totalCoinsAfter << ','
                << fixed(run.minutesAfter, 2) << ',' << run.bought << '\n';
        }
    }
    return out.str();
}

std::string unlocksCsv(const BalanceResults& results) {
    std::ostringstream out;
    out << "strategy,item,runs,minutes_played,by\n";
    for (const EconomyTrace& trace : results.economies) {
        for (const UnlockMoment& u : trace.unlocks) {
            out << strategyName(trace.strategy) << ',' << u.item << ',' << u.runs << ','
                << fixed(u.minutes, 2) << ',' << (u.byTask ? "task" : "purchase") << '\n';
        }
    }
    return out.str();
}

// ---- charts --------------------------------------------------------------------------------------

struct Series {
    std::string name;
    std::vector<double> values;
};

// Grouped bars: one group per category, one bar per series.
std::string barChart(const std::string& title, const std::vector<std::string>& categories,
                     const std::vector<Series>& series, const std::string& unit) {
    const int width = 880, height = 300, left = 60, right = 20, top = 36, bottom = 60;
    double top_value = 1;
    for (const Series& s : series) {
        for (double v : s.values) {
            top_value = std::max(top_value, v);
        }
    }
    const double scale = (height - top - bottom) / top_value;
    const double groupWidth =
        static_cast<double>(width - left - right) / std::max<size_t>(1, categories.size());
    const double barWidth = groupWidth * 0.8 / std::max<size_t>(1, series.size());
    std::ostringstream svg;
    svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << width << "' height='" << height
        << "' font-family='sans-serif' font-size='11'>\n"
        << "<text x='" << left << "' y='18' font-size='14' font-weight='bold'>" << tools::escapeXml(title)
        << "</text>\n";
    for (int tick = 0; tick <= 4; ++tick) {
        const double value = top_value * tick / 4;
        const double y = height - bottom - value * scale;
        svg << "<line x1='" << left << "' x2='" << width - right << "' y1='" << fixed(y, 1) << "' y2='"
            << fixed(y, 1) << "' stroke='#ddd'/>\n<text x='" << left - 6 << "' y='" << fixed(y + 4, 1)
            << "' text-anchor='end'>" << fixed(value, 0) << "</text>\n";
    }
    for (size_t c = 0; c < categories.size(); ++c) {
        const double x0 = left + groupWidth * c + groupWidth * 0.1;
        for (size_t s = 0; s < series.size(); ++s) {
            const double v = c < series[s].values.size() ? series[s].values[c] : 0;
            const double h = v * scale;
            svg << "<rect x='" << fixed(x0 + barWidth * s, 1) << "' y='" << fixed(height - bottom - h, 1)
                << "' width='" << fixed(barWidth * 0.92, 1) << "' height='" << fixed(h, 1) << "' fill='"
                << kPalette[s % 6] << "'><title>" << tools::escapeXml(series[s].name) << ", "
                << tools::escapeXml(categories[c]) << ": " << fixed(v, 0) << ' ' << unit
                << "</title></rect>\n";
        }
        svg << "<text x='" << fixed(x0 + groupWidth * 0.4, 1) << "' y='" << height - bottom + 14
            << "' text-anchor='middle'>" << tools::escapeXml(categories[c]) << "</text>\n";
    }
    for (size_t s = 0; s < series.size(); ++s) {
        const int x = left + static_cast<int>(s) * 150;
        svg << "<rect x='" << x << "' y='" << height - 22 << "' width='10' height='10' fill='"
            << kPalette[s % 6] << "'/><text x='" << x + 14 << "' y='" << height - 13 << "'>"
            << tools::escapeXml(series[s].name) << "</text>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

// Lines of total coins over minutes played, one per strategy, with a dot at every unlock.
std::string economyChart(const BalanceResults& results) {
    const int width = 880, height = 320, left = 70, right = 20, top = 36, bottom = 50;
    double maxMinutes = 1, maxCoins = 1;
    for (const EconomyTrace& t : results.economies) {
        for (const EconomyRun& r : t.runs) {
            maxMinutes = std::max(maxMinutes, r.minutesAfter);
            maxCoins = std::max(maxCoins, static_cast<double>(r.totalCoinsAfter));
        }
    }
    const double sx = (width - left - right) / maxMinutes;
    const double sy = (height - top - bottom) / maxCoins;
    std::ostringstream svg;
    svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << width << "' height='" << height
        << "' font-family='sans-serif' font-size='11'>\n<text x='" << left
        << "' y='18' font-size='14' font-weight='bold'>Coins held after each run, by minutes of driving "
           "(dots: unlocks)</text>\n";
    for (int tick = 0; tick <= 4; ++tick) {
        const double y = height - bottom - maxCoins * tick / 4 * sy;
        svg << "<line x1='" << left << "' x2='" << width - right << "' y1='" << fixed(y, 1) << "' y2='"
            << fixed(y, 1) << "' stroke='#ddd'/><text x='" << left - 6 << "' y='" << fixed(y + 4, 1)
            << "' text-anchor='end'>" << fixed(maxCoins * tick / 4, 0) << "</text>\n";
        const double x = left + maxMinutes * tick / 4 * sx;
        svg << "<text x='" << fixed(x, 1) << "' y='" << height - bottom + 14 << "' text-anchor='middle'>"
            << fixed(maxMinutes * tick / 4, 0) << " min</text>\n";
    }
    for (size_t s = 0; s < results.economies.size(); ++s) {
        const EconomyTrace& t = results.economies[s];
        svg << "<polyline fill='none' stroke='" << kPalette[s % 6] << "' stroke-width='1.5' points='" << left
            << ',' << height - bottom;
        for (const EconomyRun& r : t.runs) {
            svg << ' ' << fixed(left + r.minutesAfter * sx, 1) << ','
                << fixed(height - bottom - r.totalCoinsAfter * sy, 1);
        }
        svg << "'/>\n";
        for (const UnlockMoment& u : t.unlocks) {
            const int run = std::clamp(u.runs, 1, static_cast<int>(t.runs.size()));
            const EconomyRun& r = t.runs[run - 1];
            svg << "<circle cx='" << fixed(left + u.minutes * sx, 1) << "' cy='"
                << fixed(height - bottom - r.totalCoinsAfter * sy, 1) << "' r='3.5' fill='" << kPalette[s % 6]
                << "'><title>" << strategyName(t.strategy) << ": " << u.item << " after " << u.runs
                << " runs</title></circle>\n";
        }
        const int x = left + static_cast<int>(s) * 150;
        svg << "<rect x='" << x << "' y='" << height - 20 << "' width='10' height='10' fill='"
            << kPalette[s % 6] << "'/><text x='" << x + 14 << "' y='" << height - 11 << "'>"
            << strategyName(t.strategy) << "</text>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

// ---- tables --------------------------------------------------------------------------------------

std::vector<std::string> levelSetsInOrder(const BalanceResults& results) {
    std::vector<std::string> sets;
    for (const GridPoint& p : results.grid) {
        if (std::find(sets.begin(), sets.end(), p.levelSet) == sets.end()) {
            sets.push_back(p.levelSet);
        }
    }
    return sets;
}

// Mean distance of the grid's runs that match, or -1 when none does.
double meanDistance(const BalanceResults& results, int map, int car, const std::string& levelSet,
                    int policy = -1) {
    double sum = 0;
    int count = 0;
    for (const GridPoint& p : results.grid) {
        if (p.run.map == map && p.run.car == car && p.levelSet == levelSet &&
            (policy < 0 || static_cast<int>(p.run.policy) == policy)) {
            sum += p.result.distance;
            ++count;
        }
    }
    return count ? sum / count : -1;
}

std::set<int> mapsIn(const BalanceResults& r) {
    std::set<int> maps;
    for (const GridPoint& p : r.grid) {
        maps.insert(p.run.map);
    }
    return maps;
}
std::set<int> carsIn(const BalanceResults& r) {
    std::set<int> cars;
    for (const GridPoint& p : r.grid) {
        cars.insert(p.run.car);
    }
    return cars;
}

std::string unlockTable(const BalanceResults& results) {
    std::ostringstream html;
    html << "<table><tr><th>strategy</th>";
    const char* const items[] = {"map2", "map3", "map4", "map5", "map6", "car2", "car3"};
    for (const char* item : items) {
        html << "<th>" << item << "</th>";
    }
    html << "</tr>\n";
    for (const EconomyTrace& t : results.economies) {
        html << "<tr><td>" << strategyName(t.strategy) << "</td>";
        for (const char* item : items) {
            auto it = std::find_if(t.unlocks.begin(), t.unlocks.end(),
                                   [item](const UnlockMoment& u) { return u.item == item; });
            if (it == t.unlocks.end()) {
                html << "<td class='none'>not in " << t.runs.size() << " runs</td>";
            } else {
                html << "<td>" << it->runs << " runs, " << fixed(it->minutes, 0) << " min<br><small>"
                     << (it->byTask ? "task" : "bought") << "</small></td>";
            }
        }
        html << "</tr>\n";
    }
    html << "</table>\n";
    return html.str();
}

// Distance by car and level set on each map: the mean over the policies, the best policy's in brackets.
std::string gridTables(const BalanceResults& results) {
    std::ostringstream html;
    const std::vector<std::string> sets = levelSetsInOrder(results);
    for (int map : mapsIn(results)) {
        html << "<h3>Map " << map << " (end at " << 500 * map + 1055 << " m)</h3>\n<table><tr><th>car</th>";
        for (const std::string& set : sets) {
            html << "<th>" << tools::escapeXml(set) << "</th>";
        }
        html << "</tr>\n";
        const double end = 500.0 * map + 1055;
        for (int car : carsIn(results)) {
            html << "<tr><td>car " << car << "</td>";
            for (const std::string& set : sets) {
                const double mean = meanDistance(results, map, car, set);
                double best = 0;
                for (int policy = 0; policy < kBotPolicyCount; ++policy) {
                    best = std::max(best, meanDistance(results, map, car, set, policy));
                }
                const int shade = static_cast<int>(255 - 120 * std::clamp(mean / end, 0.0, 1.0));
                html << "<td style='background:rgb(" << shade << ",255," << shade << ")'>" << fixed(mean, 0)
                     << " <small>(" << fixed(best, 0) << ")</small></td>";
            }
            html << "</tr>\n";
        }
        html << "</table>\n";
    }
    return html.str();
}

std::string policyTable(const BalanceResults& results) {
    std::ostringstream html;
    html << "<table><tr><th>policy</th><th>runs</th><th>mean distance</th><th>fuel</th><th>crash</th>"
            "<th>finish</th><th>time limit</th></tr>\n";
    for (int policy = 0; policy < kBotPolicyCount; ++policy) {
        int runs = 0;
        double distance = 0;
        int ends[4] = {0, 0, 0, 0};
        for (const GridPoint& p : results.grid) {
            if (static_cast<int>(p.run.policy) != policy) {
                continue;
            }
            ++runs;
            distance += p.result.distance;
            ends[std::clamp(p.result.endCode, 0, 3)]++;
        }
        if (runs == 0) {
            continue;
        }
        html << "<tr><td>" << botPolicyName(static_cast<BotPolicy>(policy)) << "</td><td>" << runs
             << "</td><td>" << fixed(distance / runs, 0) << " m</td><td>" << ends[1] << "</td><td>" << ends[2]
             << "</td><td>" << ends[3] << "</td><td>" << ends[0] << "</td></tr>\n";
    }
    html << "</table>\n";
    return html.str();
}

// Metres each part adds at its maximum over all parts at 1, per map (mean over cars and policies).
std::string upgradeChart(const BalanceResults& results) {
    const char* const parts[] = {"engine", "tires", "tank", "suspension"};
    std::vector<std::string> categories;
    for (int map : mapsIn(results)) {
        categories.push_back("map " + std::to_string(map));
    }
    std::vector<Series> series;
    for (const char* part : parts) {
        Series s{std::string(part) + " max", {}};
        for (int map : mapsIn(results)) {
            double gain = 0;
            int cars = 0;
            for (int car : carsIn(results)) {
                const double base = meanDistance(results, map, car, "all 1");
                const double upgraded = meanDistance(results, map, car, std::string(part) + " max");
                if (base >= 0 && upgraded >= 0) {
                    gain += upgraded - base;
                    ++cars;
                }
            }
            s.values.push_back(cars ? std::max(0.0, gain / cars) : 0);
        }
        series.push_back(s);
    }
    return barChart("Metres gained by one part at its maximum (others at 1), mean over cars and policies",
                    categories, series, "m");
}

std::string distanceChart(const BalanceResults& results) {
    std::vector<std::string> categories;
    for (int map : mapsIn(results)) {
        categories.push_back("map " + std::to_string(map));
    }
    std::vector<Series> series;
    for (const std::string set : {"all 1", "all mid", "all max"}) {
        for (int car : carsIn(results)) {
            Series s{"car " + std::to_string(car) + ", " + set, {}};
            for (int map : mapsIn(results)) {
                s.values.push_back(std::max(0.0, meanDistance(results, map, car, set)));
            }
            if (set == "all 1" || set == "all max") {
                series.push_back(s);
            }
        }
    }
    return barChart("Distance by map: each car with all parts at 1 and at max (mean over policies)",
                    categories, series, "m");
}

} // namespace

std::string unlockHeadline(const BalanceResults& results) {
    std::ostringstream out;
    for (const EconomyTrace& t : results.economies) {
        if (t.strategy != PurchaseStrategy::Balanced) {
            continue;
        }
        for (const UnlockMoment& u : t.unlocks) {
            out << u.item << ": after " << u.runs << " runs, " << fixed(u.minutes, 0)
                << " minutes of driving (" << (u.byTask ? "distance task" : "bought") << ")\n";
        }
        if (t.unlocks.empty()) {
            out << "nothing unlocked in " << t.runs.size() << " runs\n";
        }
    }
    return out.str();
}

bool writeBalanceReport(const BalanceResults& results, const std::string& dir, std::string& error) {
    const std::string upgrades = upgradeChart(results);
    const std::string distances = distanceChart(results);
    const std::string economy = economyChart(results);
    std::ostringstream html;
    html << "<!DOCTYPE html>\n<html><head><meta charset='utf-8'><title>ridgerun balance report</title>\n"
            "<style>body{font-family:sans-serif;margin:24px;max-width:1000px}table{border-collapse:collapse;"
            "margin:8px 0 20px}td,th{border:1px solid #ccc;padding:4px 8px;text-align:right}"
            "th{background:#f3f3f3}td:first-child{text-align:left}td.none{color:#999}small{color:#555}"
            "</style></head><body>\n<h1>ridgerun balance report</h1>\n<p>"
         << tools::escapeXml(results.date) << " on " << tools::escapeXml(results.machine) << ": "
         << results.grid.size() << " grid runs and " << results.economies.size() << " economy simulations in "
         << fixed(results.wallSeconds, 0) << " s with " << results.jobs
         << " workers. Bots drive the real game headless at 60 frames per game second.</p>\n"
         << "<h2>Unlocks from a new player's first run</h2>\n<p>Each run goes on the highest open map with "
            "the "
            "highest open car; between runs the strategy spends the coins at the game's prices.</p>\n"
         << unlockTable(results) << economy << "<h2>Which upgrade matters where</h2>\n"
         << upgrades << distances << "<h2>Policies</h2>\n"
         << policyTable(results)
         << "<h2>Distance by map, car and levels</h2>\n<p>Mean over the policies, the best policy's in "
            "brackets; greener is closer to the map's end.</p>\n"
         << gridTables(results) << "</body></html>\n";
    return writeFile(dir + "/report.html", html.str(), error) &&
           writeFile(dir + "/grid.csv", gridCsv(results), error) &&
           writeFile(dir + "/economy.csv", economyCsv(results), error) &&
           writeFile(dir + "/unlocks.csv", unlocksCsv(results), error) &&
           writeFile(dir + "/upgrades.svg", upgrades, error) &&
           writeFile(dir + "/distances.svg", distances, error) &&
           writeFile(dir + "/economy.svg", economy, error);
}
