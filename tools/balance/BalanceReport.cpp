/*
 * Turns the finished results of the balance runs into an HTML page, three CSV tables and three SVG
 * charts, without changing the results. writeBalanceReport() is the entry point: it has each
 * section built as a string, joins them into the page and then writes the files one after another.
 * The sections find a grid point by searching for its map, car, level set and policy, and a point
 * that was not run comes back as null or as distance -1, which each section handles in its own
 * way. unlockHeadline() stands apart and gives a short plain-text summary.
 */
#include "tools/balance/BalanceReport.h"
#include "tools/balance/BalanceReport_local.h"
#include "tools/balance/ReportText.h"
#include "tools/common/XmlEscape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

using report::fixed;
using report::Series;

// A failed open needs no check of its own: the stream is then already in a failed state, the
// output does nothing and flush() reports it. Flushing before the return also brings out write
// errors, such as a full disk, that would otherwise surface only in the destructor. `error` is
// left alone on success.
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
    // The column names must stay in the order in which the loop below writes the fields. Text
    // fields go out unquoted, so a level set or recording name must hold no comma, or the rest of
    // its row shifts by a column.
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

// One row per run, numbered from 1 within its own economy. The strategy and driver are repeated on
// each row so that the rows of one economy can be picked out of the table.
std::string economyCsv(const BalanceResults& results) {
    std::ostringstream out;
    out << "strategy,driver,run,map,car,engine,tires,tank,suspension,distance_m,end,seconds,coins_earned,"
           "total_coins_after,minutes_played,bought\n";
    for (const EconomyTrace& trace : results.economies) {
        for (size_t i = 0; i < trace.runs.size(); ++i) {
            const EconomyRun& run = trace.runs[i];
            const BotRunResult& r = run.result;
            out << strategyName(trace.strategy) << ',' << botPolicyName(trace.policy) << ',' << i + 1 << ','
                << run.map << ',' << run.car << ',' << run.levels[0] << ',' << run.levels[1] << ','
                << run.levels[2] << ',' << run.levels[3] << ',' << r.distance << ','
                << endReasonName(r.endCode) << ',' << fixed(r.seconds, 2) << ','
                << r.coinsPicked + r.taskCoins << ',' << run.totalCoinsAfter << ','
                << fixed(run.minutesAfter, 2) << ',' << run.bought << '\n';
        }
    }
    return out.str();
}

// One row per unlock. An item that an economy did not open has no row here, whereas unlockTable()
// shows it as "not in N runs".
std::string unlocksCsv(const BalanceResults& results) {
    std::ostringstream out;
    out << "strategy,driver,item,runs,minutes_played,by\n";
    for (const EconomyTrace& trace : results.economies) {
        for (const UnlockMoment& u : trace.unlocks) {
            out << strategyName(trace.strategy) << ',' << botPolicyName(trace.policy) << ',' << u.item << ','
                << u.runs << ',' << fixed(u.minutes, 2) << ',' << (u.byTask ? "task" : "purchase") << '\n';
        }
    }
    return out.str();
}

// In the order of the levels[0] to levels[3] columns of the CSV files. The names are also half of
// a level set's name: partGain() and designWarnings() join them with a level, as in "engine mid",
// and look that up in the grid, so a renamed part would no longer be found.
const char* const kParts[] = {"engine", "tires", "tank", "suspension"};

// The planner is named without "bot", the others with it: "planner", but "pitch bot". The legend
// uses the same words.
std::string driverName(BotPolicy policy) {
    return policy == BotPolicy::Planner ? "planner" : std::string(botPolicyName(policy)) + " bot";
}

std::string economyName(const EconomyTrace& t) {
    return std::string(strategyName(t.strategy)) + ", " + driverName(t.policy);
}

// In metres: 1555 for map 1, 4055 for map 6. gridTables() prints it in the heading and measures
// the green shading against it.
int mapEnd(int map) {
    return 500 * map + 1055;
}

