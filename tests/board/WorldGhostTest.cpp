#include "BoardFixture.h"
#include "game/record/RunRecording.h"

#include <filesystem>

using namespace boardtest;
using namespace testsupport;

namespace {

// Full gas on map 6 until the driver goes down (some 16 s): a run that ends and becomes the best.
const char* const kCrashScript = "wait 0.3\npress Panel_Menu/Button_Gas\nwait 25\n";
const std::vector<std::string> kMap6 = {"--config-url", "", "--run", "6", "1"};

std::vector<std::string> withBoard(const std::string& url, std::vector<std::string> args = kMap6) {
    args.insert(args.end(), {"--board-url", url});
    return args;
}

std::string firstRun(const std::string& data) {
    return readFile(data + "/runs/run-000001.rrrun");
}

// A board that is not ours: it names run 7 as the world record of map 6 with car 1 and hands out
// `recording` for it, whatever that is.
class FakeBoard {
public:
    explicit FakeBoard(const std::string& recording) {
        m_server.Get("/boards/6/1", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(
                R"({"map":6,"car":1,"top":[{"rank":1,"name":"Cheat\u0007<b>","key":"00","distance":9999,)"
                R"("coins":1,"run":7}],"player":null})",
                "application/json");
        });
        const std::string body = R"({"id":7,"state":"proven","reason":"","name":"Cheat","key":"00","map":6,)"
                                 R"("car":1,"distance":9999,"coins":1,"recording":")" +
                                 base64(recording) + "\"}";
        m_server.Get("/runs/7", [body](const httplib::Request&, httplib::Response& r) {
            r.set_content(body, "application/json");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~FakeBoard() {
        m_server.stop();
        m_thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace

// The whole way with the real parts: a player's run is uploaded, proven by the board, and its rank shown
// on the result card; the name typed in the dialog is claimed and refused to a second player; the second
// player downloads the record's run, proves it here and races it as the ghost in the next session.
TEST(WorldGhostTest, TheRankIsShownTheNameClaimedAndTheRecordRacesAsAProvenGhost) {
    const std::string dir = makeTempDir("world-ghost");
    TestBoard board(dir + "/board", generousLimits(), 1);
    const std::string ann = dir + "/ann", bob = dir + "/bob";
    std::filesystem::create_directories(ann);
    std::filesystem::create_directories(bob);

    RunResult first =
        runHeadless(ann, std::string(kCrashScript) + "type Ann\nkey return\n", withBoard(board.url()));
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("world rank 1 on map 6 with car 1"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("the board's name is now \"Ann\""), std::string::npos) << first.output;
    Reply top = board.get("/boards/6/1");
    ASSERT_TRUE(top.json.IsObject() && top.json["top"].IsArray() && top.json["top"].Size() == 1u);
    EXPECT_EQ(std::string(top.json["top"][0]["name"].GetString()), "Ann");

    // Bob's first session: his name is refused with the reason, and the record's run is proven here.
    RunResult second =
        runHeadless(bob, std::string(kCrashScript) + "type Ann\nkey return\nhost-set ghost_source world\n",
                    withBoard(board.url()));
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(
        second.output.find("the name \"Ann\" was not taken: the name \"Ann\" belongs to another player"),
        std::string::npos)
        << second.output;
    EXPECT_NE(second.output.find("the world record's run 1 of map 6 with car 1 proved here"),
              std::string::npos)
        << second.output;
    EXPECT_EQ(readFile(bob + "/ghosts/world_map6_car1.rrrun"), firstRun(ann));

    // The next session races it from its first run, without proving it again.
    RunResult third = runHeadless(bob, "wait 2\n", withBoard(board.url()));
    ASSERT_EQ(third.exitCode, 0) << third.output;
    EXPECT_NE(third.output.find("racing the world ghost"), std::string::npos) << third.output;
    EXPECT_EQ(third.output.find("proved here"), std::string::npos) << third.output;
}

// A board that hands out an edited run as its record, under a name with a control character: the run does
// not prove here, is not drawn, and the log says why; the player's own best races instead.
TEST(WorldGhostTest, AForgedRecordIsNotDrawnAndTheLogSaysWhy) {
    const std::string dir = makeTempDir("forged-ghost");
    const std::string honest = dir + "/honest", player = dir + "/player";
    std::filesystem::create_directories(honest);
    std::filesystem::create_directories(player);
    ASSERT_EQ(runHeadless(honest, kCrashScript, kMap6).exitCode, 0);
    const std::string bytes = firstRun(honest);
    RunRecording forged;
    std::string error;
    ASSERT_TRUE(RunRecording::decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                     forged, error))
        << error;
    forged.distance += 500;
    const std::vector<unsigned char> forgedBytes = forged.encode();
    FakeBoard fake(std::string(forgedBytes.begin(), forgedBytes.end()));

    RunResult run = runHeadless(player, std::string(kCrashScript) + "host-set ghost_source world\n",
                                withBoard(fake.url()));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("the world record's run (" + player), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("is not drawn as a ghost: it does not prove here"), std::string::npos)
        << run.output;
    EXPECT_FALSE(std::filesystem::exists(player + "/ghosts/world_map6_car1.rrrun"));
    // Nor is its record holder's name, which no board would take.
    EXPECT_NE(run.output.find("the board's record holder of map 6 with car 1 has no valid name; not shown"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(std::filesystem::exists(player + "/ghosts/download_run7.rrrun"));

    RunResult next = runHeadless(player, "wait 2\n", withBoard(fake.url()));
    ASSERT_EQ(next.exitCode, 0) << next.output;
    EXPECT_NE(next.output.find("no proven world ghost for map 6 with car 1: the own best races"),
              std::string::npos)
        << next.output;
}

namespace {

// The build's content with `files` added under res/ (links to the rest, so nothing large is copied).
std::string contentWith(const std::string& dir,
                        const std::vector<std::pair<std::string, std::string>>& files) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(dir) / "content";
    fs::create_directories(root / "res");
    for (const auto& entry : fs::directory_iterator(RIDGERUN_CONTENT_DIR)) {
        if (entry.path().filename() != "res") {
            fs::create_directory_symlink(entry.path(), root / entry.path().filename());
        }
    }
    for (const auto& entry : fs::directory_iterator(fs::path(RIDGERUN_CONTENT_DIR) / "res")) {
        fs::create_symlink(entry.path(), root / "res" / entry.path().filename());
    }
    for (const auto& [name, bytes] : files) {
        fs::create_directories((root / "res" / name).parent_path());
        writeFile((root / "res" / name).string(), bytes);
    }
    return root.string();
}

std::string withDistance(const std::string& bytes, int extra) {
    RunRecording rec;
    std::string error;
    EXPECT_TRUE(
        RunRecording::decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), rec, error))
        << error;
    rec.distance += extra;
    const std::vector<unsigned char> edited = rec.encode();
    return std::string(edited.begin(), edited.end());
}

} // namespace

// The pro runs of the content: one that proves races once chosen; an edited one is left out, saying why.
TEST(WorldGhostTest, AProRunRacesOnlyWhereItsFileProves) {
    const std::string dir = makeTempDir("pro-ghost");
    const std::string maker = dir + "/maker", player = dir + "/player";
    std::filesystem::create_directories(maker);
    std::filesystem::create_directories(player);
    ASSERT_EQ(runHeadless(maker, kCrashScript, kMap6).exitCode, 0);
    const std::string honest = firstRun(maker);
    const std::string content = contentWith(dir, {{"ghosts/pro_map6_car1.rrrun", honest},
                                                  {"ghosts/pro_map6_car2.rrrun", withDistance(honest, 300)},
                                                  {"ghosts/pro_map6_car3.rrrun", honest}});
    const auto args = [&](const char* car) {
        return std::vector<std::string>{"--content", content, "--config-url", "", "--run", "6", car};
    };
    ASSERT_EQ(runHeadless(player, "host-set ghost_source pro\n", {"--content", content, "--config-url", ""})
                  .exitCode,
              0);

    // Not yet proven at the first run: the own best races, and the pro run is proven for the next.
    RunResult first = runHeadless(player, "wait 1\n", args("1"));
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("no proven pro ghost for map 6 with car 1"), std::string::npos)
        << first.output;
    RunResult second = runHeadless(player, "wait 1\n", args("1"));
    EXPECT_NE(second.output.find("racing the pro ghost"), std::string::npos) << second.output;

    RunResult edited = runHeadless(player, "wait 1\n", args("2"));
    EXPECT_NE(edited.output.find("the pro run (" + content +
                                 "/res/ghosts/pro_map6_car2.rrrun) is not drawn as a "
                                 "ghost: it does not prove here"),
              std::string::npos)
        << edited.output;
    RunResult after = runHeadless(player, "wait 1\n", args("2"));
    EXPECT_NE(after.output.find("no proven pro ghost for map 6 with car 2"), std::string::npos)
        << after.output;
    // A run that proves, filed under another car, is not that car's ghost.
    RunResult misfiled = runHeadless(player, "wait 1\n", args("3"));
    EXPECT_NE(
        misfiled.output.find("pro_map6_car3.rrrun) is not drawn as a ghost: it does not prove here: it is a "
                             "run of another map or car"),
        std::string::npos)
        << misfiled.output;
}
