/*
 * Drives whole boards over HTTP, from a signed submission through verification to what /runs,
 * /boards, /names and /health answer. A case usually starts a TestBoard in its own folder, posts
 * as Player objects that sign what they send, and calls settled to wait for a run's verdict, since
 * a post is answered before the run is verified. The submissions build on one recorded run, sent
 * whole, altered and encoded again, or with bytes added to make it a distinct recording. Two cases
 * run the board's binary itself, to see it refuse a setting and to kill it during a verify.
 */
#include "BoardFixture.h"
#include "game/record/RunRecording.h"

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace boardtest;
using namespace testsupport;

namespace {

// The cases lean on its content: it must prove under RIDGERUN_BINARY, hold at least three
// checkpoints, have an input after the first that lasts two ticks or more, and not be on map 1
// with car 1.
const std::string kRunFile = std::string(RIDGERUN_SOURCE_DIR) + "/tests/app/data/short-run.rrrun";

// Returns a fresh copy, so a case can append to it or resize it without touching another's.
std::string recordingBytes() {
    return readFile(kRunFile);
}

// Supplies the expected distance, coins, map and car, so the cases need not repeat the file's
// figures. It returns a value, which ASSERT does not allow; with EXPECT a failed decode is
// recorded and the case goes on.
RunRecording decoded() {
    const std::string bytes = recordingBytes();
    RunRecording rec;
    std::string error;
    EXPECT_TRUE(
        RunRecording::decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), rec, error))
        << error;
    return rec;
}

// Forgeries pass through the real encoder, so they are well-formed recordings and have to be
// refused for what they claim.
std::string encoded(const RunRecording& rec) {
    const std::vector<unsigned char> bytes = rec.encode();
    return std::string(bytes.begin(), bytes.end());
}

// Every case runs on both stores: they must give the same answers.
class BoardTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        m_dir = makeTempDir("board");
        // sodium_init gives 0 the first time, 1 when the library is already set up and -1 on
        // failure. Later cases in the same process get 1, so the check is for 0 or more.
        ASSERT_EQ(sodium_init() >= 0, true);
        if (GetParam() == StoreKind::Postgres) {
            if (!TestPostgres::installed()) {
                GTEST_SKIP() << TestPostgres::kNotInstalled;
            }
            std::string reason;
            // The server is shared between cases; what keeps them apart is the new database that
            // storeFor makes.
            m_postgres = TestPostgres::shared(reason);
            ASSERT_TRUE(m_postgres) << reason;
        }
    }
    // A store of its own for a board in `dir`: empty for the SQLite file in it, else a new database.
    std::string storeFor(const std::string& dir) {
        (void)dir;
        // Under PostgreSQL a second call makes a second database. A case that starts another board
        // on the same data must keep the first answer and pass it again.
        return m_postgres ? m_postgres->newDatabase() : std::string();
    }
    std::string m_dir;
    // Null on SQLite, which is what storeFor goes by. The fixture does not own the server and
    // never deletes it.
    TestPostgres* m_postgres = nullptr;
};

} // namespace

