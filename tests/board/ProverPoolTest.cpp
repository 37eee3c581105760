/*
 * Feeds twelve submitted runs through a pool of two workers and checks that the store counts them
 * all as proven. The pool makes its provers through the factory it is given, and they share one
 * atomic counter owned by the test, so proofs add up whichever worker did them. Each submission is
 * followed by a notify, and the pool is stopped after the counts are compared.
 */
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
    RunProof prove(const std::string&, const std::string&) override {
        ++*proofs;
        RunProof proof;
        proof.verdict = RunProof::Verdict::Proven;
        proof.map = 1;
        proof.car = 1;
        proof.distance = 100;
        return proof;
    }
};

// Runs queued while the workers sit idle, and while they are busy, are all proven, each once.
TEST(ProverPoolTest, RunsQueuedWhileTheWorkersIdleOrWorkAreEachProvenOnce) {
    const rr::test::TempDirectory temp;
    const std::string dir = temp.path();
    std::string error;
    const std::unique_ptr<BoardStore> opened = openBoardStore(dir + "board.db", error);
    ASSERT_NE(opened, nullptr) << error;
    BoardStore& store = *opened;
    std::atomic<int> proofs{0};
    ProverPool pool(
        store, dir + "work", [&proofs] { return std::make_unique<AcceptingProver>(&proofs); }, 30);
    pool.start(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // both workers find nothing and wait
    constexpr int kRuns = 12;
    for (int i = 0; i < kRuns; ++i) {
        BoardStore::Submission run;
        // Sixty-three zeros and one letter, 'a' for run 0 up to 'l' for run 11: each digest
        // differs, while the key is shared.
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
    bool failed = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The deadline keeps a stuck pool from hanging the test.
    while (store.counts(failed).proven < kRuns && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(store.counts(failed).proven, kRuns);
    // The store's count would not show a run proved twice; the provers' own counter does.
    EXPECT_EQ(proofs.load(), kRuns);
    pool.stop();
}

} // namespace
