#include "BoardFixture.h"
#include "game/DailyChallenge.h"
#include "game/record/RunRecording.h"

#include <ctime>
#include <filesystem>

using namespace boardtest;
using namespace testsupport;

namespace {

// The map selection's daily button, then full gas until the driver goes down (the fuel would end it too).
const char* const kDailyScript =
    "wait 1\ntap Panel_Menu/Button_Daily\nwait 0.5\npress Panel_Menu/Button_Gas\n"
    "wait 240\n";

std::string today() {
    return DailyChallenge::utcDay(static_cast<int64_t>(std::time(nullptr)));
}

std::string boardPath(int map, int car, const std::string& day) {
    return "/boards/" + std::to_string(map) + "/" + std::to_string(car) + (day.empty() ? "" : "?day=" + day);
}

} // namespace

// The daily button starts today's setup whatever the player owns; the run is recorded, sent with its day
// and proven onto that day's board only, and the player's own records of that car are left as they were.
TEST(DailyBoardTest, TheDailyButtonsRunIsProvenOntoItsDaysBoardOnly) {
    ASSERT_GE(sodium_init(), 0);
    const std::string dir = makeTempDir("daily-board");
    TestBoard board(dir + "/board", generousLimits(), 1);
    const std::string data = dir + "/data";
    std::filesystem::create_directories(data);
    const std::string day = today();
    RunResult run =
        runHeadless(data, kDailyScript, {"--config-url", "", "--no-ghost", "--board-url", board.url()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_NE(run.output.find("daily challenge of " + day), std::string::npos) << run.output;
    ASSERT_NE(run.output.find("run sent to the board"), std::string::npos) << run.output;

    DailyChallenge challenge;
    ASSERT_TRUE(DailyChallenge::forDay(day, challenge));
    RunRecording recording;
    std::string error;
    ASSERT_TRUE(RunRecording::readFile(data + "/runs/run-000001.rrrun", recording, error)) << error;
    EXPECT_TRUE(challenge.isSetupOf(recording, error)) << error;
    EXPECT_NE(recording.endCode, 0);
    // Not the player's best of that map and car: its levels are not the player's.
    EXPECT_FALSE(std::filesystem::exists(data + "/runs/best-map" + std::to_string(challenge.mapId) + "-car" +
                                         std::to_string(challenge.carId) + ".rrrun"));

    Reply proven = board.settled(1);
    ASSERT_EQ(stringOf(proven.json, "state"), "proven") << stringOf(proven.json, "reason");
    EXPECT_EQ(stringOf(proven.json, "day"), day);
    EXPECT_EQ(intOf(proven.json, "distance"), recording.distance);
    Reply daily = board.get(boardPath(challenge.mapId, challenge.carId, day));
    ASSERT_EQ(daily.status, 200);
    EXPECT_EQ(stringOf(daily.json, "day"), day);
    ASSERT_EQ(daily.json["top"].Size(), 1u);
    EXPECT_EQ(daily.json["top"][0]["distance"].GetInt(), recording.distance);
    EXPECT_EQ(board.get(boardPath(challenge.mapId, challenge.carId, "")).json["top"].Size(), 0u);
}

// What the board refuses of a day: a run made in another setup (proven under the day, refused with what
// differs), a day that takes no runs now, and a day that is not a date.
TEST(DailyBoardTest, ARunOfAnotherSetupOrDayIsRefused) {
    ASSERT_GE(sodium_init(), 0);
    const std::string dir = makeTempDir("daily-refused");
    TestBoard board(dir, generousLimits(), 1);
    const std::string bytes = readFile(std::string(RIDGERUN_SOURCE_DIR) + "/tests/app/data/short-run.rrrun");
    Player player("Daily Driver");
    const std::string day = today();
    const std::string signature = player.sign(bytes, player.name);
    Reply queued = board.post(submissionBody(bytes, player.keyHex(), player.name, signature, day));
    ASSERT_EQ(queued.status, 202);
    Reply run = board.settled(intOf(queued.json, "id"));
    EXPECT_EQ(stringOf(run.json, "state"), "refused");
    EXPECT_NE(stringOf(run.json, "reason").find("not the daily challenge of " + day), std::string::npos)
        << stringOf(run.json, "reason");

    const std::string other = bytes + "x";
    const std::string otherSignature = player.sign(other, player.name);
    for (const auto& [when, status] : std::vector<std::pair<std::string, int>>{
             {"2020-01-01", 410}, {"2999-01-01", 410}, {"2027-1-4", 400}}) {
        EXPECT_EQ(
            board.post(submissionBody(other, player.keyHex(), player.name, otherSignature, when)).status,
            status)
            << when;
    }
    EXPECT_EQ(board.get("/boards/1/1?day=tomorrow").status, 400);
}
