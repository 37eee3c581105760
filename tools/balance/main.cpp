// ridgerun-balance: bots play the real game headless over a grid of maps, cars, part levels and driving
// policies, then simulate a new player's economy, and write an HTML report with CSV files.
#include "state/DesignTables.h"
#include "tools/balance/BalanceReport.h"
#include "tools/balance/BalanceSession.h"
#include "tools/balance/BotDriver.h"
#include "tools/balance/CoreStepper.h"
#include "tools/balance/Economy.h"
#include "tools/balance/Planner.h"
#include "tools/balance/ReportText.h"
#include "tools/balance/WorkerPool.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Goes to standard output for --help and to standard error after a bad option. The defaults named
// here are set in Options, so the two have to be changed together.
constexpr const char* kUsage =
    "usage: ridgerun-balance [options]\n"
    "  --out DIR             where the report goes (default balance-report)\n"
    "  --jobs N              worker processes (default: the cores)\n"
    "  --maps 1,2,...        maps of the grid (default all six)\n"
    "  --cars 1,2,3          cars of the grid (default all three)\n"
    "  --policies P,...      hold, pitch, lookahead, planner (default all)\n"
    "  --plan-budget S       simulated seconds the planner may spend on one grid point (default 45000)\n"
    "  --levels E,T,K,S      one set of part levels instead of the grid's eleven\n"
    "  --strategies S,...    balanced, engine-first, saver (default all); none skips the economy\n"
    "  --max-runs N          runs per economy simulation at most (default 300)\n"
    "  --economy-budget S    simulated seconds of each planner search in the economy (default 2000)\n"
    "  --content DIR         the game's content (default: beside this program)\n"
    "  --quiet               no progress bar\n";

// What the command line asked for. The initial values are the defaults, and parseOptions
// overwrites just the fields whose options are given.
struct Options {
    std::string out = "balance-report";
    // 0 means that --jobs was not given; main then takes the number of hardware threads.
    int jobs = 0;
    std::vector<int> maps{1, 2, 3, 4, 5, 6};
    std::vector<int> cars{1, 2, 3};
    std::vector<BotPolicy> policies{BotPolicy::Hold, BotPolicy::Pitch, BotPolicy::Lookahead,
                                    BotPolicy::Planner};
    double planBudget = 45000;
    std::vector<PurchaseStrategy> strategies{PurchaseStrategy::Balanced, PurchaseStrategy::EngineFirst,
                                             PurchaseStrategy::Saver};
    // When set, levels replaces the whole of levelGrid, so each car is played with that one set.
    bool oneLevelSet = false;
    PartLevels levels{1, 1, 1, 1};
    int maxRuns = 300;
    double economyBudget = 2000;
    // Left empty, main uses the content folder beside the executable.
    std::string content;
    bool quiet = false;
};

// An empty item between two commas is kept, so "1,,2" gives three items and parseIds refuses it. A
// comma at the end adds none, and an empty text gives an empty list.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        items.push_back(item);
    }
    return items;
}

// Accepts a text only when strtol uses it up to its end, so "12x" fails. Empty text needs its own
// test, because strtol stops at its terminator too. A number too big for long comes back clamped
// and falls outside the range. On failure out keeps its old value.
bool parseInt(const std::string& text, int low, int high, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < low || value > high) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

// Replaces the default list with ids from 1 to high, in the order typed. An empty list is refused,
// which goalOf relies on when it takes the largest map and car.
bool parseIds(const std::string& text, int high, std::vector<int>& out) {
    out.clear();
    for (const std::string& item : splitList(text)) {
        int id = 0;
        if (!parseInt(item, 1, high, id)) {
            return false;
        }
        out.push_back(id);
    }
    return !out.empty();
}