TEST_P(BoardTest, AProvenRunEntersTheBoardWithItsResimulatedDistanceAndItsGhost) {
    TestBoard board(m_dir, generousLimits(), 2, {RIDGERUN_BINARY}, storeFor(m_dir));
    const RunRecording rec = decoded();
    Player player("Ridge_Runner 1");
    Reply queued = board.submit(player, recordingBytes());
    // 202 says no more than that the run is queued; the verdict has to be waited for with settled.
    ASSERT_EQ(queued.status, 202);
    EXPECT_EQ(stringOf(queued.json, "state"), "queued");
    const int64_t id = intOf(queued.json, "id");
    Reply run = board.settled(id);
    ASSERT_EQ(stringOf(run.json, "state"), "proven") << stringOf(run.json, "reason");
    EXPECT_EQ(intOf(run.json, "distance"), rec.distance);
    EXPECT_EQ(intOf(run.json, "coins"), rec.coins);
    // A proven run gives its recording back byte for byte, in base64; a refused one gives an empty
    // string, as the forgery case checks.
    EXPECT_EQ(stringOf(run.json, "recording"), base64(recordingBytes()));

    // The key in the query is what fills the answer's "player" with that key's rank and run, next
    // to the public top list.
    Reply top = board.get("/boards/" + std::to_string(rec.mapId) + "/" + std::to_string(rec.carId) +
                          "?top=5&key=" + player.keyHex());
    ASSERT_EQ(top.status, 200);
    ASSERT_EQ(top.json["top"].Size(), 1u);
    EXPECT_EQ(std::string(top.json["top"][0]["name"].GetString()), "Ridge_Runner 1");
    EXPECT_EQ(top.json["top"][0]["distance"].GetInt(), rec.distance);
    EXPECT_EQ(top.json["player"]["rank"].GetInt(), 1);
    EXPECT_EQ(top.json["player"]["run"].GetInt64(), id);

    Reply health = board.get("/health");
    EXPECT_EQ(stringOf(health.json, "status"), "ok");
    EXPECT_EQ(intOf(health.json, "proven"), 1);
    // Another map's board is empty; a player with no run there has no rank.
    Reply other = board.get("/boards/1/1?key=" + player.keyHex());
    EXPECT_EQ(other.json["top"].Size(), 0u);
    // The member must be there and be null: rapidjson's operator[] asserts on a member that is
    // missing.
    EXPECT_TRUE(other.json["player"].IsNull());
}