// Keeps the sets in the order in which they first appear in the grid, which a std::set would
// replace by alphabetical order. The linear search is enough for a handful of names.
std::vector<std::string> levelSetsInOrder(const BalanceResults& results) {
    std::vector<std::string> sets;
    for (const GridPoint& p : results.grid) {
        if (std::find(sets.begin(), sets.end(), p.levelSet) == sets.end()) {
            sets.push_back(p.levelSet);
        }
    }
    return sets;
}

// Returns the first match, so a second point with the same four keys would go unseen. The pointer
// leads into results.grid and holds only while that vector is left unchanged.
const GridPoint* pointOf(const BalanceResults& results, int map, int car, const std::string& set,
                         BotPolicy policy) {
    for (const GridPoint& p : results.grid) {
        if (p.run.map == map && p.run.car == car && p.levelSet == set && p.run.policy == policy) {
            return &p;
        }
    }
    return nullptr;
}

// The distance of one grid point, or -1 when it was not run.
int distanceOf(const BalanceResults& results, int map, int car, const std::string& set, BotPolicy policy) {
    const GridPoint* p = pointOf(results, map, car, set, policy);
    return p ? p->result.distance : -1;
}

// The farthest simple bot's distance at a point, or -1 when no simple bot ran there.
int bestBotDistance(const BalanceResults& results, int map, int car, const std::string& set) {
    int best = -1;
    // Relies on the simple bots having the lowest BotPolicy values, without gaps. A bot that did
    // not run gives -1 and so cannot raise the best.
    for (int policy = 0; policy < kSimpleBotCount; ++policy) {
        best = std::max(best, distanceOf(results, map, car, set, static_cast<BotPolicy>(policy)));
    }
    return best;
}

// Sections ask this to decide whether a policy gets a column or a section at all; a single point
// is enough.
bool hasPolicy(const BalanceResults& r, BotPolicy policy) {
    return std::any_of(r.grid.begin(), r.grid.end(),
                       [policy](const GridPoint& p) { return p.run.policy == policy; });
}

// The set drops duplicates and sorts in ascending order. The charts count on that: they call this
// once for the categories and again for the values of each series, and the two line up because the
// order is the same each time.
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

// The driver whose part gains the report shows: the planner when it ran, else the pitch bot.
BotPolicy gainDriver(const BalanceResults& r) {
    return hasPolicy(r, BotPolicy::Planner) ? BotPolicy::Planner : BotPolicy::Pitch;
}

// ---- the planner against the simple bots ----------------------------------------------------------

struct MapComparison {
    // Planner points that have a simple bot's distance above 0 m to compare with; the other fields
    // cover just these.
    int points = 0;
    int behind = 0;   // points where the planner ended short of the best simple bot
    int finished = 0; // points the planner drove to the map's end
    // Sums in metres, which comparisonRow() divides by `points` to get the means.
    double botSum = 0;
    double plannerSum = 0;
    double ratioSum = 0; // of planner / best bot - 1 over the points
};

// Pairs each planner point on the given maps with the farthest simple bot at the same map, car and
// level set, and adds the pair to the totals. A planner run that ties with the bot does not count
// as behind.
MapComparison compareOn(const BalanceResults& results, const std::set<int>& maps) {
    MapComparison c;
    for (const GridPoint& p : results.grid) {
        if (p.run.policy != BotPolicy::Planner || !maps.count(p.run.map)) {
            continue;
        }
        const int bot = bestBotDistance(results, p.run.map, p.run.car, p.levelSet);
        // Passes over points where no simple bot ran (-1) and points where the best one got 0 m,
        // since the ratio below divides by this distance.
        if (bot <= 0) {
            continue;
        }
        ++c.points;
        c.behind += p.result.distance < bot ? 1 : 0;
        // End code 3 is the map's end, the same code that policyTable() counts under "finish".
        c.finished += p.result.endCode == 3 ? 1 : 0;
        c.botSum += bot;
        c.plannerSum += p.result.distance;
        // With the bot at 1000 m and the planner at 1200 m this adds 0.2.
        c.ratioSum += static_cast<double>(p.result.distance) / bot - 1;
    }
    return c;
}

