/*
 * Checks the recording format in memory and on disk, and the archive built on it. One consistent
 * sample is encoded, decoded and then spoiled one value at a time, to see that decode, validate or
 * readFile refuses it with a fitting reason. Format 2 adds a clock of run-length coded tick
 * intervals, while format 1 must still read and write back unchanged. The archive tests share a
 * fixture that points FileUtils at a temporary directory before RunArchive is used, and they cover
 * numbering, the best run and failed writes.
 */
#include "game/record/RunRecording.h"
#include "engine/io/FileUtils.h"
#include "game/record/RunArchive.h"
#include "support/LogCapture.h"
#include "support/TempDirectory.h"

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The fields must agree, because validate checks them against each other. The inputs last 30 + 0 +
// 200 + 5000 = 5230 ticks, the clock covers 5000 + 199 + 1 + 30 = 5230, and both match the tick
// count. Anyone changing one of these has to change the others, or the cases below fail for the
// wrong reason.
RunRecording sampleRecording(int distance = 321) {
    RunRecording rec;
    rec.buildKind = "native";
    rec.mapId = 2;
    rec.carId = 3;
    rec.levels[0] = 28;
    rec.levels[3] = 4;
    rec.mapBest = 1499;
    rec.randomSeed = 0x0123456789abcdefull;
    rec.accumulator = 0.004;
    rec.frameInterval = 1.0 / 60.0;
    rec.frameWidth = 960;
    rec.frameHeight = 540;
    rec.visibleWidth = 960;
    rec.visibleHeight = 540;
    rec.terrainDigest = 11;
    rec.shapesDigest = 22;
    rec.inputs = {
        {RunEvent::None, 30}, {RunEvent::GasDown, 0}, {RunEvent::BrakeDown, 200}, {RunEvent::Pause, 5000}};
    // A digest every 60 steps up to the end, as a recorder takes them.
    for (uint32_t step = 60; step <= 5200; step += 60) {
        // The loop gives 86 checkpoints, the last at step 5160. The one at step 120 sets all 64
        // bits, to show that no part of a digest is lost.
        rec.checkpoints.push_back({step, step == 120 ? ~0ull : step});
    }
    CarPose pose;
    pose.x[4] = 1.5f;
    pose.angle[1] = -123.25f;
    rec.poses = {pose, pose};
    rec.ticks = 5230;
    rec.steps = 5200;
    rec.endCode = 2;
    rec.distance = distance;
    rec.coins = 1220;
    rec.endDigest = 0xfeedull;
    // A steady headless stretch, wall-clock frames in whole microseconds, and a clamped stall.
    rec.tickIntervals = {{1.0 / 60.0, 5000}, {0.041667, 199}, {0.008, 1}, {0.25, 30}};
    // Differs on purpose from the 30 ticks of the first input run, so a test can tell which of the
    // two startStep used.
    rec.firstPressStep = 31;
    return rec;
}

// The bytes of a recording with its clock section changed by `change`.
template <class Change> std::vector<unsigned char> withClock(Change change) {
    RunRecording rec = sampleRecording();
    change(rec);
    // encode has to write out-of-range values as they are; the cases built here depend on that to
    // bring a bad clock before decode.
    return rec.encode();
}

// Gives decode's message, or an empty string when the bytes are accepted. A search for a reason
// then fails, so wrongly accepted bytes do not pass.
std::string readError(const std::vector<unsigned char>& bytes) {
    RunRecording out;
    std::string error;
    return RunRecording::decode(bytes.data(), bytes.size(), out, error) ? std::string() : error;
}

// Same convention as readError, but for a recording in memory that never went through bytes: empty
// means that validate passed it.
std::string validateError(const RunRecording& rec) {
    std::string error;
    return rec.validate(error) ? std::string() : error;
}

} // namespace