TEST_P(BoardTest, EveryForgeryIsRefusedWithItsReason) {
    TestBoard board(m_dir, generousLimits(), 2, {RIDGERUN_BINARY}, storeFor(m_dir));
    RunRecording longer = decoded();
    // The inputs stay as they were, so the re-simulation still arrives at the true distance, 100
    // short of the claim.
    longer.distance += 100;
    RunRecording edited = decoded();
    // An event a tick later, the run as long as it was.
    size_t moved = 1;
    // Looks for an input of two ticks or more, so that taking one tick leaves it at least one.
    // Lengths 5, 1, 4 stop at index 2 and become 5, 2, 3: the total is still 10, but the last
    // event starts a tick later.
    while (moved < edited.inputs.size() && edited.inputs[moved].length < 2) {
        ++moved;
    }
    ASSERT_LT(moved, edited.inputs.size());
    edited.inputs[moved - 1].length += 1;
    edited.inputs[moved].length -= 1;
    RunRecording otherContent = decoded();
    // Flipping one bit is sure to give another digest, whatever the file holds.
    otherContent.terrainDigest ^= 1;
    RunRecording webRun = decoded();
    webRun.buildKind = "web";
    // The altered checkpoint keeps the run from proving; the build kind set above selects the
    // reason given for web runs.
    webRun.checkpoints[2].digest ^= 1;
    // The name is also the player's, so it has to pass the board's name rule: "edited distance" is
    // 15 characters of the 16 allowed. The reason is matched as a part of the answer's text, which
    // may go on after it.
    struct Case {
        const char* name;
        std::string recording;
        std::string reason;
    } cases[] = {
        {"edited distance", encoded(longer), "the re-simulation differs from the recording"},
        {"edited inputs", encoded(edited),
         "the re-simulation differs from the recording: replay diverged at step"},
        {"other content", encoded(otherContent), "made with other content than this board's"},
        {"web run", encoded(webRun), "a web build's run that does not prove under the native core"},
        {"not a recording", std::string("RRRUN\r\n\x1a", 8) + "garbage",
         "not a recording this board can read"},
    };
    std::vector<int64_t> ids;
    for (const Case& c : cases) {
        Reply queued = board.submit(Player(c.name), c.recording);
        // Even the garbage is accepted here, as it opens with a recording's first eight bytes; its
        // content is judged only after it is queued.
        ASSERT_EQ(queued.status, 202) << c.name;
        ids.push_back(intOf(queued.json, "id"));
    }
    // Waiting starts once the whole set is submitted, so the forgeries are in the board together.
    for (size_t i = 0; i < ids.size(); ++i) {
        Reply run = board.settled(ids[i]);
        EXPECT_EQ(stringOf(run.json, "state"), "refused") << cases[i].name;
        EXPECT_NE(stringOf(run.json, "reason").find(cases[i].reason), std::string::npos)
            << cases[i].name << ": " << stringOf(run.json, "reason");
        EXPECT_EQ(stringOf(run.json, "recording"), "") << cases[i].name;
        // The board's own folders are not named to the sender.
        EXPECT_EQ(stringOf(run.json, "reason").find(m_dir), std::string::npos)
            << stringOf(run.json, "reason");
    }

    // Refused before the queue: another key's signature, a signature over another name, and a second
    // submission of a recording (by its player or by anyone else).
    const std::string bytes = recordingBytes();
    Player owner("Owner"), thief("Thief");
    // The key and name are the thief's own and the signature covers these very bytes and that
    // name; only the signing key is wrong.
    Reply stolen =
        board.post(submissionBody(bytes, thief.keyHex(), thief.name, owner.sign(bytes, thief.name)));
    EXPECT_EQ(stolen.status, 403);
    EXPECT_NE(stringOf(stolen.json, "error").find("signature is not the key's"), std::string::npos);
    // Here the key is right, but the signature was made over "Owner" and the body says "Renamed".
    Reply renamed =
        board.post(submissionBody(bytes, owner.keyHex(), "Renamed", owner.sign(bytes, owner.name)));
    EXPECT_EQ(renamed.status, 403);
    Reply first = board.submit(owner, bytes);
    // The two refused posts carried these same bytes. Had either been recorded, this would be a
    // 409.
    ASSERT_EQ(first.status, 202);
    for (const Player* sender : {&owner, &thief}) {
        Reply again = board.submit(*sender, bytes);
        EXPECT_EQ(again.status, 409) << sender->name;
        EXPECT_EQ(stringOf(again.json, "error"), "this recording was submitted before");
        // The conflict names the first submission's run, so a sender who lost the first answer can
        // still find it.
        EXPECT_EQ(intOf(again.json, "id"), intOf(first.json, "id"));
    }
    EXPECT_EQ(stringOf(board.settled(intOf(first.json, "id")).json, "state"), "proven");
    const RunRecording rec = decoded();
    Reply top = board.get("/boards/" + std::to_string(rec.mapId) + "/" + std::to_string(rec.carId));
    // One entry after five forgeries and four refused posts: none of them reached this board.
    ASSERT_EQ(top.json["top"].Size(), 1u);
    EXPECT_EQ(std::string(top.json["top"][0]["name"].GetString()), "Owner");
}

