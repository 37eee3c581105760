#include "BoardFixture.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sys/wait.h>

using namespace boardtest;
using namespace testsupport;

namespace {

constexpr int kRuns = 10000;
constexpr int kPlayers = 40;
constexpr int kWorkers = 3;

// What stand-in run n is: its player, figures and verdict (one in seven refused).
struct Expected {
    int player;
    int distance;
    int coins;
    bool proven;
};

Expected expected(int n) {
    return {n % kPlayers, (n * 7919) % 5000 + 1, n % 13, n % 7 != 3};
}

std::string standIn(int n) {
    const Expected e = expected(n);
    return std::string("RRRUN\r\n\x1a", 8) + "fake " + std::to_string(e.distance) + " " +
           std::to_string(e.coins) + (e.proven ? " proven " : " refused ") + std::to_string(n);
}

pid_t spawn(std::vector<std::string> args, int outFd) {
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, 1);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void killNow(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// A board process over the database with no workers of its own; its port, from its first line.
struct BoardProcess {
    pid_t pid = -1;
    std::atomic<int> port{0};

    void start(const std::string& uri) {
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        pid = spawn({RIDGERUN_BOARD_BINARY, "--db", uri, "--listen", "127.0.0.1:0", "--workers", "0",
                     "--key-rate", "1000000", "--address-rate", "1000000"},
                    fds[1]);
        close(fds[1]);
        std::string banner;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
            banner += c;
        }
        close(fds[0]);
        const size_t at = banner.find("127.0.0.1:");
        ASSERT_NE(at, std::string::npos) << banner;
        port = std::atoi(banner.c_str() + at + 10);
    }
};

// Every "run N proven" or "run N refused" a worker printed: the verdicts that counted.
std::map<int64_t, int> countedVerdicts(const std::vector<std::string>& logs) {
    std::map<int64_t, int> counted;
    for (const std::string& log : logs) {
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line)) {
            const size_t at = line.find("ridgerun-board: run ");
            if (at == std::string::npos) {
                continue;
            }
            const std::string rest = line.substr(at + 20);
            const size_t space = rest.find(' ');
            const std::string what = rest.substr(space + 1);
            if (what.rfind("proven:", 0) == 0 || what.rfind("refused:", 0) == 0) {
                ++counted[std::stoll(rest.substr(0, space))];
            }
        }
    }
    return counted;
}

} // namespace