TEST(RunRecordingTest, EncodesAndDecodesEveryField) {
    RunRecording rec = sampleRecording();
    rec.levels[3] = -4; // a damaged record's value survives the trip
    const std::vector<unsigned char> bytes = rec.encode();
    RunRecording back;
    std::string error;
    ASSERT_TRUE(RunRecording::decode(bytes.data(), bytes.size(), back, error)) << error;
    EXPECT_EQ(back.encode(), bytes);
    EXPECT_EQ(back.levels[3], -4);
    EXPECT_EQ(back.randomSeed, rec.randomSeed);
    EXPECT_EQ(back.accumulator, rec.accumulator);
    ASSERT_EQ(back.inputs.size(), 4u);
    EXPECT_EQ(back.inputs[2].event, RunEvent::BrakeDown);
    EXPECT_EQ(back.inputs[3].length, 5000u);
    EXPECT_EQ(back.checkpoints[1].digest, ~0ull);
    EXPECT_EQ(back.poses[1].angle[1], -123.25f);
    EXPECT_EQ(back.endCode, 2);
    // The sample never sets a version, so this also pins 2 as the one a new recording gets.
    EXPECT_EQ(back.formatVersion, 2u);
    ASSERT_EQ(back.tickIntervals.size(), 4u);
    // Exact comparison is meant here. 1/60 s is no whole number of microseconds and must keep its
    // full double, while 0.041667 is 41667 microseconds and must come back as the very same
    // double.
    EXPECT_EQ(back.tickIntervals[0].interval, 1.0 / 60.0);
    EXPECT_EQ(back.tickIntervals[1].interval, 0.041667);
    EXPECT_EQ(back.tickIntervals[1].length, 199u);
    EXPECT_EQ(back.tickIntervals[3].interval, 0.25);
    // Format 2 takes the start from firstPressStep, not from the 30 ticks before the first input.
    EXPECT_EQ(back.startStep(), 31u);
}

TEST(RunRecordingTest, TickIntervalsAreRunLengthCodedInWholeMicrosecondsWherePossible) {
    RunRecording rec;
    for (double interval : {0.016667, 0.016667, 0.016667, 0.033, 1.0 / 90.0, 1.0 / 90.0}) {
        // Equal neighbours join into one run: three of 0.016667, one of 0.033 and two of 1/90 make
        // three entries from six calls.
        rec.addTickInterval(interval);
    }
    ASSERT_EQ(rec.tickIntervals.size(), 3u);
    EXPECT_EQ(rec.tickIntervals[0].length, 3u);
    EXPECT_EQ(rec.tickIntervals[2].length, 2u);
    rec.mapId = rec.carId = 1;
    rec.ticks = 6;
    RunRecording micros = rec;
    micros.tickIntervals.pop_back();
    // Dropping the last run removes two ticks, so 3 + 1 = 4 remain. The two sizes then differ by
    // that one run: eight bytes for 1/90 s and two more.
    micros.ticks = 4;
    // Two whole-microsecond runs take two bytes each beside their length; 1/90 s takes its eight bytes.
    EXPECT_EQ(rec.encode().size(), micros.encode().size() + 10);
}

TEST(RunRecordingTest, VersionOneFilesAreReadWithTheirFixedFrame) {
    RunRecording old = sampleRecording();
    // The version field selects the layout that encode writes. The sample still holds tick
    // intervals here, but format 1 has no place for them, so they are gone after decoding.
    old.formatVersion = 1;
    const std::vector<unsigned char> bytes = old.encode();
    EXPECT_EQ(bytes[8], 1);
    RunRecording back;
    std::string error;
    ASSERT_TRUE(RunRecording::decode(bytes.data(), bytes.size(), back, error)) << error;
    EXPECT_EQ(back.formatVersion, 1u);
    EXPECT_TRUE(back.tickIntervals.empty());
    // Without a clock, the fixed frame interval is what gives a tick its length.
    EXPECT_EQ(back.frameInterval, 1.0 / 60.0);
    // One step a tick: the ghost starts from the tick of the first press.
    EXPECT_EQ(back.startStep(), 30u);
    // A decoded old recording stays format 1 when written again; it is not raised to format 2 on
    // the way.
    EXPECT_EQ(back.encode(), bytes);
}

