// ridgerun-fake-prover-worker URI WORKDIR THREADS LEASE_SECONDS: the board's own verification workers
// (ProverPool) over a store, proving with a stand-in for the game's verify, for tests that prove
// thousands of runs and kill the workers at random. A stand-in recording is "RRRUN\r\n\x1a" and then
// "fake DISTANCE COINS proven|refused ..."; it proves on map 1 with car 1. SIGTERM stops it.
#include "board/BoardStore.h"
#include "board/ProverPool.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <pthread.h>
#include <sstream>

namespace {

class FakeProver : public RunProver {
public:
    RunProof prove(const std::string& recordingPath, const std::string&) override {
        std::ifstream in(recordingPath, std::ios::binary);
        std::string magic(8, '\0'), word, verdict;
        RunProof proof;
        in.read(magic.data(), 8);
        if (!(in >> word >> proof.distance >> proof.coins >> verdict) || word != "fake") {
            proof.verdict = RunProof::Verdict::Refused;
            proof.reason = "not a stand-in recording";
            return proof;
        }
        proof.verdict = verdict == "proven" ? RunProof::Verdict::Proven : RunProof::Verdict::Refused;
        proof.reason = proof.verdict == RunProof::Verdict::Refused ? "refused by the stand-in" : "";
        proof.map = 1;
        proof.car = 1;
        return proof;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: ridgerun-fake-prover-worker URI WORKDIR THREADS LEASE_SECONDS\n");
        return 2;
    }
    std::string error;
    std::unique_ptr<BoardStore> store = openBoardStore(argv[1], error);
    if (!store) {
        std::fprintf(stderr, "ridgerun-fake-prover-worker: %s\n", error.c_str());
        return 1;
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    ProverPool pool(
        *store, argv[2], [] { return std::make_unique<FakeProver>(); }, std::atoi(argv[4]));
    pool.start(std::atoi(argv[3]));
    int signal = 0;
    sigwait(&stop, &signal);
    pool.stop();
    return 0;
}