// False with a message for a bad option.
bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    // Options are applied from left to right, so a later one replaces an earlier one of the same
    // name. The first bad one ends the parsing with its message in error.
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Takes the argument after the flag. It moves the loop's own i forward, so that argument
        // is not then read as an option.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = flag + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (flag == "--quiet") {
            o.quiet = true;
        } else if (flag == "--out" || flag == "--content") {
            if (!value(flag == "--out" ? o.out : o.content)) {
                return false;
            }
            // An empty folder name would put the report's files into the root folder.
            if (flag == "--out" && o.out.empty()) {
                error = "--out takes a folder name (not empty)";
                return false;
            }
        } else if (flag == "--jobs") {
            // A missing value and a bad one end in the same message here, as this text replaces
            // the one that value() has set.
            if (!value(v) || !parseInt(v, 1, 256, o.jobs)) {
                error = "--jobs takes a number from 1 to 256";
                return false;
            }
        } else if (flag == "--plan-budget") {
            // The budget is read as a whole number and then widened to double, so "100.5" is
            // refused.
            int seconds = 0;
            if (!value(v) || !parseInt(v, 10, 1000000, seconds)) {
                error = "--plan-budget takes simulated seconds from 10 to 1000000";
                return false;
            }
            o.planBudget = seconds;
        } else if (flag == "--economy-budget") {
            int seconds = 0;
            if (!value(v) || !parseInt(v, 10, 1000000, seconds)) {
                error = "--economy-budget takes simulated seconds from 10 to 1000000";
                return false;
            }
            o.economyBudget = seconds;
        } else if (flag == "--max-runs") {
            if (!value(v) || !parseInt(v, 1, 100000, o.maxRuns)) {
                error = "--max-runs takes a number from 1 to 100000";
                return false;
            }
        } else if (flag == "--maps" || flag == "--cars") {
            const bool maps = flag == "--maps";
            if (!value(v) || !parseIds(v, maps ? kMapCount : kCarCount, maps ? o.maps : o.cars)) {
                error =
                    flag + (maps ? " takes map ids 1 to 6" : " takes car ids 1 to 3") + ", comma-separated";
                return false;
            }
        } else if (flag == "--policies") {
            o.policies.clear();
            // With no value after the flag the loop runs over an empty list, and the check below
            // it reports the error.
            for (const std::string& name : value(v) ? splitList(v) : std::vector<std::string>{}) {
                BotPolicy policy;
                if (!botPolicyFromName(name, policy)) {
                    error = "unknown policy \"" + name + "\" (hold, pitch, lookahead, planner)";
                    return false;
                }
                o.policies.push_back(policy);
            }
            if (o.policies.empty()) {
                error = "--policies needs at least one policy";
                return false;
            }
        } else if (flag == "--strategies") {
            o.strategies.clear();
            if (!value(v)) {
                return false;
            }
            // "none" leaves the list empty, and economyJobsOf then makes no jobs. It counts only
            // as the whole value: in "none,saver" it is an unknown strategy.
            for (const std::string& name : v == "none" ? std::vector<std::string>{} : splitList(v)) {
                PurchaseStrategy strategy;
                if (!strategyFromName(name, strategy)) {
                    error = "unknown strategy \"" + name + "\" (balanced, engine-first, saver, none)";
                    return false;
                }
                o.strategies.push_back(strategy);
            }
        } else if (flag == "--levels") {
            const std::vector<std::string> items = value(v) ? splitList(v) : std::vector<std::string>{};
            // Exactly four items are needed, in the order engine, tires, tank, suspension. Once ok
            // is false the loop stops, so items[p] is not read past the end of a shorter list.
            bool ok = items.size() == 4;
            for (size_t p = 0; ok && p < 4; ++p) {
                ok = parseInt(items[p], 1, 99, o.levels[p]);
            }
            if (!ok) {
                error = "--levels takes four levels: engine,tires,tank,suspension";
                return false;
            }
            o.oneLevelSet = true;
        } else if (flag == "--help" || flag == "-h") {
            // Help ends the program with status 0 as soon as it is met, so options after it are
            // not looked at.
            std::printf("%s", kUsage);
            std::exit(0);
        } else {
            error = "unknown option " + flag;
            return false;
        }
    }
    return true;
}