TEST(RunRecordingTest, BrokenOrForeignBytesAreRefusedWithAReason) {
    const std::vector<unsigned char> good = sampleRecording().encode();
    std::vector<unsigned char> newer = good;
    // One above the current format 2. The message must name the number it found, so a reader can
    // tell a newer file from a damaged one.
    newer[8] = 3;
    std::vector<unsigned char> trailing = good;
    trailing.push_back(0);
    std::vector<unsigned char> badEvent = good;
    // Long enough to reach past byte 8, where the format number sits, so it is the content that
    // gives it away as foreign.
    const std::vector<unsigned char> text = {'{', '"', 'a', '"', ':', '1', '}', '\n', 0, 0, 0, 0};
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "not a run recording"},
        {"foreign", text, "not a run recording"},
        {"newer format", newer, "format 3"},
        {"clock shorter than the run", withClock([](RunRecording& r) { r.tickIntervals.back().length -= 1; }),
         "clock covers 5229 ticks"},
        {"clock longer than the run", withClock([](RunRecording& r) {
             // One extra tick makes 5231 against the 5230 of the run. The clock must match
             // exactly, as too long is refused just like too short.
             r.tickIntervals.push_back({0.01, 1});
         }),
         "clock covers 5231 ticks"},
        {"empty clock run", withClock([](RunRecording& r) {
             // A run of length 0 leaves the total at 5230, so the coverage check cannot catch it
             // and the run's own length has to be checked.
             r.tickIntervals.push_back({0.01, 0});
         }),
         "out of range"},
        {"frame of two seconds", withClock([](RunRecording& r) { r.tickIntervals[0].interval = 2.0; }),
         "out of range"},
        {"negative frame", withClock([](RunRecording& r) { r.tickIntervals[0].interval = -1.0 / 60; }),
         "out of range"},
        {"first press after the end", withClock([](RunRecording& r) { r.firstPressStep = 5201; }),
         "truncated or damaged"},
        {"cut in the clock", {good.begin(), good.end() - 3}, "truncated"},
        {"bytes after the end", trailing, "after its end"},
        {"cut in the header", {good.begin(), good.begin() + 20}, "truncated"},
        {"cut in the inputs", {good.begin(), good.begin() + 110}, "truncated"},
        {"cut before the end", {good.begin(), good.end() - 1}, "truncated"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(readError(c.bytes).find(c.reason), std::string::npos)
            << c.name << ": " << readError(c.bytes);
    }
}

TEST(RunRecordingTest, ARecordingOfARealRunPassesItsChecks) {
    // The cases in the next test rely on this. If the sample itself were refused, an error there
    // could come from the sample and not from the changed value.
    EXPECT_EQ(validateError(sampleRecording()), "");
}

