/*
 * Checks the player's key and the path a run takes from the game to the board. The identity tests
 * work on PlayerIdentity directly: its key file, its signature as RunSignature judges it, and its
 * base64. The upload tests start the headless game against a TestBoard, then compare what the game
 * printed, what is left in its outbox and what the board says of the run. Each test begins with a
 * temporary directory of its own, so a board's first run has id 1.
 */
#include "BoardFixture.h"
#include "game/PlayerIdentity.h"

#include <filesystem>
#include <sys/stat.h>

using namespace boardtest;
using namespace testsupport;

namespace {

// Full gas on map 6 until the driver goes down: a run that ends, so it becomes the best and is sent.
const char* const kCrashScript = "wait 0.3\npress Panel_Menu/Button_Gas\nwait 25\n";

// The mask drops the file type, so a regular file's 0100600 comes back as 0600. A failed stat
// gives -1, which equals no mode, so a missing file fails the comparison.
int fileMode(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
}

} // namespace

TEST(PlayerIdentityTest, AKeyIsMadeOnceKeptPrivateAndADamagedOneLeftAsItIs) {
    const std::string dir = makeTempDir("identity") + "/";
    PlayerIdentity first, second;
    std::string error;
    ASSERT_TRUE(first.loadOrCreate(dir, error)) << error;
    EXPECT_EQ(fileMode(dir + PlayerIdentity::kFileName), 0600);
    // A second object on the same directory has to read the key the first one wrote; a key of its
    // own would differ.
    ASSERT_TRUE(second.loadOrCreate(dir, error)) << error;
    EXPECT_EQ(first.publicKeyHex(), second.publicKeyHex());
    EXPECT_EQ(first.publicKeyHex().size(), 64u);
    // What it signs, the board accepts under its key.
    rapidjson::Document body;
    body.Parse(first.submissionBody("Ann", "RRRUN bytes").c_str());
    // The 64 bytes are room to spare: 16 base64 characters decode to the 11 bytes of the
    // recording, and the resize below cuts the buffer to that reported length.
    std::string recording(64, '\0');
    size_t length = 0;
    ASSERT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(recording.data()), recording.size(),
                                body["recording"].GetString(), body["recording"].GetStringLength(), nullptr,
                                &length, nullptr, sodium_base64_VARIANT_ORIGINAL),
              0);
    recording.resize(length);
    EXPECT_EQ(recording, "RRRUN bytes");
    EXPECT_TRUE(
        RunSignature::verify(body["key"].GetString(), "Ann", recording, body["signature"].GetString()));
    // The name is signed along with the recording, so the same signature must fail beside another
    // name.
    EXPECT_FALSE(
        RunSignature::verify(body["key"].GetString(), "Bob", recording, body["signature"].GetString()));

    // Readable by others: it is made private again, and still the same key.
    chmod((dir + PlayerIdentity::kFileName).c_str(), 0644);
    PlayerIdentity third;
    ASSERT_TRUE(third.loadOrCreate(dir, error)) << error;
    EXPECT_EQ(third.publicKeyHex(), first.publicKeyHex());
    EXPECT_EQ(fileMode(dir + PlayerIdentity::kFileName), 0600);

    // A file that does not hold a key makes loading fail instead of making a new one, which would
    // overwrite what is left of the old.
    const std::string damaged = "ridgerun player key 1\nnot hex\n";
    writeFile(dir + PlayerIdentity::kFileName, damaged);
    PlayerIdentity broken;
    EXPECT_FALSE(broken.loadOrCreate(dir, error));
    EXPECT_NE(error.find("not a player key file"), std::string::npos) << error;
    EXPECT_EQ(readFile(dir + PlayerIdentity::kFileName), damaged);
}