// Two board processes and three worker processes over one PostgreSQL database take 10,000 submissions;
// the workers are killed at random all along and one board once (each started again). The workers prove
// with a stand-in for the game's verify (the board's RunProver seam), so the queue is what is tested.
// Every run ends proven or refused as its content says, each verdict counted once, and the board holds
// each player's best.
TEST(BoardKillTest, WorkersAndABoardKilledAtRandomLoseNoRunAndCountNoneTwice) {
    if (!TestPostgres::installed()) {
        GTEST_SKIP() << TestPostgres::kNotInstalled;
    }
    std::string reason;
    TestPostgres* server = TestPostgres::shared(reason);
    ASSERT_TRUE(server) << reason;
    ASSERT_GE(sodium_init(), 0);
    const std::string dir = makeTempDir("board-kill");
    const std::string uri = server->newDatabase();
    std::unique_ptr<BoardStore> store = openTestStore(uri);

    BoardProcess boards[2];
    for (BoardProcess& board : boards) {
        board.start(uri);
    }
    std::vector<std::string> logs;
    std::vector<pid_t> workers(kWorkers, -1);
    auto startWorker = [&](size_t slot) {
        const std::string log = dir + "/worker-" + std::to_string(logs.size()) + ".log";
        logs.push_back(log);
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        workers[slot] = spawn({RIDGERUN_FAKE_PROVER_WORKER, uri, dir, "2", "1"}, fd);
        close(fd);
    };
    for (size_t slot = 0; slot < workers.size(); ++slot) {
        startWorker(slot);
    }

    std::vector<Player> players;
    for (int p = 0; p < kPlayers; ++p) {
        players.emplace_back("Runner " + std::to_string(p));
    }
    std::vector<int64_t> ids(kRuns, 0);
    std::atomic<int> next{0}, submitted{0};
    std::vector<std::thread> submitters;
    for (int t = 0; t < 4; ++t) {
        submitters.emplace_back([&, t] {
            for (int n; (n = next++) < kRuns;) {
                const std::string recording = standIn(n);
                const Player& player = players[static_cast<size_t>(expected(n).player)];
                const std::string body = submissionBody(recording, player.keyHex(), player.name,
                                                        player.sign(recording, player.name));
                // As a balancer would: a board that does not answer is passed over for the other.
                for (int attempt = t; ids[n] == 0; ++attempt) {
                    httplib::Client client("127.0.0.1", boards[attempt % 2].port);
                    client.set_connection_timeout(2);
                    const auto result = client.Post("/runs", body, "application/json");
                    rapidjson::Document answer;
                    if (result && (result->status == 202 || result->status == 409)) {
                        answer.Parse(result->body.c_str());
                        ids[n] = intOf(answer, "id");
                    } else {
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }
                }
                ++submitted;
            }
        });
    }

    // Kills: a worker every 100 to 400 ms, and the second board once, a third of the way through.
    std::mt19937 random(20270104);
    int workerKills = 0;
    bool boardKilled = false;
    while (submitted < kRuns || workerKills < 6) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 300));
        const size_t slot = random() % workers.size();
        killNow(workers[slot]);
        startWorker(slot);
        ++workerKills;
        if (!boardKilled && submitted > kRuns / 3) {
            killNow(boards[1].pid);
            boards[1].start(uri);
            boardKilled = true;
        }
    }
    for (std::thread& submitter : submitters) {
        submitter.join();
    }
    ASSERT_TRUE(boardKilled);

    // The dead workers' claims end with their one-second leases; the living workers finish the queue.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    BoardStore::Counts counts = store->counts();
    while ((counts.queued > 0 || counts.verifying > 0) && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        counts = store->counts();
    }
    for (pid_t worker : workers) {
        kill(worker, SIGTERM);
        waitpid(worker, nullptr, 0);
    }
    for (BoardProcess& board : boards) {
        kill(board.pid, SIGTERM);
        waitpid(board.pid, nullptr, 0);
    }

    EXPECT_EQ(counts.queued, 0);
    EXPECT_EQ(counts.verifying, 0);
    EXPECT_EQ(std::set<int64_t>(ids.begin(), ids.end()).size(), static_cast<size_t>(kRuns));
    int wantProven = 0;
    struct Best {
        int distance = -1;
        int coins = -1;
    };
    std::vector<Best> bests(kPlayers);
    int wrong = 0;
    for (int n = 0; n < kRuns; ++n) {
        const Expected e = expected(n);
        const std::optional<BoardStore::Run> run = store->run(ids[n]);
        wrong += !run || run->state != (e.proven ? "proven" : "refused");
        if (e.proven) {
            ++wantProven;
            Best& best = bests[static_cast<size_t>(e.player)];
            if (e.distance > best.distance || (e.distance == best.distance && e.coins > best.coins)) {
                best = {e.distance, e.coins};
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "runs not in the state their content says";
    EXPECT_EQ(counts.proven, wantProven);
    EXPECT_EQ(counts.refused, kRuns - wantProven);

    const std::vector<BoardStore::Entry> top = store->top({"", 1, 1}, 100);
    ASSERT_EQ(top.size(), static_cast<size_t>(kPlayers));
    for (const BoardStore::Entry& entry : top) {
        const int player = std::stoi(entry.name.substr(7));
        EXPECT_EQ(entry.distance, bests[static_cast<size_t>(player)].distance) << entry.name;
        EXPECT_EQ(entry.coins, bests[static_cast<size_t>(player)].coins) << entry.name;
    }
    // A worker killed after its verdict was stored but before it printed it prints nothing, so some runs
    // may be missing from the logs; none may be there twice.
    int twice = 0;
    for (const auto& [id, count] : countedVerdicts(logs)) {
        twice += count > 1;
    }
    EXPECT_EQ(twice, 0) << "runs whose verdict counted twice";
    EXPECT_GE(workerKills, 6);
    // The kills met workers holding runs, which were claimed again once their leases ended.
    EXPECT_GT(TestPostgres::queryInteger(uri, "SELECT count(*) FROM runs WHERE attempts > 1"), 0);
    std::printf("%d workers killed; %lld runs claimed again after a kill\n", workerKills,
                TestPostgres::queryInteger(uri, "SELECT count(*) FROM runs WHERE attempts > 1"));
}