TEST_P(BoardTest, NamesSizesAndMalformedBodiesAreRefusedAtOnce) {
    TestBoard board(m_dir, generousLimits(), 1, {RIDGERUN_BINARY}, storeFor(m_dir));
    const std::string bytes = recordingBytes();
    // The last name is exactly 16 characters, the longest allowed, and the second is one over. The
    // others break the rule by being empty, by a character, or by a space at an end.
    for (const char* name : {"", "seventeen chars!!", "semi;colon", " leading", "trailing ", "tab\there",
                             "quote\"d", "sixteen_chars_ok"}) {
        Player player(name);
        Reply reply = board.submit(player, bytes + std::string(name)); // a distinct recording per name
        const bool valid = std::string(name) == "sixteen_chars_ok";
        EXPECT_EQ(reply.status, valid ? 202 : 400) << '"' << name << '"';
    }
    Player claimed("Taken"), other("taken");
    // The empty name above was tried with these same unaltered bytes, so a 202 here also shows
    // that a refused name does not use up the recording.
    EXPECT_EQ(board.submit(claimed, bytes).status, 202);
    // The added byte makes this a new recording, so the conflict can come only from the name,
    // which matches "Taken" without regard to case.
    Reply clash = board.submit(other, bytes + "x");
    EXPECT_EQ(clash.status, 409);
    EXPECT_NE(stringOf(clash.json, "error").find("belongs to another player"), std::string::npos);
    // The name's owner may submit under it again, and change it.
    Player renamed = claimed;
    // The copy keeps the key, so to the board this is the same player under another name.
    renamed.name = "New Name";
    EXPECT_EQ(board.submit(claimed, bytes + "y").status, 202);
    EXPECT_EQ(board.submit(renamed, bytes + "z").status, 202);

    std::string large = bytes;
    // 1,048,577 bytes, one more than 1 MiB.
    large.resize((1u << 20) + 1, '\0');
    Reply tooLarge = board.submit(Player("Big"), large);
    EXPECT_EQ(tooLarge.status, 413);
    std::string huge = bytes;
    huge.resize(3u << 20, '\0');
    EXPECT_EQ(board.submit(Player("Huge"), huge).status, 413);
    // In order: JSON that is cut off, JSON that is no object, an object without the other fields,
    // and a complete submission whose recording is no run.
    for (const std::string& body :
         {std::string("{"), std::string("[]"), std::string("{\"recording\":\"!!\"}"),
          submissionBody("not a run", Player("A").keyHex(), "A", "00"),
          // Nested a million deep: parsed without using up the server thread's stack.
          std::string(1000000, '[')}) {
        EXPECT_EQ(board.post(body).status, 400) << body.substr(0, 80);
    }
    // 0 and 101 lie just outside the range that top accepts, 1 to 100.
    EXPECT_EQ(board.get("/boards/1/1?top=0").status, 400);
    EXPECT_EQ(board.get("/boards/1/1?top=101").status, 400);
    EXPECT_EQ(board.get("/boards/1/1?key=nothex").status, 400);
    EXPECT_EQ(board.get("/runs/999").status, 404);
}

