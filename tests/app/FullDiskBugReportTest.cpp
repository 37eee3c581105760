/*
 * Checks what --bug-report leaves behind and prints: an error and exit code 1 when the target disk
 * is full, otherwise a folder whose versions.txt names the version and commit. The full disk is a
 * small mounted file system, so the first test is skipped where mounting is not possible.
 */
#include "support/FullDisk.h"
#include "support/RunRidgerun.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace testsupport;

// A bug report that could not be written whole is no bug report: exit 1 and a message, not "bug report: ...".
TEST(FullDiskBugReportTest, AReportOnAFullDiskFailsWithExitCodeOne) {
    const std::string dir = makeTempDir("full-disk-report");
    FullDisk disk(dir + "/reports");
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (not root?)";
    }
    disk.fill();
    // The data directory lies beside the full disk, not on it, so that the report is the only
    // thing that runs out of room.
    std::filesystem::create_directories(dir + "/data");
    for (const char* script : {"wait 0.5\n", "wait 0.5\npress Panel_Menu/Button_Gas\nwait 2\n"}) {
        const RunResult run = runHeadless(
            dir + "/data", script, {"--config-url", "", "--run", "1", "1", "--bug-report", dir + "/reports"});
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(
            run.output.find("ridgerun: cannot write the bug report into " + dir + "/reports/bug-report-"),
            std::string::npos)
            << run.output;
        // The error text says "bug report into", without the colon, so this search matches the
        // success message alone.
        EXPECT_EQ(run.output.find("bug report: "), std::string::npos) << run.output;
    }
}

// The report names the version and the commit it was built from.
TEST(FullDiskBugReportTest, TheVersionsFileNamesTheVersionAndTheCommit) {
    const std::string dir = makeTempDir("report-versions");
    std::filesystem::create_directories(dir + "/data");
    const RunResult run = runHeadless(dir + "/data", "wait 0.5\n", {"--config-url", "", "--bug-report", dir});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const size_t at = run.output.find("bug report: ");
    ASSERT_NE(at, std::string::npos) << run.output;
    // "bug report: " is 12 characters long; the folder is the rest of that line.
    const std::string folder = run.output.substr(at + 12, run.output.find('\n', at) - at - 12);
    const std::string versions = readFile(folder + "/versions.txt");
    EXPECT_NE(versions.find("version: 1.0\n"), std::string::npos) << versions;
    const size_t commit = versions.find("commit: ");
    ASSERT_NE(commit, std::string::npos) << versions;
    // "commit: " takes 8 characters itself, so more than 8 up to the line's end means that
    // something follows it.
    EXPECT_GT(versions.find('\n', commit) - commit, 8u) << versions;
}
