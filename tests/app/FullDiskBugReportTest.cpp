#include "support/RunRidgerun.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// A small tmpfs filled to the last byte: a real full disk for the length of one test. Mounting needs
// root (CI runs as root); elsewhere the test is skipped.
class FullDisk {
public:
    explicit FullDisk(const std::string& path) : m_path(path) {
        std::filesystem::create_directories(path);
        m_mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!m_mounted) {
            return;
        }
        const int fd = ::open((path + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string block(4096, 'x');
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
        }
        while (fd >= 0 && ::write(fd, "x", 1) > 0) {
        }
        ::close(fd);
    }
    ~FullDisk() {
        if (m_mounted) {
            ::umount2(m_path.c_str(), MNT_DETACH);
        }
    }
    bool mounted() const { return m_mounted; }

private:
    std::string m_path;
    bool m_mounted = false;
};

} // namespace

// A bug report that could not be written whole is no bug report: exit 1 and a message, not "bug report: ...".
TEST(FullDiskBugReportTest, AReportOnAFullDiskFailsWithExitCodeOne) {
    const std::string dir = makeTempDir("full-disk-report");
    FullDisk disk(dir + "/reports");
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (not root?)";
    }
    std::filesystem::create_directories(dir + "/data");
    for (const char* script : {"wait 0.5\n", "wait 0.5\npress Panel_Menu/Button_Gas\nwait 2\n"}) {
        const RunResult run = runHeadless(
            dir + "/data", script, {"--config-url", "", "--run", "1", "1", "--bug-report", dir + "/reports"});
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(
            run.output.find("ridgerun: cannot write the bug report into " + dir + "/reports/bug-report-"),
            std::string::npos)
            << run.output;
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
    const std::string folder = run.output.substr(at + 12, run.output.find('\n', at) - at - 12);
    const std::string versions = readFile(folder + "/versions.txt");
    EXPECT_NE(versions.find("version: 1.0\n"), std::string::npos) << versions;
    const size_t commit = versions.find("commit: ");
    ASSERT_NE(commit, std::string::npos) << versions;
    EXPECT_GT(versions.find('\n', commit) - commit, 8u) << versions;
}
