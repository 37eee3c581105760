/*
 * Round-trips one sample recording through encode and decode, feeds decode damaged bytes, and
 * stores runs in the archive to see which files stay and which run counts as best. The recording
 * tests work on byte vectors in memory. The archive tests go through the fixture, which first
 * points the shared FileUtils at a temporary directory, because RunArchive keeps its files below
 * that path.
 */
#include "game/RunRecording.h"
#include "engine/io/FileUtils.h"
#include "game/RunArchive.h"
#include "support/LogCapture.h"
#include "support/TempDirectory.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// The counts agree with each other: the inputs last 30 + 0 + 200 + 5000 = 5230 ticks, and the 5200
// steps are those ticks less the first 30. Change them together. Archive tests tell runs apart by
// the distance alone.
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
        // Step 120 is the second checkpoint, index 1. Its digest has all 64 bits set, so a digest
        // cut to fewer bits would show after decoding.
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
    return rec;
}

// An empty result means the bytes were accepted. No reason text is found in it, so a case that
// decodes by mistake fails its test.
std::string readError(const std::vector<unsigned char>& bytes) {
    RunRecording out;
    std::string error;
    return RunRecording::decode(bytes.data(), bytes.size(), out, error) ? std::string() : error;
}

} // namespace

TEST(RunRecordingTest, EncodesAndDecodesEveryField) {
    RunRecording rec = sampleRecording();
    rec.levels[3] = -4; // a damaged record's value survives the trip
    const std::vector<unsigned char> bytes = rec.encode();
    RunRecording back;
    std::string error;
    ASSERT_TRUE(RunRecording::decode(bytes.data(), bytes.size(), back, error)) << error;
    // Comparing the bytes covers whatever encode writes, but a field it left out would go
    // unnoticed, so the checks below look at single values.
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
}

TEST(RunRecordingTest, BrokenOrForeignBytesAreRefusedWithAReason) {
    const std::vector<unsigned char> good = sampleRecording().encode();
    std::vector<unsigned char> newer = good;
    // Byte 8 holds the format number, and the refusal has to quote the number found there.
    newer[8] = 2;
    std::vector<unsigned char> trailing = good;
    trailing.push_back(0);
    std::vector<unsigned char> badEvent = good;
    // Twelve bytes reach past the format number, so this is refused for its content and not for
    // being short.
    const std::vector<unsigned char> text = {'{', '"', 'a', '"', ':', '1', '}', '\n', 0, 0, 0, 0};
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "not a run recording"},
        {"foreign", text, "not a run recording"},
        {"newer format", newer, "format 2"},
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

class RunArchiveTest : public ::testing::Test {
protected:
    void SetUp() override { rr::FileUtils::getInstance()->setWritablePath(m_dir.path()); }
    void TearDown() override { rr::FileUtils::getInstance()->setWritablePath(""); }
    // Needs the archive directory to exist, since directory_iterator throws on a missing one;
    // store a run first. Names that do not begin with "run-" are not counted.
    size_t runFileCount() const {
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(RunArchive::directory())) {
            n += entry.path().filename().string().rfind("run-", 0) == 0;
        }
        return n;
    }
    rr::test::TempDirectory m_dir;
};

TEST_F(RunArchiveTest, KeepsTheLastTwentyRunsAndTheFarthestAsBest) {
    // With 20 runs kept, 23 stores push out numbers 1 to 3 and leave 4 to 23. Run 7 goes farthest
    // and is neither first nor last, so the best cannot just be the newest.
    for (int i = 1; i <= RunArchive::kKeptRuns + 3; ++i) {
        RunArchive::store(sampleRecording(i == 7 ? 5000 : i));
    }
    EXPECT_EQ(runFileCount(), static_cast<size_t>(RunArchive::kKeptRuns));
    EXPECT_FALSE(std::filesystem::exists(RunArchive::directory() + "run-000003.rrrun"));
    EXPECT_TRUE(std::filesystem::exists(RunArchive::directory() + "run-000004.rrrun"));
    EXPECT_TRUE(std::filesystem::exists(RunArchive::directory() + "run-000023.rrrun"));
    RunRecording best;
    ASSERT_TRUE(RunArchive::loadBest(2, 3, best));
    EXPECT_EQ(best.distance, 5000);
    EXPECT_FALSE(RunArchive::loadBest(1, 3, best));
    ASSERT_NE(RunArchive::lastRecording(), nullptr);
    EXPECT_EQ(RunArchive::lastRecording()->distance, RunArchive::kKeptRuns + 3);
}

TEST_F(RunArchiveTest, ABrokenOrForeignBestIsLoggedSkippedAndReplaced) {
    RunArchive::store(sampleRecording(10));
    {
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
    // A distance of 4 is below the 10 stored first, so it becomes the best only because the
    // unreadable file no longer counts as a record to beat.
    RunArchive::store(sampleRecording(4));
    ASSERT_TRUE(RunArchive::loadBest(2, 3, best));
    EXPECT_EQ(best.distance, 4);
}
