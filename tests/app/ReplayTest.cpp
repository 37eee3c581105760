#include "game/record/RunRecording.h"
#include "support/RunRidgerun.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace testsupport;

namespace {

// Pedals both ways, a pause with the gas held (its ramp keeps running) and a resume.
const char* const kScript =
    "wait 0.5\npress Panel_Menu/Button_Gas\nwait 6\ntap Panel_Menu/Button_Pause\nwait 1\n"
    "tap Panel_Menu/Button_Resume\nwait 4\nrelease Panel_Menu/Button_Gas\n"
    "press Panel_Menu/Button_Brake\nwait 1\nrelease Panel_Menu/Button_Brake\n"
    "press Panel_Menu/Button_Gas\nwait 8\n";

class ReplayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = makeTempDir("replay");
        std::filesystem::create_directories(s_dir + "/data");
        s_recorded = runHeadless(s_dir + "/data", kScript, {"--config-url", "", "--run", "2", "1"});
        s_file = s_dir + "/data/runs/run-000001.rrrun";
    }
    static RunRecording load() {
        RunRecording rec;
        std::string error;
        EXPECT_TRUE(RunRecording::readFile(s_file, rec, error)) << error;
        return rec;
    }
    static std::string save(const RunRecording& rec, const std::string& name) {
        const std::string path = s_dir + "/" + name;
        std::string error;
        EXPECT_TRUE(rec.writeFile(path, error)) << error;
        return path;
    }
    static RunResult replay(const std::string& path, bool verify = true,
                            std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--content", RIDGERUN_CONTENT_DIR, "--replay", path, "--headless"};
        if (verify) {
            args.push_back("--verify");
        }
        args.insert(args.end(), extra.begin(), extra.end());
        return runRidgerun(args);
    }
    static inline std::string s_dir, s_file;
    static inline RunResult s_recorded;
};

} // namespace

TEST_F(ReplayTest, ARecordedRunReplaysWithTheSameDigestsDrawnOrNot) {
    ASSERT_EQ(s_recorded.exitCode, 0) << s_recorded.output;
    const RunRecording rec = load();
    EXPECT_GT(rec.checkpoints.size(), 10u);
    // The start, three presses, two releases, a pause, a resume and the held pedal let go as the run is left.
    EXPECT_EQ(rec.inputs.size(), 9u);
    for (bool verify : {true, false}) {
        RunResult result = replay(s_file, verify);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_NE(result.output.find("replay matches: " + std::to_string(rec.steps) + " steps"),
                  std::string::npos)
            << result.output;
    }
}

TEST_F(ReplayTest, ATamperedRecordingFailsNamingTheStep) {
    ASSERT_GT(load().checkpoints.size(), 4u);
    RunRecording longerPress = load();
    longerPress.inputs[0].length += 1; // the first press comes a tick later, the run as long as it was
    longerPress.inputs[1].length -= 1;
    RunRecording wrongDigest = load();
    wrongDigest.checkpoints[4].digest ^= 1;
    RunRecording otherEnd = load();
    otherEnd.coins += 10;
    RunRecording webRun = load();
    webRun.buildKind = "web";
    webRun.checkpoints[2].digest ^= 1;
    // What only the ghost reads, and a digest taken a step later: both were taken for matched.
    RunRecording otherPose = load();
    otherPose.poses[20].x[0] += 0.5f;
    RunRecording laterDigest = load();
    laterDigest.checkpoints[4].step += 1;
    struct Case {
        const char* name;
        const RunRecording& rec;
        std::string expected;
    } cases[] = {
        {"input", longerPress, "diverged at step 60: world digest"},
        {"digest", wrongDigest, "diverged at step 300: world digest"},
        {"end", otherEnd, "diverged at step " + std::to_string(otherEnd.steps) + ": "},
        {"kind", webRun, "diverged at step 180: world digest"},
        {"pose", otherPose,
         "diverged at step 80: the car's pose after step 80 differs from the recorded one"},
        {"step", laterDigest,
         "diverged at step 300: the replay took its world digest after step 300, the recording after step "
         "301"},
    };
    for (const Case& c : cases) {
        RunResult result = replay(save(c.rec, std::string(c.name) + ".rrrun"));
        EXPECT_EQ(result.exitCode, 3) << c.name << ": " << result.output;
        EXPECT_NE(result.output.find(c.expected), std::string::npos) << c.name << ": " << result.output;
    }
    // Two digests named are of one step.
    RunResult digest = replay(s_dir + "/digest.rrrun");
    EXPECT_NE(digest.output.find(", both after step 300"), std::string::npos) << digest.output;
    RunResult web = replay(s_dir + "/kind.rrrun");
    EXPECT_NE(web.output.find("recorded by a web build, replayed by a native build"), std::string::npos)
        << web.output;
}

