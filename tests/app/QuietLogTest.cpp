#include "support/RunRidgerun.h"

#include <arpa/inet.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// True when something listens on the sample configuration's port (scripts/play running beside the tests).
bool sampleServerAnswers() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(8765);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool answered = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answered;
}

} // namespace

// By default the log shows what a player or a newcomer needs; debug lines come with --verbose.
TEST(QuietLogTest, DebugLinesOnlyWithVerbose) {
    const std::string dir = makeTempDir("quiet-log");
    const RunResult quiet = runHeadless(dir, "wait 0.5\n", {"--config-url", ""});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.output;
    EXPECT_EQ(quiet.output.find("[debug]"), std::string::npos) << quiet.output;
    EXPECT_EQ(quiet.output.find("json file is not find"), std::string::npos) << quiet.output;
    const RunResult verbose = runHeadless(dir, "wait 0.5\n", {"--config-url", "", "--verbose"});
    EXPECT_EQ(verbose.exitCode, 0) << verbose.output;
    EXPECT_NE(verbose.output.find("[debug] "), std::string::npos) << verbose.output;
    // The fixed text is unchanged; only its level is.
    EXPECT_NE(verbose.output.find("json file is not find ["), std::string::npos) << verbose.output;
}

TEST(QuietLogTest, AVerifyPrintsOnlyItsVerdict) {
    const std::string file = RIDGERUN_SOURCE_DIR "/tests/app/data/short-run.rrrun";
    const RunResult run = runRidgerun({"--content", RIDGERUN_CONTENT_DIR, "--replay", file, "--verify"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.rfind(file + ": replay matches: ", 0), 0u) << run.output;
    EXPECT_EQ(countOf(run.output, "\n"), 1) << run.output;
}

// Run on its own, the program points at the sample server that only scripts/play starts: one info line.
TEST(QuietLogTest, AnAbsentSampleServerIsOneInfoLine) {
    if (sampleServerAnswers()) {
        GTEST_SKIP() << "a sample configuration server is running on 127.0.0.1:8765";
    }
    const std::string dir = makeTempDir("no-sample-server");
    const RunResult run = runHeadless(dir, "wait 0.5\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(countOf(run.output, "[info] HttpClientUtil: no configuration server at http://127.0.0.1:8765/"),
              1)
        << run.output;
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
}