TEST_P(BoardTest, ANameIsClaimedByItsKeyAndRefusedToAnotherWithTheReason) {
    TestBoard board(m_dir, generousLimits(), 1);
    Player ann("Player aaaaaa"), bob("Bob");
    const std::string bytes = recordingBytes();
    const int64_t run = intOf(board.submit(ann, bytes).json, "id");
    // The run has to be on the board before the name changes, or there would be no entry to see
    // renamed.
    ASSERT_EQ(stringOf(board.settled(run).json, "state"), "proven");

    // Three characters but four bytes in UTF-8, with a letter outside ASCII.
    Reply claimed = board.claim(ann, "Zoë");
    EXPECT_EQ(claimed.status, 200);
    EXPECT_EQ(stringOf(claimed.json, "name"), "Zoë");
    // The board shows the key's run under its new name.
    const RunRecording rec = decoded();
    const std::string boardPath = "/boards/" + std::to_string(rec.mapId) + "/" + std::to_string(rec.carId);
    Reply shown = board.get(boardPath);
    // Checked before indexing, since rapidjson asserts when an empty array is indexed.
    ASSERT_TRUE(shown.json.IsObject() && shown.json["top"].IsArray() && !shown.json["top"].Empty());
    EXPECT_EQ(std::string(shown.json["top"][0]["name"].GetString()), "Zoë");

    Reply taken = board.claim(bob, "Zoë");
    EXPECT_EQ(taken.status, 409);
    EXPECT_EQ(stringOf(taken.json, "error"), "the name \"Zoë\" belongs to another player");
    // ASCII letters compare without case.
    EXPECT_EQ(board.claim(ann, "Ann").status, 200);
    EXPECT_EQ(board.claim(bob, "ANN").status, 409);
    // The name Ann let go is free for another.
    EXPECT_EQ(board.claim(bob, "Zoë").status, 200);

    // The reasons are parts of the answer's text. "seventeen_chars_x" is one character too long.
    // "Robert'); DROP" has 14, so it fails on its characters. The byte c3 opens a two-byte UTF-8
    // sequence that never ends, while the racing car is valid UTF-8 but no letter.
    const struct {
        const char* name;
        int status;
        const char* reason;
    } refused[] = {
        {"", 400, "at least one character"},        {"seventeen_chars_x", 400, "at most 16"},
        {"Robert'); DROP", 400, "letters, digits"}, {"bad\xc3", 400, "not UTF-8"},
        {"race 🏎", 400, "letters, digits"},
    };
    for (const auto& c : refused) {
        Reply reply = board.claim(bob, c.name);
        EXPECT_EQ(reply.status, c.status) << c.name;
        EXPECT_NE(stringOf(reply.json, "error").find(c.reason), std::string::npos)
            << stringOf(reply.json, "error");
    }
    // A claim signed by another key, one from an hour ago, and a body without its time.
    Player mallory("Mallory");
    // Built by hand because a claim made through a Player carries that player's own signature;
    // this body pairs Ann's key with Mallory's.
    std::string body =
        "{\"key\":\"" + ann.keyHex() + "\",\"name\":\"Eve\",\"time\":" + std::to_string(std::time(nullptr)) +
        ",\"signature\":\"" + RunSignature::signNameHex(mallory.secretKey, "Eve", std::time(nullptr)) + "\"}";
    EXPECT_EQ(board.postTo("/names", body).status, 403);
    // Signed by Ann herself, so the hour-old time is what refuses it: 400 with a word about the
    // clock, where the wrong key got 403.
    Reply stale = board.claim(ann, "Eve", static_cast<int64_t>(std::time(nullptr)) - 3600);
    EXPECT_EQ(stale.status, 400);
    EXPECT_NE(stringOf(stale.json, "error").find("clock"), std::string::npos);
    EXPECT_EQ(board.postTo("/names", "{\"key\":\"" + ann.keyHex() + "\",\"name\":\"Eve\"}").status, 400);
    // Nothing of the refused claims took a name: Ann is still Ann.
    EXPECT_EQ(std::string(board.get(boardPath).json["top"][0]["name"].GetString()), "Ann");
}

TEST_P(BoardTest, SubmissionsPastTheRatesAreAnsweredWith429AndRetryAfter) {
    // Starting from generous limits and tightening one makes sure that a 429 comes from the limit
    // under test.
    BoardServer::Options perKey = generousLimits();
    perKey.submissionsPerMinutePerKey = 2;
    {
        TestBoard board(m_dir + "/key", perKey, 1, {RIDGERUN_BINARY}, storeFor(m_dir + "/key"));
        Player player("Fast");
        const std::string bytes = recordingBytes();
        // The digit makes each recording distinct; a repeat would be answered with 409 as a
        // duplicate.
        EXPECT_EQ(board.submit(player, bytes + "1").status, 202);
        EXPECT_EQ(board.submit(player, bytes + "2").status, 202);
        Reply limited = board.submit(player, bytes + "3");
        EXPECT_EQ(limited.status, 429);
        // 60 seconds divided by 2 submissions a minute.
        EXPECT_EQ(limited.retryAfter, "30");
        // Another player is not held back by this one, and a forger's submissions do not count against it.
        EXPECT_EQ(board.submit(Player("Other"), bytes + "4").status, 202);
    }
    BoardServer::Options perAddress = generousLimits();
    perAddress.submissionsPerMinutePerAddress = 3;
    TestBoard board(m_dir + "/address", perAddress, 1, {RIDGERUN_BINARY}, storeFor(m_dir + "/address"));
    const std::string bytes = recordingBytes();
    // Three different players, so what adds up is their common address and not a key.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(board.submit(Player("P" + std::to_string(i)), bytes + std::to_string(i)).status, 202);
    }
    Reply limited = board.submit(Player("P4"), bytes + "4");
    EXPECT_EQ(limited.status, 429);
    // 60 / 3 = 20 seconds.
    EXPECT_EQ(limited.retryAfter, "20");
}