// Every value a damaged or hostile file can hold beyond what a run can make, each refused by name: the
// frame length that reached a float-to-int cast or made a verify take minutes, a frame size no --screen
// takes, a run of 2^32 - 1 ticks paused at tick 0, steps without their digests, and what a verify must
// not take for matched (a build kind nobody makes, a pose that is not a number).
TEST(RunRecordingTest, EveryValueOutsideItsLimitsIsRefusedByName) {
    using Change = void (*)(RunRecording&);
    // The change is a plain function pointer, so the lambdas cannot capture anything. The reason
    // is a part of the message, not the whole of it.
    struct Case {
        const char* name;
        Change change;
        const char* reason;
    } cases[] = {
        {"frame interval NaN", [](RunRecording& r) { r.frameInterval = std::nan(""); }, "frame interval"},
        {"frame interval inf", [](RunRecording& r) { r.frameInterval = HUGE_VAL; }, "frame interval"},
        {"frame interval 1e300", [](RunRecording& r) { r.frameInterval = 1e300; }, "frame interval"},
        {"frame interval 1e6", [](RunRecording& r) { r.frameInterval = 1e6; }, "frame interval"},
        {"frame interval 0", [](RunRecording& r) { r.frameInterval = 0; }, "frame interval"},
        {"frame 100000 x 100000", [](RunRecording& r) { r.frameWidth = r.frameHeight = 100000; },
         "frame size"},
        {"frame 16385 wide", [](RunRecording& r) { r.frameWidth = 16385; }, "frame size"},
        {"frame 15 high", [](RunRecording& r) { r.frameHeight = 15; }, "frame size"},
        {"visible NaN", [](RunRecording& r) { r.visibleWidth = std::nanf(""); }, "visible size"},
        {"accumulator inf", [](RunRecording& r) { r.accumulator = HUGE_VAL; }, "remainder"},
        {"paused for 2^32 - 1 ticks",
         [](RunRecording& r) {
             // The inputs still add up to the ticks, but the clock still covers 5230. The expected
             // reason is the length, so that limit must be reported ahead of the clock mismatch.
             r.inputs = {{RunEvent::None, 0}, {RunEvent::Pause, UINT32_MAX}};
             r.ticks = UINT32_MAX;
             r.endCode = 0;
         },
         "longer than 30 minutes"},
        {"31 minutes",
         [](RunRecording& r) {
             // 31 * 3600 = 111600 ticks at 1/60 s are 1860 s, or 31 minutes. Inputs, clock and
             // ticks grow together, so the length is what is left to refuse.
             r.inputs.back().length += 31 * 3600;
             r.tickIntervals.push_back({1.0 / 60, 31 * 3600});
             r.ticks += 31 * 3600;
         },
         "longer than 30 minutes"},
        {"2^32 - 1 ticks of no time",
         [](RunRecording& r) {
             // Inputs and clock both match the ticks, and the summed time is 0 s. Adding up the
             // intervals would let this through, so the number of ticks has to be limited as well.
             r.inputs = {{RunEvent::None, 0}, {RunEvent::Pause, UINT32_MAX}};
             r.tickIntervals = {{0.0, UINT32_MAX}};
             r.ticks = UINT32_MAX;
         },
         "longer than 30 minutes"},
        {"a clock shorter than the run", [](RunRecording& r) { r.tickIntervals.back().length -= 1; },
         "the clock covers"},
        {"a tick interval NaN", [](RunRecording& r) { r.tickIntervals[0].interval = std::nan(""); },
         "frame interval out of range"},
        {"more steps than ticks take", [](RunRecording& r) { r.steps = r.ticks * 5 + 1; }, "steps in"},
        {"no digests", [](RunRecording& r) { r.checkpoints.clear(); }, "no world digest after step 0"},
        {"a digest missing", [](RunRecording& r) { r.checkpoints.erase(r.checkpoints.begin() + 10); },
         "out of order"},
        {"digests out of order", [](RunRecording& r) { std::swap(r.checkpoints[3], r.checkpoints[4]); },
         "out of order"},
        {"a digest past the end",
         [](RunRecording& r) {
             // The run ends at step 5200, so this digest belongs to a step that never happened,
             // though its number is in rising order.
             r.checkpoints.push_back({5201, 0});
         },
         "out of order"},
        {"inputs shorter than the run", [](RunRecording& r) { r.inputs.back().length -= 1; },
         "the inputs last"},
        {"no start run", [](RunRecording& r) { r.inputs.front().event = RunEvent::GasDown; }, "start"},
        {"unknown build kind", [](RunRecording& r) { r.buildKind = "nativf"; }, "unknown build kind"},
        {"pose NaN", [](RunRecording& r) { r.poses[1].y[2] = std::nanf(""); }, "pose value"},
        {"pose 1e30", [](RunRecording& r) { r.poses[0].x[0] = 1e30f; }, "pose value"},
        {"no poses", [](RunRecording& r) { r.poses.clear(); }, "0 poses"},
        {"more poses than steps", [](RunRecording& r) { r.poses.resize(1302); }, "poses for"},
        {"level 0", [](RunRecording& r) { r.levels[1] = 0; }, "part level"},
        {"level 101", [](RunRecording& r) { r.levels[2] = 101; }, "part level"},
        {"negative best", [](RunRecording& r) { r.carBest = -1; }, "best distance"},
        {"map 7", [](RunRecording& r) { r.mapId = 7; }, "no map or car"},
        {"end code 4", [](RunRecording& r) { r.endCode = 4; }, "end code"},
        {"negative coins", [](RunRecording& r) { r.coins = -5; }, "coins"},
        {"unknown flag", [](RunRecording& r) { r.flags = 4; }, "unknown flags"},
    };
    for (const Case& c : cases) {
        // A fresh sample for each case keeps one change from adding to the next.
        RunRecording rec = sampleRecording();
        c.change(rec);
        const std::string error = validateError(rec);
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": \"" << error << "\"";
        // A file holding it is refused as it is read.
        const std::vector<unsigned char> bytes = rec.encode();
        RunRecording decoded;
        std::string decodeError;
        // Either stage may do the refusing. Decode lets some bad values through, as the level of
        // -4 above shows, so whatever it accepts must then fail in validate.
        if (RunRecording::decode(bytes.data(), bytes.size(), decoded, decodeError)) {
            EXPECT_FALSE(decoded.validate(decodeError)) << c.name;
        }
    }
}