// On Linux /proc/self/exe is a link to the running program, so the folder found does not depend on
// the working directory or on how the program was called.
std::string executableDir() {
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path().string();
}

// Made before the runs, so a folder that cannot hold the report is told at once, not after an hour.
bool makeOutputFolder(const std::string& folder, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // create_directories also returns false for a folder that already exists, so the outcome is
    // judged by whether a folder is there now; ec only supplies the reason.
    if (!std::filesystem::is_directory(folder)) {
        error = "cannot make the report folder " + folder + (ec ? ": " + ec.message() : ": not a folder");
        return false;
    }
    return true;
}

// One row of the level grid. buildGrid copies the name into the grid point, and recordingName
// makes part of a file name from it.
struct LevelSet {
    std::string name;
    PartLevels levels;
};

// All at 1; each part alone at mid and at max; all at mid; all at max. Mid and max are the car's own.
std::vector<LevelSet> levelGrid(int car) {
    const char* const parts[] = {"engine", "tires", "tank", "suspension"};
    PartLevels max{}, mid{};
    for (int p = 0; p < kCarPartCount; ++p) {
        // The table is flat, one car's parts after another's: with four parts a car, part 1 of car
        // 2 is at (2 - 1) * 4 + 1 = 5. Car ids start at 1, parts at 0.
        max[p] = arrCarMaxLevel[(car - 1) * kCarPartCount + p];
        // Half way between level 1 and the maximum, rounded down: a maximum of 10 gives 5.
        mid[p] = (1 + max[p]) / 2;
    }
    std::vector<LevelSet> sets{{"all 1", {1, 1, 1, 1}}};
    for (int p = 0; p < kCarPartCount; ++p) {
        // A fresh set for each part, so the other parts stay at 1. It is copied into the list at
        // mid and then reused for max, which gives two sets a part and eleven in all.
        PartLevels one{1, 1, 1, 1};
        one[p] = mid[p];
        sets.push_back({std::string(parts[p]) + " mid", one});
        one[p] = max[p];
        sets.push_back({std::string(parts[p]) + " max", one});
    }
    sets.push_back({"all mid", mid});
    sets.push_back({"all max", max});
    return sets;
}

// Every combination of map, car, level set and policy, with the policy changing fastest. The
// defaults give 6 * 3 * 11 * 4 = 792 points. Jobs refer to points by their index here, so the list
// must not be reordered once the order of jobs is made.
std::vector<GridPoint> buildGrid(const Options& o) {
    std::vector<GridPoint> grid;
    for (int map : o.maps) {
        for (int car : o.cars) {
            // The level sets are built anew for each car, because mid and max depend on the car.
            const std::vector<LevelSet> sets =
                o.oneLevelSet ? std::vector<LevelSet>{{"given", o.levels}} : levelGrid(car);
            for (const LevelSet& set : sets) {
                for (BotPolicy policy : o.policies) {
                    GridPoint point;
                    point.run = {map, car, set.levels, policy};
                    point.levelSet = set.name;
                    grid.push_back(point);
                }
            }
        }
    }
    return grid;
}

// Packs a result into one line of 16 fields parted by spaces, for the trip from a worker to the
// parent. decodeResult reads them by position, so a field added or moved here has to change there
// too. The simple bots pass no stats and no file, which leaves zeros and "-".
std::string encodeResult(const BotRunResult& r, const PlanStats& p = {}, const std::string& file = "-") {
    std::ostringstream out;
    // 17 significant digits bring a double back from text unchanged.
    out.precision(17);
    out << r.distance << ' ' << r.endCode << ' ' << r.seconds << ' ' << r.coinsPicked << ' ' << r.taskCoins
        << ' ' << r.canisters << ' ' << r.tasksReached << ' ' << (r.unlockedNextMap ? 1 : 0) << ' '
        << p.budgetSeconds << ' ' << p.simulatedSeconds << ' ' << p.rollouts << ' ' << p.improvements << ' '
        << p.searchSteps << ' ' << p.searchAllocations << ' ' << p.stepperAllocations << ' ' << file;
    return out.str();
}

