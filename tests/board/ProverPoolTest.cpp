#include "board/ProverPool.h"
#include "board/BoardStore.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

// Proves everything at once, counting what it was given.
struct AcceptingProver : RunProver {
    std::atomic<int>* proofs;
    explicit AcceptingProver(std::atomic<int>* count) : proofs(count) {}
    RunProof prove(const std::string&) override {
        ++*proofs;
        RunProof proof;
        proof.verdict = RunProof::Verdict::Proven;
        proof.map = 1;
        proof.car = 1;
        proof.distance = 100;
        return proof;
    }
};

// A run queued while the workers sit idle is proven once they are told of it, not at their next look at
// the store: the look is an hour away here, so a notice that is swallowed shows as a run never proven.
// Runs told of while every worker is busy are not lost either.
TEST(ProverPoolTest, ANoticeWakesAnIdleWorkerAndNoneIsLostWhileTheyAreBusy) {
    const rr::test::TempDirectory temp;
    const std::string dir = temp.path();
    BoardStore store;
    std::string error;
    ASSERT_TRUE(store.open(dir + "board.db", error)) << error;
    std::atomic<int> proofs{0};
    ProverPool pool(
        store, dir + "work", [&proofs] { return std::make_unique<AcceptingProver>(&proofs); },
        std::chrono::hours(1));
    pool.start(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // both workers find nothing and wait
    constexpr int kRuns = 12;
    for (int i = 0; i < kRuns; ++i) {
        BoardStore::Submission run;
        run.digest = std::string(63, '0') + static_cast<char>('a' + i);
        run.key = std::string(64, 'b');
        run.name = "Tester";
        run.address = "127.0.0.1";
        run.recording = "run " + std::to_string(i);
        run.submittedAt = 1;
        int64_t id = 0;
        ASSERT_EQ(store.submit(run, id), BoardStore::SubmitResult::Queued);
        pool.notify();
    }
    // Bounded far below the hour the workers would otherwise sleep.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (store.counts().proven < kRuns && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(store.counts().proven, kRuns);
    EXPECT_EQ(proofs.load(), kRuns);
    pool.stop();
}

} // namespace