// What lies under a recording's name need not be a recording: a directory aborted the reader, a FIFO
// blocked it for ever, /dev/zero and a huge file were read until memory ran out. Each is refused at once
// with a line naming it.
TEST(RunRecordingTest, AFileThatIsNoRegularOneOrTooLargeIsRefusedAtOnce) {
    rr::test::TempDirectory dir;
    const std::string directory = dir.file("dir.rrrun"), fifo = dir.file("fifo.rrrun"),
                      zero = dir.file("zero.rrrun"), huge = dir.file("huge.rrrun"),
                      missing = dir.file("missing.rrrun"), good = dir.file("good.rrrun");
    std::filesystem::create_directory(directory);
    // Opening a FIFO to read normally waits for a writer, and none ever comes here. The reader has
    // to find out the file type before a blocking open.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The link leads to a device that never reports an end, so reading until end of file would not
    // finish.
    std::filesystem::create_symlink("/dev/zero", zero);
    { std::ofstream out(huge, std::ios::binary); }
    // One byte over the limit. The file is a regular one, so its size is the thing that must
    // refuse it.
    std::filesystem::resize_file(huge, RecordingLimits::kMaxFileBytes + 1); // sparse: costs no disk
    std::string error;
    // The valid file guards against a reader that simply refuses everything; it is read back at
    // the end of the test.
    ASSERT_TRUE(sampleRecording().writeFile(good, error)) << error;
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {directory, "not a regular file"},     {fifo, "not a regular file"}, {zero, "not a regular file"},
        {huge, "more than a recording holds"}, {missing, "cannot read"},
    };
    for (const Case& c : cases) {
        RunRecording rec;
        // Cleared so that the text of the previous case cannot satisfy the checks of this one.
        error.clear();
        EXPECT_FALSE(RunRecording::readFile(c.path, rec, error)) << c.path;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << ": " << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
    RunRecording rec;
    EXPECT_TRUE(RunRecording::readFile(good, rec, error)) << error;
    EXPECT_EQ(rec.distance, 321);
}

// GoogleTest makes a new fixture for each test, so each starts with its own directory and run
// numbers begin at 1. TearDown runs before m_dir is destroyed, so FileUtils has already left that
// path by then.
class RunArchiveTest : public ::testing::Test {
protected:
    void SetUp() override { rr::FileUtils::getInstance()->setWritablePath(m_dir.path()); }
    void TearDown() override { rr::FileUtils::getInstance()->setWritablePath(""); }
    // Throws when the archive directory does not exist yet, so store a run or create the directory
    // before calling it.
    size_t runFileCount() const {
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(RunArchive::directory())) {
            // rfind with position 0 tests for a prefix, and the comparison adds 1 or 0 to the
            // count. A file with another beginning to its name does not count.
            n += entry.path().filename().string().rfind("run-", 0) == 0;
        }
        return n;
    }
    rr::test::TempDirectory m_dir;
};

