#pragma once

#include "board/RunProver.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The board's store: one SQLite file in WAL mode, every statement prepared once with bound values. Runs
// go queued -> verifying -> proven or refused; a run left verifying (the board or its worker killed) is
// queued again when the board starts, so it is proven later, once.
class BoardStore {
public:
    struct Submission {
        std::string digest; // SHA-256 of the recording, hex
        std::string key;    // public key, hex
        std::string name;
        std::string address;
        std::string recording;
        int64_t submittedAt = 0;
    };
    enum class SubmitResult { Queued, Duplicate, NameTaken, Failed };

    struct Run {
        int64_t id = 0;
        std::string state;
        std::string reason;
        std::string key;
        std::string name;
        int map = 0;
        int car = 0;
        int distance = 0;
        int coins = 0;
        std::string recording; // only of a proven run
    };
    struct Entry {
        int rank = 0;
        std::string name;
        std::string key;
        int distance = 0;
        int coins = 0;
        int64_t runId = 0;
    };
    struct Counts {
        int64_t queued = 0, verifying = 0, proven = 0, refused = 0;
    };

    BoardStore() = default;
    ~BoardStore();
    BoardStore(const BoardStore&) = delete;
    BoardStore& operator=(const BoardStore&) = delete;

    bool open(const std::string& path, std::string& error);
    // Runs left verifying by a board that stopped go back to the queue; returns how many.
    int requeueInterrupted();

    SubmitResult submit(const Submission& submission, int64_t& id);
    enum class ClaimResult { Claimed, NameTaken, Failed };
    // `key` takes `name` (its earlier name is let go), unless another key holds it.
    ClaimResult claimName(const std::string& key, const std::string& name);
    // Takes the oldest queued run for a worker; false when none waits.
    bool claimNext(int64_t& id, std::string& recording, int& attempts);
    void finishProven(int64_t id, const RunProof& proof, int64_t provenAt);
    void finishRefused(int64_t id, const std::string& reason);
    void requeue(int64_t id, const std::string& reason);

    std::optional<Run> run(int64_t id);
    std::vector<Entry> top(int map, int car, int count);
    std::optional<Entry> playerEntry(int map, int car, const std::string& key);
    Counts counts();

private:
    sqlite3_stmt* prepare(const char* sql);
    bool exec(const char* sql);

    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
    sqlite3_stmt* m_findName = nullptr;
    sqlite3_stmt* m_upsertPlayer = nullptr;
    sqlite3_stmt* m_insertRun = nullptr;
    sqlite3_stmt* m_findDigest = nullptr;
    sqlite3_stmt* m_claim = nullptr;
    sqlite3_stmt* m_setProven = nullptr;
    sqlite3_stmt* m_upsertBest = nullptr;
    sqlite3_stmt* m_setRefused = nullptr;
    sqlite3_stmt* m_setQueued = nullptr;
    sqlite3_stmt* m_selectRun = nullptr;
    sqlite3_stmt* m_selectTop = nullptr;
    sqlite3_stmt* m_selectPlayer = nullptr;
    sqlite3_stmt* m_rankOf = nullptr;
    sqlite3_stmt* m_counts = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_rollback = nullptr;
};