// The web build encodes the recording with the identity's own base64 (it has no libsodium): every length
// of tail, and every byte value, as libsodium's, which the board decodes.
TEST(PlayerIdentityTest, ItsBase64IsLibsodiumsForEveryTailAndByte) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    // Base64 works in groups of three bytes, so the lengths cover each remainder: 0 to 3 bytes
    // first, then 256, 257 and 258, which leave 1, 2 and 0 over.
    for (const std::string& bytes : {std::string(), std::string("R"), std::string("RR"), std::string("RRR"),
                                     std::string("RRRUN\r\n\x1a"), all, all + "x", all + "xy"}) {
        EXPECT_EQ(PlayerIdentity::base64(bytes), base64(bytes)) << bytes.size() << " bytes";
    }
}

TEST(GameUploadTest, AHeadlessRunUploadsItsBestWhichTheBoardProves) {
    const std::string dir = makeTempDir("game-upload");
    TestBoard board(dir + "/board", generousLimits(), 1);
    const std::string data = dir + "/data";
    std::filesystem::create_directories(data);
    RunResult run =
        runHeadless(data, kCrashScript,
                    {"--config-url", "", "--run", "6", "1", "--no-ghost", "--board-url", board.url()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("run sent to the board: {\"id\":1,\"state\":\"queued\"}"), std::string::npos)
        << run.output;
    EXPECT_TRUE(std::filesystem::is_empty(data + "/outbox"));
    Reply proven = board.settled(1);
    EXPECT_EQ(stringOf(proven.json, "state"), "proven") << stringOf(proven.json, "reason");

    // The game has exited, so this loads the key it left. Had it left none, a new one would be
    // made here and would not match the board's.
    PlayerIdentity identity;
    std::string error;
    ASSERT_TRUE(identity.loadOrCreate(data + "/", error)) << error;
    EXPECT_EQ(stringOf(proven.json, "key"), identity.publicKeyHex());
    EXPECT_EQ(stringOf(proven.json, "name"), "Player " + identity.publicKeyHex().substr(0, 6));
    EXPECT_EQ(fileMode(data + "/" + PlayerIdentity::kFileName), 0600);
    // The secret stays in its file: not in the settings, nor in what the game printed.
    const std::string secretFile = readFile(data + "/" + PlayerIdentity::kFileName);
    // The key is the file's second line: 64 hex digits straight after the first line break.
    const std::string secretHex = secretFile.substr(secretFile.find('\n') + 1, 64);
    EXPECT_EQ(readFile(data + "/settings.db").find(secretHex), std::string::npos);
    EXPECT_EQ(run.output.find(secretHex), std::string::npos);
}

TEST(GameUploadTest, ARunMadeOfflineWaitsInTheOutboxAndGoesOutNextTime) {
    const std::string dir = makeTempDir("game-offline");
    const std::string data = dir + "/data";
    std::filesystem::create_directories(data);
    // A port nobody listens on: the board that will be there is not started yet.
    int port = 0;
    {
        // The probe takes a port and gives it up when the block ends, so the game then finds no
        // board there.
        TestBoard probe(dir + "/probe", generousLimits(), 1);
        port = probe.port();
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    RunResult offline = runHeadless(
        data, kCrashScript, {"--config-url", "", "--run", "6", "1", "--no-ghost", "--board-url", url});
    ASSERT_EQ(offline.exitCode, 0) << offline.output;
    EXPECT_NE(offline.output.find("upload waits 5 s"), std::string::npos) << offline.output;
    ASSERT_FALSE(std::filesystem::is_empty(data + "/outbox"));

    TestBoard board(dir + "/board", generousLimits(), 1);
    // This script starts no run, so the one sent can only come from the outbox, and it goes to the
    // address given at this start.
    RunResult online = runHeadless(data, "wait 1\n", {"--config-url", "", "--board-url", board.url()});
    ASSERT_EQ(online.exitCode, 0) << online.output;
    EXPECT_NE(online.output.find("run sent to the board"), std::string::npos) << online.output;
    EXPECT_TRUE(std::filesystem::is_empty(data + "/outbox"));
    EXPECT_EQ(stringOf(board.settled(1).json, "state"), "proven");
}
