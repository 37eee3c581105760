#include "board/ProverPool.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

ProverPool::ProverPool(BoardStore& store, std::string workDir, ProverFactory factory,
                       std::chrono::milliseconds idlePoll)
    : m_store(store), m_workDir(std::move(workDir)), m_factory(std::move(factory)), m_idlePoll(idlePoll) {}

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
        ++m_toldRuns;
    }
    m_wake.notify_one();
}

void ProverPool::work(RunProver& prover) {
    while (!m_stopping) {
        int64_t id = 0;
        std::string recording;
        int attempts = 0;
        if (m_store.claimNext(id, recording, attempts)) {
            proveOne(prover, id, recording, attempts);
            continue;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        // Woken by a notice (also one given while this worker was busy or between its look at the store
        // and this wait); the time-out catches a run queued by another board process on the same store.
        m_wake.wait_for(lock, m_idlePoll, [this] { return m_stopping.load() || m_toldRuns > 0; });
        if (m_toldRuns > 0) {
            --m_toldRuns;
        }
    }
}

void ProverPool::proveOne(RunProver& prover, int64_t id, const std::string& recording, int attempts) {
    const std::string path = m_workDir + "/run-" + std::to_string(id) + ".rrrun";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(recording.data(), static_cast<std::streamsize>(recording.size()));
        if (!out) {
            std::fprintf(stderr, "ridgerun-board: cannot write %s; run %lld stays queued\n", path.c_str(),
                         static_cast<long long>(id));
            m_store.requeue(id, "the board could not write the recording for its verify");
            return;
        }
    }
    const RunProof proof = prover.prove(path);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    switch (proof.verdict) {
    case RunProof::Verdict::Proven:
        m_store.finishProven(id, proof, static_cast<int64_t>(std::time(nullptr)));
        std::printf("ridgerun-board: run %lld proven: map %d car %d, %d m, %d coins\n",
                    static_cast<long long>(id), proof.map, proof.car, proof.distance, proof.coins);
        break;
    case RunProof::Verdict::Refused:
        m_store.finishRefused(id, proof.reason);
        std::printf("ridgerun-board: run %lld refused: %s\n", static_cast<long long>(id),
                    proof.reason.c_str());
        break;
    case RunProof::Verdict::Crashed:
        std::printf("ridgerun-board: run %lld: %s (attempt %d)\n", static_cast<long long>(id),
                    proof.reason.c_str(), attempts);
        if (attempts >= kMaxAttempts) {
            m_store.finishRefused(id, "its verify failed " + std::to_string(attempts) +
                                          " times: " + proof.reason);
        } else {
            m_store.requeue(id, proof.reason);
        }
        break;
    }
    std::fflush(stdout);
}