TEST_P(BoardTest, ReadsPastTheRatesAreAnsweredWith429AndRetryAfter) {
    BoardServer::Options options = generousLimits();
    options.readsPerMinutePerAddress = 4;
    {
        TestBoard board(m_dir + "/address", options, 1);
        // Boards and runs draw on one allowance of four. The runs do not exist on this new board,
        // yet asking for them counts, so the check is only that the answer is not 429.
        for (const char* path : {"/boards/1/1", "/runs/1", "/boards/2/3?top=1", "/runs/2"}) {
            EXPECT_NE(board.get(path).status, 429) << path;
        }
        for (const char* path : {"/boards/1/1", "/runs/1"}) {
            Reply limited = board.get(path);
            EXPECT_EQ(limited.status, 429) << path;
            // 60 / 4 = 15 seconds, and the same for the second refusal: a refused read does not
            // lengthen the wait.
            EXPECT_EQ(limited.retryAfter, "15") << path;
            EXPECT_NE(stringOf(limited.json, "error").find("too many reads"), std::string::npos);
        }
        // Health is for the deployment's checks and is not counted.
        EXPECT_EQ(board.get("/health").status, 200);
    }
    // Back to generous limits first, or the address limit of 4 would still apply to the reads
    // below.
    options = generousLimits();
    options.readsPerMinutePerKey = 2;
    TestBoard board(m_dir + "/key", options, 1);
    // Reads are not signed, so the count goes by the key asked about, whoever asks.
    const std::string asked = "/boards/1/1?key=" + Player("Asked").keyHex();
    EXPECT_EQ(board.get(asked).status, 200);
    EXPECT_EQ(board.get(asked).status, 200);
    Reply limited = board.get(asked);
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.retryAfter, "30");
    // Another player's rank, and the board without a key, are still answered.
    EXPECT_EQ(board.get("/boards/1/1?key=" + Player("Other").keyHex()).status, 200);
    EXPECT_EQ(board.get("/boards/1/1").status, 200);
}

// The web page's origin, and only it, may read the board's answers from its scripts: the preflight of its
// JSON POST, and every answer (errors too) name it; another origin, or a board without the setting, gets
// no CORS header at all.
// The HTTP face alone: on the SQLite store.
TEST(BoardCorsTest, OnlyTheConfiguredPageOriginGetsCorsHeaders) {
    const std::string dir = makeTempDir("board-cors");
    // Nothing needs to listen here: the origin is only text that the client sends in a header.
    const std::string page = "http://127.0.0.1:8123";
    struct Case {
        const char* name;
        std::string allowed;
        std::string origin;
        const char* method;
        const char* path;
        std::string expected; // Access-Control-Allow-Origin, "" for none
    };
    // An origin is scheme, host and port together, so port 8124 on the same host counts as another
    // one.
    const Case cases[] = {
        {"a read from the page", page, page, "GET", "/boards/1/1", page},
        {"a refused submission from the page", page, page, "POST", "/runs", page},
        {"the preflight of a submission", page, page, "OPTIONS", "/runs", page},
        {"a read from another port", page, "http://127.0.0.1:8124", "GET", "/boards/1/1", ""},
        {"a preflight from another site", page, "http://example.org", "OPTIONS", "/runs", ""},
        {"a read without an origin", page, "", "GET", "/health", ""},
        {"a board without the setting", "", page, "GET", "/boards/1/1", ""},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardServer::Options options = generousLimits();
        options.allowedOrigin = c.allowed;
        TestBoard board(dir + "/" + std::to_string(i++), options, 1);
        httplib::Client client("127.0.0.1", board.port());
        httplib::Headers headers;
        // An empty origin in the table means that the header is not sent at all, as opposed to
        // sent empty.
        if (!c.origin.empty()) {
            headers.emplace("Origin", c.origin);
        }
        const std::string method = c.method;
        httplib::Result result = method == "GET"    ? client.Get(c.path, headers)
                                 : method == "POST" ? client.Post(c.path, headers, "{}", "application/json")
                                                    : client.Options(c.path, headers);
        ASSERT_TRUE(result);
        // httplib returns an empty string for a header that is absent, so an expected "" checks
        // that there is none.
        EXPECT_EQ(result->get_header_value("Access-Control-Allow-Origin"), c.expected);
        if (method == "POST") {
            EXPECT_EQ(result->status, 400); // the body is still checked as ever
        }
        // A browser sends this preflight because a JSON body is not a simple cross-origin request;
        // without Content-Type among the allowed headers it would not go on to the POST.
        if (method == "OPTIONS" && !c.expected.empty()) {
            EXPECT_EQ(result->status, 204);
            EXPECT_EQ(result->get_header_value("Access-Control-Allow-Methods"), "GET, POST");
            EXPECT_EQ(result->get_header_value("Access-Control-Allow-Headers"), "Content-Type");
        }
    }
}