TEST_F(ReplayTest, AFileThatIsNoRecordingStopsBeforeTheRun) {
    writeFile(s_dir + "/notes.rrrun", "not a run\n");
    RunResult result = replay(s_dir + "/notes.rrrun");
    // Code 2 and not 3: the file was refused as unreadable, with no simulation to diverge from.
    EXPECT_EQ(result.exitCode, 2) << result.output;
    EXPECT_NE(result.output.find("not a run recording"), std::string::npos) << result.output;
}

// A build kind no build makes: the physics it claims cannot be checked, so the file is refused.
TEST_F(ReplayTest, ARecordingOfAnUnknownBuildKindIsRefused) {
    RunRecording damaged = load();
    damaged.buildKind = "nativf";
    RunResult result = replay(save(damaged, "nativf.rrrun"));
    EXPECT_EQ(result.exitCode, 2) << result.output;
    EXPECT_NE(result.output.find("unknown build kind \"nativf\""), std::string::npos) << result.output;
}

// A directory aborted the reader and a FIFO blocked it for ever; both are refused before the run.
TEST_F(ReplayTest, ADirectoryOrAFifoIsRefusedBeforeTheRun) {
    const std::string directory = s_dir + "/dir.rrrun", fifo = s_dir + "/fifo.rrrun";
    std::filesystem::create_directories(directory);
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {directory, fifo}) {
        RunResult result = replay(path);
        EXPECT_EQ(result.exitCode, 2) << path << ": " << result.output;
        EXPECT_NE(result.output.find(path + ": not a regular file"), std::string::npos) << result.output;
    }
}

// Stopped before the recording's end (--frames, a closed window), a verify has proven nothing past that
// tick: it says so and fails.
TEST_F(ReplayTest, AVerifyStoppedBeforeTheEndFails) {
    RunResult result = replay(s_file, true, {"--frames", "100"});
    EXPECT_EQ(result.exitCode, 4) << result.output;
    // A verify runs on the run core alone: every frame is one of the run's ticks.
    EXPECT_NE(result.output.find("replay stopped after 100 of " + std::to_string(load().ticks) + " ticks"),
              std::string::npos)
        << result.output;
}

// A replay keeps nothing of its own, so a bug report with it is refused rather than silently skipped.
TEST_F(ReplayTest, ABugReportDoesNotGoWithAReplay) {
    RunResult result = replay(s_file, true, {"--bug-report", s_dir + "/reports"});
    EXPECT_EQ(result.exitCode, 2) << result.output;
    EXPECT_NE(result.output.find("--bug-report does not go with --replay"), std::string::npos)
        << result.output;
    EXPECT_FALSE(std::filesystem::exists(s_dir + "/reports"));
}