// Writes a fraction with its sign: 0.2 becomes "+20.0 %". A negative number brings its own minus,
// so only the plus has to be put in.
std::string percent(double fraction) {
    std::string text = fixed(100 * fraction, 1) + " %";
    if (fraction >= 0) {
        text.insert(text.begin(), '+');
    }
    return text;
}

// Needs at least one point, since it divides by the count; botSum is then above zero too, because
// compareOn() takes no point with a bot distance of 0. The two percentages can differ widely. With
// bots at 1000 m and 100 m and the planner at 1100 m and 200 m, the means give 1300 / 1100, or
// +18.2 %, while the mean of the points' own gains, 10 % and 100 %, is +55.0 %.
std::string comparisonRow(const std::string& name, const MapComparison& c) {
    std::ostringstream html;
    html << "<tr><td>" << name << "</td><td>" << c.points << "</td><td>" << fixed(c.botSum / c.points, 0)
         << " m</td><td>" << fixed(c.plannerSum / c.points, 0) << " m</td><td>"
         << percent(c.plannerSum / c.botSum - 1) << "</td><td>" << percent(c.ratioSum / c.points)
         << "</td><td>" << c.finished << "</td><td" << (c.behind ? " class='warn'" : "") << ">" << c.behind
         << "</td></tr>\n";
    return html.str();
}

std::string plannerSummary(const BalanceResults& results) {
    // An empty string leaves the whole section, heading included, out of the page.
    if (!hasPolicy(results, BotPolicy::Planner)) {
        return "";
    }
    std::ostringstream html;
    html << "<h2>The planner against the simple bots</h2>\n<table><tr><th>maps</th><th>points</th>"
            "<th>best simple bot</th><th>planner</th><th>farther (of the means)</th>"
            "<th>farther (mean per point)</th><th>planner finished</th><th>planner behind</th></tr>\n";
    std::set<int> maps = mapsIn(results), late;
    for (int map : maps) {
        const MapComparison c = compareOn(results, {map});
        // A map with nothing to compare gets no row, which also keeps comparisonRow() from
        // dividing by zero.
        if (c.points) {
            html << comparisonRow("map " + std::to_string(map), c);
        }
        if (map >= 3) {
            late.insert(map);
        }
    }
    const MapComparison lateMaps = compareOn(results, late);
    // The joint row needs at least two late maps; with one it would just repeat that map's row.
    if (lateMaps.points && late.size() > 1) {
        html << comparisonRow("maps 3-6", lateMaps);
    }
    html << "</table>\n";
    // `spent` is summed for the average, while `most` and `budget` are the largest values of any
    // one point.
    double spent = 0, most = 0, budget = 0;
    int rollouts = 0, points = 0;
    int64_t steps = 0;
    uint64_t searchAllocations = 0, stepperAllocations = 0;
    // Takes in every planner point, also those that compareOn() passes over for want of a bot's
    // distance, so the number of points behind this average can be higher than in the table above.
    for (const GridPoint& p : results.grid) {
        if (p.run.policy == BotPolicy::Planner) {
            ++points;
            spent += p.plan.simulatedSeconds;
            most = std::max(most, p.plan.simulatedSeconds);
            budget = std::max(budget, p.plan.budgetSeconds);
            rollouts += p.plan.rollouts;
            steps += p.plan.searchSteps;
            searchAllocations += p.plan.searchAllocations;
            stepperAllocations += p.plan.stepperAllocations;
        }
    }
    html << "<p>Search cost: a budget of " << fixed(budget, 0) << " simulated seconds per point; "
         << fixed(spent / std::max(1, points), 0) << " s spent on average, " << fixed(most, 0)
         << " s at most, " << counted(rollouts, "run", "runs") << " simulated from the start in all. Over "
         << counted(steps, "driving step", "driving steps") << " the planner's own code allocated "
         << searchAllocations << " times (the scene behind it " << stepperAllocations
         << "). Each point's best run is kept as a recording in <code>runs/</code>.</p>\n";
    return html.str();
}

// ---- tables --------------------------------------------------------------------------------------

