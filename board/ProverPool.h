#pragma once

#include "board/BoardStore.h"
#include "board/RunProver.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The verification workers: each claims the oldest queued run from the store for a lease, writes its
// recording into the work folder and proves it with its own prover. A prover that dies or runs out of
// time leaves the run queued (tried at most kMaxAttempts times); a worker that dies leaves its claim to
// run out, and the run is claimed again (at most kMaxClaims times in all). The store keeps every state,
// so a board or worker killed at any moment loses nothing.
class ProverPool {
public:
    static constexpr int kMaxAttempts = 3;
    static constexpr int kMaxClaims = 6;
    using ProverFactory = std::function<std::unique_ptr<RunProver>()>;

    // `leaseSeconds` must outlast the longest proof (the prover's own time limit) with room to spare.
    ProverPool(BoardStore& store, std::string workDir, ProverFactory factory, int leaseSeconds);
    ~ProverPool();

    void start(int workers);
    void stop();
    // A run was queued: wake a worker.
    void notify();
    int workers() const { return static_cast<int>(m_threads.size()); }

private:
    void work(RunProver& prover);
    void proveOne(RunProver& prover, const BoardStore::Claim& claim);

    BoardStore& m_store;
    std::string m_workDir;
    ProverFactory m_factory;
    int m_leaseSeconds;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stopping{false};
    // Runs queued here that no worker has woken for yet (guarded by m_mutex).
    int m_nNotified = 0;
};