TEST_F(RunArchiveTest, KeepsTheLastTwentyRunsAndTheFarthestAsBest) {
    for (int i = 1; i <= RunArchive::kKeptRuns + 3; ++i) {
        // 23 stores with 20 places leave numbers 4 to 23. The farthest run is the seventh, so
        // later and shorter runs must not take the best from it.
        RunArchive::store(sampleRecording(i == 7 ? 5000 : i));
    }
    EXPECT_EQ(runFileCount(), static_cast<size_t>(RunArchive::kKeptRuns));
    EXPECT_FALSE(std::filesystem::exists(RunArchive::directory() + "run-000003.rrrun"));
    EXPECT_TRUE(std::filesystem::exists(RunArchive::directory() + "run-000004.rrrun"));
    EXPECT_TRUE(std::filesystem::exists(RunArchive::directory() + "run-000023.rrrun"));
    RunRecording best;
    ASSERT_TRUE(RunArchive::loadBest(2, 3, best));
    EXPECT_EQ(best.distance, 5000);
    // The best is kept per map and car: the runs were all on map 2, so map 1 has none even with
    // the same car.
    EXPECT_FALSE(RunArchive::loadBest(1, 3, best));
    ASSERT_NE(RunArchive::lastRecording(), nullptr);
    EXPECT_EQ(RunArchive::lastRecording()->distance, RunArchive::kKeptRuns + 3);
}

TEST_F(RunArchiveTest, ABrokenOrForeignBestIsLoggedSkippedAndReplaced) {
    RunArchive::store(sampleRecording(10));
    {
        // Overwrites the best that the first store has just made, leaving a file whose opening
        // bytes are not those of a recording.
        std::ofstream out(RunArchive::bestPath(2, 3), std::ios::binary | std::ios::trunc);
        out << "garbage";
    }
    // A file under map 1's name that holds map 2's run is someone else's.
    std::filesystem::copy_file(RunArchive::directory() + "run-000001.rrrun", RunArchive::bestPath(1, 3));
    rr::test::LogCapture log;
    RunRecording best;
    EXPECT_FALSE(RunArchive::loadBest(2, 3, best));
    EXPECT_FALSE(RunArchive::loadBest(1, 3, best));
    EXPECT_TRUE(log.contains("not a run recording"));
    EXPECT_TRUE(log.contains("holds a run of map 2"));
    // Shorter than the first run's 10, and that run still lies among the last ones. The new run
    // wins because a best that cannot be read sets no distance to beat.
    RunArchive::store(sampleRecording(4));
    ASSERT_TRUE(RunArchive::loadBest(2, 3, best));
    EXPECT_EQ(best.distance, 4);
}

TEST_F(RunArchiveTest, AFailedWriteIsLoggedAsSuchAndNotAsARunRecorded) {
    // The file beside the target cannot be made: a directory holds its name.
    std::filesystem::create_directories(RunArchive::directory() + "run-000001.rrrun.tmp");
    rr::test::LogCapture log;
    RunArchive::store(sampleRecording(10));
    EXPECT_TRUE(log.contains("cannot write")) << log.lines().size();
    EXPECT_FALSE(log.contains("run recorded"));
    // The recording goes to the .tmp name first, so when that fails nothing half written may
    // appear under the final name.
    EXPECT_FALSE(std::filesystem::exists(RunArchive::directory() + "run-000001.rrrun"));
}