std::string unlockTable(const BalanceResults& results) {
    std::ostringstream html;
    html << "<table><tr><th>strategy, driver</th>";
    // Each name must equal UnlockMoment::item exactly; otherwise its column reads as not unlocked
    // for every economy.
    const char* const items[] = {"map2", "map3", "map4", "map5", "map6", "car2", "car3"};
    for (const char* item : items) {
        html << "<th>" << item << "</th>";
    }
    html << "</tr>\n";
    for (const EconomyTrace& t : results.economies) {
        html << "<tr><td>" << economyName(t) << "</td>";
        for (const char* item : items) {
            auto it = std::find_if(t.unlocks.begin(), t.unlocks.end(),
                                   [item](const UnlockMoment& u) { return u.item == item; });
            // The number of runs tells how long the economy went on without opening the item, so
            // "not in 40 runs" can be told from a short trial.
            if (it == t.unlocks.end()) {
                html << "<td class='none'>not in "
                     << counted(static_cast<long long>(t.runs.size()), "run", "runs") << "</td>";
            } else {
                html << "<td>" << counted(it->runs, "run", "runs") << ", " << fixed(it->minutes, 0)
                     << " min<br><small>" << (it->byTask ? "task" : "bought") << "</small></td>";
            }
        }
        html << "</tr>\n";
    }
    html << "</table>\n";
    return html.str();
}

// Counts runs that were followed by a purchase, not the items bought: a run with three upgrades
// takes one of the twelve places.
constexpr int kPurchasesShown = 12;

// What the planner's economies bought, run by run: "run 2: map3; run 4: engine, engine".
std::string purchaseOrder(const BalanceResults& results) {
    std::ostringstream html;
    for (const EconomyTrace& t : results.economies) {
        // The simple bots' economies are left out here; their purchases are in economy.csv.
        if (t.policy != BotPolicy::Planner) {
            continue;
        }
        html << "<p><b>" << economyName(t) << "</b> ("
             << counted(static_cast<long long>(t.runs.size()), "run", "runs") << ", "
             << counted(t.searches, "search", "searches") << ", " << fixed(t.simulatedSeconds, 0)
             << " simulated s): ";
        // Stays true until a purchase has been printed. It chooses the separator inside the loop
        // and, after it, whether "nothing bought" is written.
        bool first = true;
        int shown = 0, more = 0;
        for (size_t i = 0; i < t.runs.size(); ++i) {
            if (t.runs[i].bought.empty()) {
                continue;
            }
            // The first purchases tell the order; the rest are in economy.csv.
            if (shown == kPurchasesShown) {
                ++more;
                continue;
            }
            ++shown;
            std::string bought = t.runs[i].bought;
            // The items are separated by single spaces, and each space becomes ", ". The search
            // goes on two characters later to step over the space just put in; without that it
            // would find the same one forever. In "engine tires" the space is at 6, the text
            // becomes "engine, tires" and the search resumes at 8.
            for (size_t at = bought.find(' '); at != std::string::npos; at = bought.find(' ', at + 2)) {
                bought.replace(at, 1, ", ");
            }
            // Map, car and distance belong to the run that came before the purchase, not to the
            // one that used it. The run number starts at 1, as in economy.csv.
            html << (first ? "" : "; ") << "after run " << i + 1 << " (map " << t.runs[i].map << ", car "
                 << t.runs[i].car << ", " << t.runs[i].result.distance << " m): " << bought;
            first = false;
        }
        html << (first ? "nothing bought" : "");
        if (more) {
            html << "; then " << counted(more, "more run", "more runs") << " with purchases (economy.csv)";
        }
        html << ".</p>\n";
    }
    return html.str();
}