// Undoes encodeResult into the point's result, plan and recordingFile; the run's map, car, levels
// and policy stay as buildGrid set them.
void decodeResult(const std::string& line, GridPoint& point) {
    BotRunResult& r = point.result;
    PlanStats& p = point.plan;
    int unlocked = 0;
    std::istringstream in(line);
    in >> r.distance >> r.endCode >> r.seconds >> r.coinsPicked >> r.taskCoins >> r.canisters >>
        r.tasksReached >> unlocked >> p.budgetSeconds >> p.simulatedSeconds >> p.rollouts >> p.improvements >>
        p.searchSteps >> p.searchAllocations >> p.stepperAllocations >> point.recordingFile;
    r.unlockedNextMap = unlocked != 0;
    // "-" stands for no recording, since reading with >> would skip over an empty field. It
    // becomes an empty name again here.
    if (point.recordingFile == "-") {
        point.recordingFile.clear();
    }
}

// The planner's recording of a grid point, relative to the report folder.
std::string recordingName(const GridPoint& point) {
    std::string set = point.levelSet;
    // The name travels as the last field of encodeResult's line, where a space would cut it short.
    // "all mid" on map 1 with car 2 becomes runs/map1_car2_all-mid.rrrun.
    std::replace(set.begin(), set.end(), ' ', '-');
    return "runs/map" + std::to_string(point.run.map) + "_car" + std::to_string(point.run.car) + "_" + set +
           ".rrrun";
}

// Plans one grid point and keeps its run's recording in the report folder.
std::string planGridPoint(const GridPoint& point, const Options& o) {
    // The search plays thousands of runs: on the run core alone, which plays them as the screen would.
    CoreStepper stepper;
    const PlanOutcome outcome = planRun(point.run, o.planBudget, stepper);
    const std::string name = recordingName(point);
    std::string why;
    // A recording that cannot be written does not fail the job: the reason goes to standard error,
    // and the numbers are sent without a file name.
    if (!outcome.recording.writeFile(o.out + "/" + name, why)) {
        std::fprintf(stderr, "ridgerun-balance: %s\n", why.c_str());
        return encodeResult(outcome.result, outcome.stats);
    }
    return encodeResult(outcome.result, outcome.stats, name);
}

// Counts the jobs that will run, each as what it is.
class ProgressBar {
public:
    // Descriptor 2 is standard error, where the bar is drawn. Only a terminal gets a line that is
    // redrawn in place; a log file or pipe gets separate lines.
    ProgressBar(int gridRuns, int economies, bool quiet)
        : m_total(gridRuns + economies),
          m_what(counted(gridRuns, "grid run", "grid runs") + " and " +
                 counted(economies, "economy simulation", "economy simulations")),
          m_tty(!quiet && ::isatty(2)), m_quiet(quiet) {}