// The numbers of the last runs run out after 999999999; the kept runs are numbered from 1 again, in
// their order, rather than each new run taking the one name left over the others.
TEST_F(RunArchiveTest, TheLastRunsAreNumberedAfreshOnceTheirNumbersRunOut) {
    RunArchive::store(sampleRecording(1));
    const std::string dir = RunArchive::directory();
    // Moves the only run up to the second last number. The next store then takes 999999999, which
    // shows that numbering goes on from the highest number found and not from the count of files.
    std::filesystem::rename(dir + "run-000001.rrrun", dir + "run-999999998.rrrun");
    RunArchive::store(sampleRecording(2));
    ASSERT_TRUE(std::filesystem::exists(dir + "run-999999999.rrrun"));
    // At i = 3 no number is left, so the two kept runs become 1 and 2 and the new one 3. From
    // there the number equals i, up to 25, and the limit of 20 leaves 6 to 25.
    for (int i = 3; i <= RunArchive::kKeptRuns + 5; ++i) {
        RunArchive::store(sampleRecording(i));
    }
    EXPECT_EQ(runFileCount(), static_cast<size_t>(RunArchive::kKeptRuns));
    RunRecording last;
    std::string error;
    ASSERT_TRUE(RunRecording::readFile(dir + "run-000025.rrrun", last, error)) << error;
    EXPECT_EQ(last.distance, RunArchive::kKeptRuns + 5);
    // The oldest run still kept. Checking both ends shows that the order survived the renumbering,
    // not just the number of files.
    ASSERT_TRUE(RunRecording::readFile(dir + "run-000006.rrrun", last, error)) << error;
    EXPECT_EQ(last.distance, 6);
}

// A run left through the pause menu (end code 0) keeps no results, so it must not become the best run
// the ghost draws: the best is the run that set the stored best.
TEST_F(RunArchiveTest, ARunLeftThroughThePauseMenuNeverBecomesTheBest) {
    RunArchive::store(sampleRecording(100));
    RunRecording left = sampleRecording(5000);
    // The end code is the only thing that rules this run out, as its 5000 is far beyond the 100
    // stored before.
    left.endCode = 0;
    RunArchive::store(left);
    RunRecording best;
    ASSERT_TRUE(RunArchive::loadBest(2, 3, best));
    EXPECT_EQ(best.distance, 100);
    // 200 beats 100 but not 5000, so this fails if the abandoned run was remembered anywhere as
    // the distance to beat.
    RunArchive::store(sampleRecording(200));
    ASSERT_TRUE(RunArchive::loadBest(2, 3, best));
    EXPECT_EQ(best.distance, 200);
    EXPECT_EQ(runFileCount(), 3u); // every run is still kept among the last ones
}

// A directory, a FIFO or /dev/zero under the best run's name: skipped with a line, never an abort, a
// hang or a read without end, and the new run is kept all the same.
TEST_F(RunArchiveTest, ABestThatIsNoRegularFileIsSkippedAndTheRunKept) {
    // Nothing has been stored yet, and neither mkfifo nor create_symlink makes missing parent
    // directories.
    std::filesystem::create_directories(RunArchive::directory());
    const std::string best = RunArchive::bestPath(2, 3);
    for (int kind = 0; kind < 3; ++kind) {
        // Clears what the previous round left, since mkfifo and create_symlink fail on a name
        // already taken. For a link it removes the link itself, not the device behind it.
        std::filesystem::remove_all(best);
        if (kind == 0) {
            // The inner directory makes the one under the best's name non-empty, so a plain remove
            // would not clear it away.
            std::filesystem::create_directories(best + "/inside");
        } else if (kind == 1) {
            ASSERT_EQ(mkfifo(best.c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink("/dev/zero", best);
        }
        // A new capture for each kind, so a line logged for an earlier one cannot pass for this
        // one.
        rr::test::LogCapture log;
        RunRecording loaded;
        EXPECT_FALSE(RunArchive::loadBest(2, 3, loaded)) << kind;
        EXPECT_TRUE(log.contains("not a regular file")) << kind;
        RunArchive::store(sampleRecording(10 + kind));
        EXPECT_TRUE(log.contains("run recorded")) << kind;
    }
    // One run per kind: what lay under the best's name cost none of the three its place among the
    // last runs.
    EXPECT_EQ(runFileCount(), 3u);
}