// Per map: every car and level set, the simple bots and the planner side by side.
std::string gridTables(const BalanceResults& results) {
    std::ostringstream html;
    const std::vector<std::string> sets = levelSetsInOrder(results);
    std::vector<BotPolicy> policies;
    // One column for each policy with at least one point, in the order of the enum. Header and
    // rows both walk this list, so the cells stay under their headings.
    for (int policy = 0; policy < kBotPolicyCount; ++policy) {
        if (hasPolicy(results, static_cast<BotPolicy>(policy))) {
            policies.push_back(static_cast<BotPolicy>(policy));
        }
    }
    const bool planner = hasPolicy(results, BotPolicy::Planner);
    for (int map : mapsIn(results)) {
        html << "<h3>Map " << map << " (end at " << mapEnd(map)
             << " m)</h3>\n<table><tr><th>car</th><th>levels</th>";
        for (BotPolicy policy : policies) {
            html << "<th>" << botPolicyName(policy) << "</th>";
        }
        if (planner) {
            html << "<th>planner vs best bot</th>";
        }
        html << "</tr>\n";
        // Each map lists every car with every level set found anywhere in the grid, so the tables
        // all have the same rows; a combination that was not run shows a dash.
        for (int car : carsIn(results)) {
            for (const std::string& set : sets) {
                html << "<tr><td>car " << car << "</td><td>" << tools::escapeXml(set) << "</td>";
                for (BotPolicy policy : policies) {
                    const GridPoint* p = pointOf(results, map, car, set, policy);
                    if (!p) {
                        html << "<td class='none'>-</td>";
                        continue;
                    }
                    // The red and blue parts fall from 255 at 0 m to 135 at the map's end while
                    // green stays at 255, so a longer run looks greener. On map 1, with its end at
                    // 1555 m, a run of 777 m gives 195. The clamp keeps a distance past the end
                    // from darkening the cell further.
                    const int shade = static_cast<int>(
                        255 - 120 * std::clamp(p->result.distance / double(mapEnd(map)), 0.0, 1.0));
                    html << "<td style='background:rgb(" << shade << ",255," << shade << ")'>"
                         << p->result.distance << " <small>" << endReasonName(p->result.endCode)
                         << "</small></td>";
                }
                if (planner) {
                    const int bot = bestBotDistance(results, map, car, set);
                    const int plan = distanceOf(results, map, car, set, BotPolicy::Planner);
                    // The percentage needs a planner run and a bot distance above zero to divide
                    // by; without both the cell shows a dash.
                    html << "<td" << (plan < bot ? " class='warn'" : "") << ">"
                         << (bot > 0 && plan >= 0 ? percent(double(plan) / bot - 1) : "-") << "</td>";
                }
                html << "</tr>\n";
            }
        }
        html << "</table>\n";
    }
    return html.str();
}