// --allow-origin takes one origin as browsers send it; anything else stops the board before it listens.
TEST(BoardCorsTest, AnAllowedOriginThatIsNoOriginIsRefusedAtStart) {
    const std::string dir = makeTempDir("board-cors");
    // In order: no scheme, a trailing slash, a path, a wildcard, two origins in one value, and a
    // scheme that is not HTTP.
    for (const char* origin : {"127.0.0.1:8123", "http://127.0.0.1:8123/", "http://127.0.0.1:8123/page", "*",
                               "http://a.example, http://b.example", "ftp://a.example"}) {
        SCOPED_TRACE(origin);
        // The single quotes keep the shell from expanding the * or splitting the value at its
        // space. A board that accepted the value would keep running, and std::system would not
        // return.
        const std::string command = std::string(RIDGERUN_BOARD_BINARY) + " --data '" + dir +
                                    "' --listen 127.0.0.1:0 --allow-origin '" + origin + "' 2>/dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        // std::system returns a wait status, hence the macros. The shell reports 127 for a program
        // it cannot find, so 2 also shows that the board did start.
        EXPECT_EQ(WEXITSTATUS(status), 2);
    }
}

// A worker killed with SIGKILL in the middle of a verify: the run stays in the store and is proven by the
// next attempt, and enters the board once.
TEST_P(BoardTest, AWorkerKilledMidVerificationLosesNothing) {
    const std::string verifier = m_dir + "/dies-once";
    // The first call leaves the marker and kills its own shell; the next finds the marker and
    // becomes the game with the same arguments. The marker must come before the kill, or every
    // attempt would die.
    writeFile(verifier, "#!/bin/sh\nif [ ! -e '" + m_dir + "/died' ]; then touch '" + m_dir +
                            "/died'; kill -9 $$; fi\nexec '" RIDGERUN_BINARY "' \"$@\"\n");
    chmod(verifier.c_str(), 0755);
    TestBoard board(m_dir, generousLimits(), 1, {verifier}, storeFor(m_dir));
    Player player("Survivor");
    Reply queued = board.submit(player, recordingBytes());
    ASSERT_EQ(queued.status, 202);
    Reply run = board.settled(intOf(queued.json, "id"));
    // Without this check, a run proven at the first attempt would pass as well.
    EXPECT_TRUE(std::filesystem::exists(m_dir + "/died"));
    EXPECT_EQ(stringOf(run.json, "state"), "proven") << stringOf(run.json, "reason");
    const RunRecording rec = decoded();
    Reply top = board.get("/boards/" + std::to_string(rec.mapId) + "/" + std::to_string(rec.carId));
    EXPECT_EQ(top.json["top"].Size(), 1u);
    EXPECT_EQ(intOf(board.get("/health").json, "proven"), 1);
}