    void step() {
        ++m_done;
        const auto now = std::chrono::steady_clock::now();
        // Away from a terminal about every tenth job prints a line, and so does the last: with 798
        // jobs, every 79th. The max keeps the divisor at 1 when there are fewer than ten jobs.
        if (m_quiet || (!m_tty && m_done % std::max(1, m_total / 10) != 0 && m_done != m_total)) {
            return;
        }
        const double seconds = std::chrono::duration<double>(now - m_start).count();
        constexpr int kWidth = 40;
        // The product comes before the division, as whole numbers would otherwise give 0 until the
        // end: 200 of 800 jobs fill 40 * 200 / 800 = 10 places.
        const int filled = m_total ? kWidth * m_done / m_total : kWidth;
        // The carriage return puts the next bar over this one, so the line break is held back
        // until the last job is done.
        std::fprintf(stderr, "%s[%s%s] %d/%d jobs (%s)  %.0f s%s", m_tty ? "\r" : "",
                     std::string(filled, '#').c_str(), std::string(kWidth - filled, '.').c_str(), m_done,
                     m_total, m_what.c_str(), seconds, m_tty ? "" : "\n");
        if (m_tty && m_done == m_total) {
            std::fprintf(stderr, "\n");
        }
    }

private:
    int m_total;
    std::string m_what;
    int m_done = 0;
    bool m_tty;
    bool m_quiet;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// One economy simulation. Its place in economyJobsOf's list is both its job number and its index
// in results.economies.
struct EconomyJob {
    PurchaseStrategy strategy;
    BotPolicy policy;
};

EconomyGoal goalOf(const Options& o) {
    EconomyGoal goal;
    // Only the highest ids count: --maps 2,5 sets the goal at map 5. max_element needs lists that
    // are not empty, which the defaults and parseIds provide.
    goal.lastMap = *std::max_element(o.maps.begin(), o.maps.end());
    goal.lastCar = *std::max_element(o.cars.begin(), o.cars.end());
    goal.maxRuns = o.maxRuns;
    goal.planBudget = o.economyBudget;
    return goal;
}

// Each strategy driven by the pitch bot (the economy's simple bot) and, when the planner is asked for,
// by the planner. None when the maps and cars asked for are open from the start.
std::vector<EconomyJob> economyJobsOf(const Options& o) {
    std::vector<EconomyJob> jobs;
    if (goalOf(o).reachedAtStart()) {
        return jobs;
    }
    const bool planner =
        std::find(o.policies.begin(), o.policies.end(), BotPolicy::Planner) != o.policies.end();
    for (PurchaseStrategy strategy : o.strategies) {
        // The pitch bot's job is added even when --policies leaves pitch out. By default three
        // strategies with two drivers make six jobs.
        jobs.push_back({strategy, BotPolicy::Pitch});
        if (planner) {
            jobs.push_back({strategy, BotPolicy::Planner});
        }
    }
    return jobs;
}

std::string machineName() {
    utsname name{};
    ::uname(&name);
    return std::string(name.machine) + ", " + std::to_string(std::thread::hardware_concurrency()) + " CPUs";
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    char text[32];
    // The date is taken in UTC, so it can differ from the local one around midnight.
    std::strftime(text, sizeof text, "%Y-%m-%d", std::gmtime(&now));
    return text;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    if (!parseOptions(argc, argv, o, error)) {
        std::fprintf(stderr, "ridgerun-balance: %s\n%s", error.c_str(), kUsage);
        // Status 2 means that the request itself was wrong; 1 means that the work or the writing
        // of files failed.
        return 2;
    }
    if (o.jobs == 0) {
        // hardware_concurrency may return 0 when the number is not known, so at least one worker
        // is asked for.
        o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }
    const std::string content = o.content.empty() ? executableDir() + "/content" : o.content;
    // Workers write recordings into runs, so that folder has to exist before the pool starts.
    if (!makeOutputFolder(o.out, error) || !makeOutputFolder(o.out + "/runs", error)) {
        std::fprintf(stderr, "ridgerun-balance: %s\n", error.c_str());
        return 1;
    }
    std::error_code ignored;
    // The process id keeps two reports made at the same time apart, and setUp gives each worker a
    // folder of its own below this one.
    const std::string scratch =
        std::filesystem::temp_directory_path().string() + "/ridgerun-balance-" + std::to_string(::getpid());
    const auto started = std::chrono::steady_clock::now();

    BalanceResults results;
    results.grid = buildGrid(o);
    const int gridCount = static_cast<int>(results.grid.size());
    const std::vector<EconomyJob> economyJobs = economyJobsOf(o);
    const int economyCount = static_cast<int>(economyJobs.size());
    const int total = gridCount + economyCount;
    // WorkerPool::run has the same limit; checking here first allows a message that says what to
    // cut, before any process is started.
    if (total > WorkerPool::kMaxJobs) {
        std::fprintf(stderr,
                     "ridgerun-balance: %d runs asked for; one report takes at most %d (fewer maps, cars, "
                     "policies or strategies)\n",
                     total, WorkerPool::kMaxJobs);
        return 2;
    }
    ProgressBar progress(gridCount, economyCount, o.quiet);
    WorkerPool pool;
    // More workers than jobs would only start up and find the queue empty.
    pool.jobs = std::min(o.jobs, std::max(1, total));
    // Called in the child after the fork, so the session it opens belongs to that worker's process
    // alone.
    pool.setUp = [&](int worker) {
        std::string why;
        if (!openBalanceSession(content, scratch + "/worker" + std::to_string(worker), why)) {
            std::fprintf(stderr, "ridgerun-balance: %s\n", why.c_str());
            return false;
        }
        return true;
    };
    // The economy simulations are the longest jobs, then the planner's points: they go first, so the
    // simple bots' runs fill in around them.
    std::vector<int> gridOrder;
    // The first pass takes the planner's points and the second the others, each in grid order.
    // With policies hold, pitch, lookahead, planner and one level set, the points 0 to 3 are
    // played as 3, 0, 1, 2.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < gridCount; ++i) {
            if ((results.grid[i].run.policy == BotPolicy::Planner) == (pass == 0)) {
                gridOrder.push_back(i);
            }
        }
    }
    // Runs in a worker, on the copies of results and gridOrder it got at the fork, so only the
    // returned line reaches the parent. Job numbers start with the economies: with six of them,
    // job 6 is gridOrder[0].
    pool.work = [&](int job) -> std::string {
        if (job < economyCount) {
            return encodeTrace(
                simulateEconomy(economyJobs[job].strategy, economyJobs[job].policy, goalOf(o)));
        }
        // A worker plays many points in one session, and a map's stored best decides which tasks
        // are open, so progress is reset before each point.
        resetBalanceProgress();
        const GridPoint& point = results.grid[gridOrder[job - economyCount]];
        if (point.run.policy == BotPolicy::Planner) {
            return planGridPoint(point, o);
        }
        return encodeResult(playBotRun(point.run));
    };
    // The slots have to exist before the first answer, since answers come in the order they finish
    // and are stored by index.
    results.economies.resize(economyJobs.size());
    // Called in the parent. It maps the job number back just as work does, so the two have to
    // change together.
    pool.done = [&](int job, const std::string& line) {
        if (job < economyCount) {
            decodeTrace(line, results.economies[job]);
        } else if (job - economyCount < gridCount) {
            decodeResult(line, results.grid[gridOrder[job - economyCount]]);
        }
        progress.step();
    };
    const bool ok = pool.run(total, error);
    // The workers have ended by now, so their folders are removed whether or not the jobs
    // succeeded; an error in doing so is ignored.
    std::filesystem::remove_all(scratch, ignored);
    // One failed worker or unanswered job gives up the whole report, so no table is written with
    // results left at their defaults.
    if (!ok) {
        std::fprintf(stderr, "ridgerun-balance: %s; no report written\n", error.c_str());
        return 1;
    }
    // Covers building the grid and running every job, but not writing the report, which shows this
    // number.
    results.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    results.jobs = pool.jobs;
    results.date = today();
    results.machine = machineName();
    if (!writeBalanceReport(results, o.out, error)) {
        std::fprintf(stderr, "ridgerun-balance: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s", unlockHeadline(results).c_str());
    std::printf("report: %s/report.html (%s and %s in %.0f s)\n", o.out.c_str(),
                counted(gridCount, "grid run", "grid runs").c_str(),
                counted(economyCount, "economy simulation", "economy simulations").c_str(),
                results.wallSeconds);
    return 0;
}