// Means over all grid points of a policy, whatever the map, car or levels. Two policies' means
// therefore compare fairly only if they ran the same points.
std::string policyTable(const BalanceResults& results) {
    std::ostringstream html;
    html << "<table><tr><th>policy</th><th>runs</th><th>mean distance</th><th>fuel</th><th>crash</th>"
            "<th>finish</th><th>time limit</th></tr>\n";
    for (int policy = 0; policy < kBotPolicyCount; ++policy) {
        int runs = 0;
        double distance = 0;
        // Indexed by end code: 1 fuel, 2 crash, 3 finish and 0 the time limit, which the row
        // prints last to match the header.
        int ends[4] = {0, 0, 0, 0};
        for (const GridPoint& p : results.grid) {
            if (static_cast<int>(p.run.policy) != policy) {
                continue;
            }
            ++runs;
            distance += p.result.distance;
            // The clamp keeps a code outside 0 to 3 from writing past the array.
            ends[std::clamp(p.result.endCode, 0, 3)]++;
        }
        // Skips a policy without runs, which would otherwise divide by zero below.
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

// ---- what each part gains ------------------------------------------------------------------------

// Metres one part at `level` ("mid" or "max", the others at 1) adds over all parts at 1, for `driver`,
// mean over the cars that have both; false when none has.
bool partGain(const BalanceResults& results, int map, const char* part, const char* level, BotPolicy driver,
              double& gain) {
    double sum = 0;
    int cars = 0;
    for (int car : carsIn(results)) {
        // "all 1" and names such as "engine mid" must match the level sets of the grid letter for
        // letter; a name that differs looks like a point that was not run.
        const int base = distanceOf(results, map, car, "all 1", driver);
        const int upgraded = distanceOf(results, map, car, std::string(part) + " " + level, driver);
        // A car counts only when both of its runs exist. If car 1 goes from 1000 m to 1200 m, car
        // 2 from 900 m to 1000 m and car 3 has no upgraded run, the gain is (200 + 100) / 2 = 150
        // m.
        if (base >= 0 && upgraded >= 0) {
            sum += upgraded - base;
            ++cars;
        }
    }
    // Set even when no car has both runs, so a caller that ignores the result still reads a
    // defined 0.
    gain = cars ? sum / cars : 0;
    return cars > 0;
}

// Gives two levels times four parts, so eight series, each with one value per map.
std::string upgradeChart(const BalanceResults& results) {
    const BotPolicy driver = gainDriver(results);
    std::vector<std::string> categories;
    for (int map : mapsIn(results)) {
        categories.push_back("map " + std::to_string(map));
    }
    std::vector<Series> series;
    for (const char* level : {"mid", "max"}) {
        for (const char* part : kParts) {
            Series s{std::string(part) + " " + level, {}};
            for (int map : mapsIn(results)) {
                double gain = 0;
                // The result is not looked at: a map without the needed runs gets a bar of 0,
                // because leaving the value out would shift the later maps' bars under the wrong
                // category.
                partGain(results, map, part, level, driver, gain);
                s.values.push_back(gain);
            }
            series.push_back(s);
        }
    }
    return report::barChart("Metres one part adds at mid and at max (others at 1), " + driverName(driver) +
                                ", mean over cars",
                            categories, series, "m");
}

// Every map, car and part level at which the part costs the driver distance against all parts at 1.
std::string designWarnings(const BalanceResults& results) {
    // Goes car by car, where the chart shows a mean. A part that adds 200 m on one car and costs
    // 50 m on another averages +75 m in the chart, yet the loss is still listed here.
    const BotPolicy driver = gainDriver(results);
    // The list is collected apart from the page text because the sentence above it gives the
    // count, which is known only at the end.
    std::ostringstream items;
    int count = 0;
    for (int map : mapsIn(results)) {
        for (int car : carsIn(results)) {
            const int base = distanceOf(results, map, car, "all 1", driver);
            for (const char* part : kParts) {
                for (const char* level : {"mid", "max"}) {
                    const int upgraded =
                        distanceOf(results, map, car, std::string(part) + " " + level, driver);
                    // Skips a pair when either run is absent, and an upgrade that changes nothing.
                    // What remains is a real loss, so the difference printed below is negative:
                    // 1200 m against 1250 m gives -50.
                    if (base < 0 || upgraded < 0 || upgraded >= base) {
                        continue;
                    }
                    ++count;
                    items << "<li>map " << map << ", car " << car << ": " << part << " " << level << " "
                          << tickText(upgraded) << " m against " << tickText(base)
                          << " m with every part at 1 (" << tickText(upgraded - base) << " m)</li>\n";
                }
            }
        }
    }
    std::ostringstream html;
    if (count == 0) {
        html << "<p>No part costs the " << driverName(driver)
             << " distance at mid or max on any map and car.</p>\n";
    } else {
        html << "<div class='warning'><b>Design warning:</b> " << counted(count, "upgrade", "upgrades")
             << " cost the " << driverName(driver) << " distance against every part at 1:\n<ul>\n"
             << items.str() << "</ul></div>\n";
    }
    return html.str();
}

// One series per car and level set, first every car with all parts at 1, then every car at max. It
// takes the same driver as the upgrade chart and the warnings, so the three can be read together.
std::string distanceChart(const BalanceResults& results) {
    const BotPolicy driver = gainDriver(results);
    std::vector<std::string> categories;
    for (int map : mapsIn(results)) {
        categories.push_back("map " + std::to_string(map));
    }
    std::vector<Series> series;
    for (const std::string set : {"all 1", "all max"}) {
        for (int car : carsIn(results)) {
            Series s{"car " + std::to_string(car) + ", " + set, {}};
            for (int map : mapsIn(results)) {
                // Turns the -1 of a point that was not run into 0, which keeps one value per map
                // and no bar below zero.
                s.values.push_back(std::max(0, distanceOf(results, map, car, set, driver)));
            }
            series.push_back(s);
        }
    }
    return report::barChart("Distance by map: each car with all parts at 1 and at max, " + driverName(driver),
                            categories, series, "m");
}

// Total coins over minutes played, one line per economy, with a dot at every unlock.
std::string economyChart(const BalanceResults& results) {
    std::vector<report::LineSeries> lines;
    for (const EconomyTrace& t : results.economies) {
        report::LineSeries line{economyName(t), {}, {}, {}, {}};
        for (const EconomyRun& r : t.runs) {
            line.x.push_back(r.minutesAfter);
            line.y.push_back(r.totalCoinsAfter);
        }
        for (const UnlockMoment& u : t.unlocks) {
            // Marks are indexes into the line's points and start at 0, while u.runs counts from 1:
            // an unlock after run 5 marks point 4. An unlock at 0 runs goes to the first point.
            // std::clamp needs its lower bound not to exceed the upper, so an economy with an
            // unlock must have at least one run.
            line.marks.push_back(
                static_cast<size_t>(std::clamp(u.runs, 1, static_cast<int>(t.runs.size())) - 1));
            line.markTitles.push_back(economyName(t) + ": " + u.item + " after " +
                                      counted(u.runs, "run", "runs"));
        }
        lines.push_back(line);
    }
    return report::lineChart("Coins held after each run, by minutes of driving (dots: unlocks)", lines,
                             "minutes", "coins");
}

// Fixed text: the angles, the 9 m, the 11 m/s and the 15 minutes are typed here, not read from the
// bots or the game. Whoever changes those rules, the purchase strategies or the level sets has to
// change the words here as well.
const char* const kLegend =
    "<h2>Legend</h2>\n<dl>\n"
    "<dt>hold</dt><dd>a bot that holds the gas from the first press to the end.</dd>\n"
    "<dt>pitch</dt><dd>a bot that holds the gas and brakes while the body tips back past 0.8 rad, until it "
    "is "
    "back under 0.3 rad.</dd>\n"
    "<dt>lookahead</dt><dd>pitch, plus a look at the ground 9 m ahead: it lets go of the gas before a drop "
    "when faster than 11 m/s, and in the air uses the pedals to keep the nose level.</dd>\n"
    "<dt>planner</dt><dd>searches pedal inputs within a budget of simulated seconds per point: it plays "
    "each simple bot and a few variants over the whole run, then repairs the end of the best run found: "
    "candidate rules (brake, coast, a tighter balance, a speed cap, levelling in the air; for a run short of "
    "fuel, faster rules window by window) take over shortly before the run ended, and the first that ends "
    "farther is kept. Every candidate is played again from the start, so each run is exact and is a real "
    "recording of the game. It never ends behind the best simple bot, whose runs it plays first.</dd>\n"
    "<dt>balanced, engine-first, saver</dt><dd>purchase strategies of the economy. balanced: the next map, "
    "then the next car, when affordable, then the cheapest upgrade of the car driven, again and again; "
    "engine-first: unlocks as balanced, then the engine before any other part; saver: only unlocks until "
    "every map and car asked for is open.</dd>\n"
    "<dt>pitch bot, planner (economy)</dt><dd>who drives the economy's runs. The planner searches each map, "
    "car and set of levels once and drives what it found again when they come back: a skilled new "
    "player.</dd>\n"
    "<dt>task, bought</dt><dd>how an item opened: by a distance task during a run (the next map opens when "
    "a run passes its unlock distance), or bought with coins between runs.</dd>\n"
    "<dt>levels</dt><dd>part levels of a grid point: all 1; one part at mid (half way to its maximum) or at "
    "max with the others at 1; all at mid; all at max.</dd>\n"
    "<dt>distance, end</dt><dd>metres driven and how the run ended: fuel (the tank ran dry), crash (the "
    "driver's head touched the ground), finish (the map's end), time limit (15 minutes).</dd>\n"
    "<dt>planner vs best bot</dt><dd>the planner's distance against the farthest of the three simple bots "
    "at the same point. Farther (of the means) compares the mean distances; farther (mean per point) "
    "averages each point's own gain.</dd>\n"
    "</dl>\n";

} // namespace

// Plain text, one line per unlock, for the balanced strategy alone but for each driver that played
// it. An economy that opened nothing still gets a line with its number of runs; without a balanced
// economy the result is empty.
std::string unlockHeadline(const BalanceResults& results) {
    std::ostringstream out;
    for (const EconomyTrace& t : results.economies) {
        if (t.strategy != PurchaseStrategy::Balanced) {
            continue;
        }
        const std::string name = economyName(t);
        for (const UnlockMoment& u : t.unlocks) {
            out << name << ": " << u.item << " after " << counted(u.runs, "run", "runs") << ", "
                << counted(std::llround(u.minutes), "minute", "minutes") << " of driving ("
                << (u.byTask ? "distance task" : "bought") << ")\n";
        }
        if (t.unlocks.empty()) {
            out << name << ": nothing unlocked in "
                << counted(static_cast<long long>(t.runs.size()), "run", "runs") << "\n";
        }
    }
    return out.str();
}

// The directory must already exist, since opening a file does not create it. Returns false with
// `error` set when a file cannot be written.
bool writeBalanceReport(const BalanceResults& results, const std::string& dir, std::string& error) {
    // The charts are built once up front because each is used twice: inside the page and as an SVG
    // file of its own.
    const std::string upgrades = upgradeChart(results);
    const std::string distances = distanceChart(results);
    const std::string economy = economyChart(results);
    std::ostringstream html;
    html << "<!DOCTYPE html>\n<html><head><meta charset='utf-8'><title>ridgerun balance report</title>\n"
            "<style>body{font-family:sans-serif;margin:24px;max-width:1000px}table{border-collapse:collapse;"
            "margin:8px 0 20px}td,th{border:1px solid #ccc;padding:4px 8px;text-align:right}"
            "th{background:#f3f3f3}td:first-child{text-align:left}td.none{color:#999}small{color:#555}"
            "td.warn{background:#fdd}.warning{background:#fff3cd;border:1px solid #e0c060;padding:4px 12px}"
            "dt{font-weight:bold}</style></head><body>\n<h1>ridgerun balance report</h1>\n<p>"
         << tools::escapeXml(results.date) << " on " << tools::escapeXml(results.machine) << ": "
         << counted(static_cast<long long>(results.grid.size()), "grid run", "grid runs") << " and "
         << counted(static_cast<long long>(results.economies.size()), "economy simulation",
                    "economy simulations")
         << " in " << fixed(results.wallSeconds, 0) << " s with "
         << counted(results.jobs, "worker", "workers")
         << ". Bots drive the real game headless at 60 frames per game second.</p>\n"
         << plannerSummary(results) << "<h2>Unlocks from a new player's first run</h2>\n";
    // Without economies the page says why instead of showing an empty table. The economy files are
    // still written below, the two CSV files with just their header line.
    if (results.economies.empty()) {
        html << "<p>No economy: the maps and cars asked for are open from the start (or none was asked "
                "for).</p>\n";
    } else {
        html << "<p>Each run goes on the highest open map with the highest open car asked for; between runs "
                "the strategy spends the coins at the game's prices.</p>\n"
             << unlockTable(results) << purchaseOrder(results) << economy;
    }
    html << "<h2>Which upgrade matters where</h2>\n"
         << upgrades << designWarnings(results) << distances << "<h2>Policies</h2>\n"
         << policyTable(results) << "<h2>Distance by map, car and levels</h2>\n<p>Each driver's distance and "
         << "end; greener is closer to the map's end.</p>\n"
         << gridTables(results) << kLegend << "</body></html>\n";
    // Stops at the first file that fails, so `error` names that one. Files written before it stay
    // on disk, and later ones keep whatever an earlier run left there.
    return writeFile(dir + "/report.html", html.str(), error) &&
           writeFile(dir + "/grid.csv", gridCsv(results), error) &&
           writeFile(dir + "/economy.csv", economyCsv(results), error) &&
           writeFile(dir + "/unlocks.csv", unlocksCsv(results), error) &&
           writeFile(dir + "/upgrades.svg", upgrades, error) &&
           writeFile(dir + "/distances.svg", distances, error) &&
           writeFile(dir + "/economy.svg", economy, error);
}