// The board itself killed while a verify runs: the next board finds the run left verifying, queues it
// again and proves it.
TEST_P(BoardTest, ABoardKilledMidVerificationProvesTheRunWhenItStartsAgain) {
    const std::string hangs = m_dir + "/hangs";
    // The process id is written to a temporary name and then moved, so whoever sees "started" can
    // read the whole number. With exec, sleep keeps that id, and it can be killed by it later.
    writeFile(hangs, "#!/bin/sh\necho $$ > '" + m_dir + "/started.tmp'\nmv '" + m_dir + "/started.tmp' '" +
                         m_dir + "/started'\nexec sleep 600\n");
    chmod(hangs.c_str(), 0755);
    const std::string data = m_dir + "/data";
    std::filesystem::create_directories(data);
    // Over PostgreSQL the next board does not take the dead one's claims at once: they end with their
    // lease, kept short here.
    const std::string store = storeFor(data);
    // Port 0 lets the system choose a free port, which the board's first line then tells.
    std::vector<std::string> args = {RIDGERUN_BOARD_BINARY, "--listen", "127.0.0.1:0", "--workers", "1",
                                     "--verifier",          hangs};
    if (store.empty()) {
        args.insert(args.end(), {"--data", data});
    } else {
        args.insert(args.end(), {"--db", store, "--lease-seconds", "3"});
    }
    // The pointers lead into the strings of args, so args must not change from here to execv,
    // which also needs the closing null.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // The board runs as a process of its own because SIGKILL has to end it and leave the test
    // alive.
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit leaves without running the exit handlers or flushing
        // the buffers copied from the test process.
        _exit(127);
    }
    // While the parent held this end open, a board that died before its first newline would leave
    // the read below waiting forever.
    close(pipeFds[1]);
    std::string banner;
    char c;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') {
        banner += c;
    }
    const size_t at = banner.find("127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << banner;
    const int port = std::atoi(banner.c_str() + at + 10);
    httplib::Client client("127.0.0.1", port);
    Player player("Patient");
    const std::string bytes = recordingBytes();
    auto posted = client.Post(
        "/runs", submissionBody(bytes, player.keyHex(), player.name, player.sign(bytes, player.name)),
        "application/json");
    ASSERT_TRUE(posted);
    ASSERT_EQ(posted->status, 202);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // The marker shows that the verifier is running. A kill before that could catch the run still
    // queued, which is another case.
    while (!std::filesystem::exists(m_dir + "/started") && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(std::filesystem::exists(m_dir + "/started"));
    kill(pid, SIGKILL);
    // Reaps the child, so the old board is certainly gone before the next one opens its store.
    waitpid(pid, nullptr, 0);
    // Kept open until the board is dead: with no reader left, a further write to its standard
    // output would raise SIGPIPE.
    close(pipeFds[0]);
    // The orphaned verify (the shell became `sleep`, keeping its id) holds nothing of the store.
    kill(std::atoi(readFile(m_dir + "/started").c_str()), SIGKILL);

    // The same folder and store, now with a verifier that finishes.
    TestBoard board(data, generousLimits(), 1, {RIDGERUN_BINARY}, store);
    rapidjson::Document reply;
    reply.Parse(posted->body.c_str());
    // The id comes from the dead board's answer, so finding the run by it shows that the store
    // kept it. Over PostgreSQL the wait includes what is left of the three-second lease.
    Reply run = board.settled(reply["id"].GetInt64());
    EXPECT_EQ(stringOf(run.json, "state"), "proven") << stringOf(run.json, "reason");
    EXPECT_EQ(intOf(board.get("/health").json, "proven"), 1);
}

// Runs each TEST_P of this fixture on both backends; the two CORS cases are plain TESTs and run
// once.
INSTANTIATE_TEST_SUITE_P(Stores, BoardTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);