// The crash is seen before the frame's distance is counted; the recording must end on the distance the
// result card shows and the records store, not on the one of the frame before.
TEST(RunEndDistanceTest, ACrashEndedRunIsRecordedWithTheDistanceItsResultShows) {
    const std::string dir = makeTempDir("crash-distance");
    std::filesystem::create_directories(dir + "/data");
    // A run whose crash frame carries the car into the next metre.
    RunResult run = runHeadless(dir + "/data", "wait 0.3\npress Panel_Menu/Button_Gas\nwait 25\n",
                                {"--config-url", "", "--run", "6", "1", "--no-ghost"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const size_t ended = run.output.find("run ended: driver down, distance ");
    ASSERT_NE(ended, std::string::npos) << run.output;
    const int shown = std::atoi(run.output.c_str() + ended + 33);
    RunRecording rec;
    std::string error;
    ASSERT_TRUE(RunRecording::readFile(dir + "/data/runs/run-000001.rrrun", rec, error)) << error;
    EXPECT_EQ(rec.endCode, 2);
    EXPECT_EQ(rec.distance, shown);
    RunRecording best;
    ASSERT_TRUE(RunRecording::readFile(dir + "/data/runs/best-map6-car1.rrrun", best, error)) << error;
    EXPECT_EQ(best.distance, shown);
}

TEST(BugReportTest, AHeadlessRunWritesOneFolderWhoseRecordingReplays) {
    const std::string dir = makeTempDir("bug-report");
    std::filesystem::create_directories(dir + "/data");
    RunResult run = runHeadless(dir + "/data", "wait 0.5\npress Panel_Menu/Button_Gas\nwait 3\n",
                                {"--config-url", "", "--run", "1", "1", "--bug-report", dir + "/reports"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const size_t at = run.output.find("bug report: ");
    ASSERT_NE(at, std::string::npos) << run.output;
    // "bug report: " is 12 characters long, and the path runs from there to the end of the line.
    // With at = 100 and the line break at 150, it is the 38 characters from 112.
    const std::string folder = run.output.substr(at + 12, run.output.find('\n', at) - at - 12);
    EXPECT_EQ(folder.rfind(dir + "/reports/bug-report-", 0), 0u) << folder;
    EXPECT_NE(readFile(folder + "/settings.txt").find("map1=1|"), std::string::npos);
    EXPECT_NE(readFile(folder + "/log.txt").find("run recorded: "), std::string::npos);
    EXPECT_NE(readFile(folder + "/versions.txt").find("build kind: native"), std::string::npos);
    RunResult replayed =
        runRidgerun({"--content", RIDGERUN_CONTENT_DIR, "--replay", folder + "/recording.rrrun", "--verify"});
    EXPECT_EQ(replayed.exitCode, 0) << replayed.output;
    EXPECT_NE(replayed.output.find("replay matches"), std::string::npos) << replayed.output;
}

// Made once by the release build: the sanitizer build and the release build must both re-simulate them bit
// for bit. short-run.rrrun comes from scripts/record-test-run; crash-v1.rrrun is a format 1 run on map 6
// whose crash frame crossed a metre, made before such a run's end counted that frame (230 m recorded,
// 231 m shown), which must verify as it did.
TEST(CrossBuildReplayTest, TheCommittedReleaseRecordingsVerify) {
    for (const char* name : {"short-run.rrrun", "crash-v1.rrrun"}) {
        RunResult result =
            runRidgerun({"--content", RIDGERUN_CONTENT_DIR, "--replay",
                         std::string(RIDGERUN_SOURCE_DIR "/tests/app/data/") + name, "--verify"});
        EXPECT_EQ(result.exitCode, 0) << name << ": " << result.output;
        EXPECT_NE(result.output.find("replay matches"), std::string::npos) << name << ": " << result.output;
    }
}

// One run on each map (scripts/record-map-runs, made by a release build): gas, brake and a pause on every
// terrain and with every car, and a 60-s run. A change that moves the simulation shows here by map.
TEST(CrossBuildReplayTest, TheCommittedRunsOfEveryMapVerify) {
    std::vector<std::string> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(RIDGERUN_SOURCE_DIR "/tests/app/data/maps")) {
        files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 7u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        RunResult result = runRidgerun({"--content", RIDGERUN_CONTENT_DIR, "--replay", file, "--verify"});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_NE(result.output.find("replay matches"), std::string::npos) << result.output;
    }
}
