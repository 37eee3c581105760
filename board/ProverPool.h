#pragma once

#include "board/BoardStore.h"
#include "board/RunProver.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The verification workers: each takes the oldest queued run from the store, writes its recording into
// the work folder and proves it with its own prover. A prover that dies or runs out of time leaves the
// run queued (tried at most kMaxAttempts times); the store keeps every state, so a board killed at any
// moment loses nothing.
class ProverPool {
public:
    static constexpr int kMaxAttempts = 3;
    using ProverFactory = std::function<std::unique_ptr<RunProver>()>;

    // `idlePoll`: how long an idle worker waits before looking at the store again without being told of
    // a run (one queued by another board process on the same store).
    ProverPool(BoardStore& store, std::string workDir, ProverFactory factory,
               std::chrono::milliseconds idlePoll = std::chrono::seconds(1));
    ~ProverPool();

    void start(int workers);
    void stop();
    // A run was queued: wake a worker.
    void notify();
    int workers() const { return static_cast<int>(m_threads.size()); }

private:
    void work(RunProver& prover);
    void proveOne(RunProver& prover, int64_t id, const std::string& recording, int attempts);

    BoardStore& m_store;
    std::string m_workDir;
    ProverFactory m_factory;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Runs told of by notify() and not yet woken for (under m_mutex): a notice never waits for the poll.
    int m_toldRuns = 0;
    std::chrono::milliseconds m_idlePoll;
    std::atomic<bool> m_stopping{false};
};
