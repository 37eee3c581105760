/*
 * Runs the balance program with requests it must turn down and checks the exit code and the
 * message. Both tests build on smallGrid, which asks for one map, one car and one level set, so
 * the number of policies alone decides the number of grid runs.
 */
#include "support/RunRidgerun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testsupport;

namespace {

// Puts the shared options in front of the test's own. An option given again, as --content is
// below, therefore comes later on the command line, and the test counts on that later value being
// used.
std::vector<std::string> smallGrid(std::vector<std::string> args) {
    const std::vector<std::string> grid = {
        "--content", RIDGERUN_CONTENT_DIR, "--maps", "1",      "--cars", "1",      "--levels",
        "1,1,1,1",   "--strategies",       "none",   "--jobs", "1",      "--quiet"};
    args.insert(args.begin(), grid.begin(), grid.end());
    return args;
}

} // namespace

// A report that cannot go where it is asked for is refused before any run, with one line that says why.
TEST(BalanceOptionsTest, OutputFoldersThatCannotHoldTheReportAreRefused) {
    const std::string dir = makeTempDir("balance-out");
    writeFile(dir + "/taken", "a file, not a folder\n");
    // Exit code 2 goes with an option value refused as such, 1 with a well-formed folder name that
    // cannot be created.
    struct Case {
        const char* name;
        std::string out;
        int exitCode;
        std::string said;
    } cases[] = {
        {"empty", "", 2, "--out takes a folder name (not empty)"},
        {"a file", dir + "/taken", 1, "cannot make the report folder " + dir + "/taken"},
        {"under a file", dir + "/taken/report", 1, "cannot make the report folder"},
    };
    for (const Case& c : cases) {
        // No content: a tool that took the folder anyway fails before it writes anything (into "/" for "").
        const RunResult run =
            runProgram(RIDGERUN_BALANCE_BINARY,
                       smallGrid({"--out", c.out, "--policies", "hold", "--content", dir + "/none"}));
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << c.name << ": " << run.output;
        EXPECT_EQ(run.output.find("report.html"), std::string::npos) << c.name << ": " << run.output;
    }
}

TEST(BalanceOptionsTest, AGridTooLargeToQueueIsOneClearMessage) {
    const std::string dir = makeTempDir("balance-large");
    // One "hold" plus 16000 more makes 16001 policies, one run over the limit on this grid. The
    // repeats must count as separate runs, or the request would fit.
    std::string policies = "hold";
    for (int i = 1; i < 16001; ++i) {
        policies += ",hold";
    }
    const RunResult run =
        runProgram(RIDGERUN_BALANCE_BINARY, smallGrid({"--out", dir, "--policies", policies}));
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("16001 runs asked for; one report takes at most 16000"), std::string::npos)
        << run.output;
    // The program's prefix appearing once shows that no second error line followed the first.
    EXPECT_EQ(countOf(run.output, "ridgerun-balance: "), 1) << run.output;
    EXPECT_EQ(run.output.find("a worker failed"), std::string::npos) << run.output;
}
