#include "board/ProverPool.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

ProverPool::ProverPool(BoardStore& store, std::string workDir, ProverFactory factory, int leaseSeconds)
    : m_store(store), m_workDir(std::move(workDir)), m_factory(std::move(factory)),
      m_leaseSeconds(leaseSeconds) {}

ProverPool::~ProverPool() {
    stop();
}

void ProverPool::start(int workers) {
    std::error_code ec;
    std::filesystem::create_directories(m_workDir, ec);
    for (int i = 0; i < workers; ++i) {
        std::shared_ptr<RunProver> prover(m_factory());
        m_threads.emplace_back([this, prover] { work(*prover); });
    }
}

void ProverPool::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
    m_threads.clear();
}

void ProverPool::notify() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_nNotified;
    }
    m_wake.notify_one();
}

void ProverPool::work(RunProver& prover) {
    while (!m_stopping) {
        BoardStore::Claim claim;
        if (m_store.claimNext(m_leaseSeconds, claim)) {
            proveOne(prover, claim);
            continue;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        // Woken by a run this process queued; the time-out catches one queued by another process on the
        // same store, and a lease that ran out.
        m_wake.wait_for(lock, std::chrono::milliseconds(200),
                        [this] { return m_stopping || m_nNotified > 0; });
        m_nNotified = m_nNotified > 0 ? m_nNotified - 1 : 0;
    }
}

void ProverPool::proveOne(RunProver& prover, const BoardStore::Claim& claim) {
    const long long id = static_cast<long long>(claim.id);
    if (claim.attempts > kMaxClaims) {
        if (m_store.finishRefused(claim, "its verify was started " + std::to_string(claim.attempts - 1) +
                                             " times and never finished")) {
            std::printf("ridgerun-board: run %lld refused: claimed %d times\n", id, claim.attempts);
            std::fflush(stdout);
        }
        return;
    }
    // Named by the claim too: a worker whose lease ran out may still be writing the run's earlier file.
    const std::string path =
        m_workDir + "/run-" + std::to_string(claim.id) + "-" + std::to_string(claim.attempts) + ".rrrun";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(claim.recording.data(), static_cast<std::streamsize>(claim.recording.size()));
        if (!out) {
            std::fprintf(stderr, "ridgerun-board: cannot write %s; run %lld stays queued\n", path.c_str(),
                         id);
            m_store.requeue(claim, "the board could not write the recording for its verify");
            return;
        }
    }
    const RunProof proof = prover.prove(path, claim.day);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    // A verdict is printed only when it counted: each run is printed proven or refused once.
    bool finished = false;
    switch (proof.verdict) {
    case RunProof::Verdict::Proven:
        finished = m_store.finishProven(claim, proof, static_cast<int64_t>(std::time(nullptr)));
        if (finished) {
            std::printf("ridgerun-board: run %lld proven: map %d car %d, %d m, %d coins\n", id, proof.map,
                        proof.car, proof.distance, proof.coins);
        }
        break;
    case RunProof::Verdict::Refused:
        finished = m_store.finishRefused(claim, proof.reason);
        if (finished) {
            std::printf("ridgerun-board: run %lld refused: %s\n", id, proof.reason.c_str());
        }
        break;
    case RunProof::Verdict::Crashed:
        std::printf("ridgerun-board: run %lld: %s (attempt %d)\n", id, proof.reason.c_str(), claim.attempts);
        if (claim.attempts >= kMaxAttempts) {
            finished = m_store.finishRefused(claim, "its verify failed " + std::to_string(claim.attempts) +
                                                        " times: " + proof.reason);
            if (finished) {
                std::printf("ridgerun-board: run %lld refused: its verify failed\n", id);
            }
        } else {
            finished = m_store.requeue(claim, proof.reason);
        }
        break;
    }
    if (!finished) {
        std::printf("ridgerun-board: run %lld: its claim had run out; a later one counts\n", id);
    }
    std::fflush(stdout);
}
