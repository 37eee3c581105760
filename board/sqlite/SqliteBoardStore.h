#pragma once

#include "board/BoardStore.h"

#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The board's store in one SQLite file in WAL mode: one connection, its statements prepared once, calls
// taken one at a time. Other processes (a worker of its own) may share the file; writes wait for each
// other up to five seconds.
class SqliteBoardStore : public BoardStore {
public:
    SqliteBoardStore() = default;
    ~SqliteBoardStore() override;
    SqliteBoardStore(const SqliteBoardStore&) = delete;
    SqliteBoardStore& operator=(const SqliteBoardStore&) = delete;

    // Opens (or makes) the file and migrates it to `version`; the statements are prepared only at the
    // latest version.
    bool open(const std::string& path, int version, std::string& error);

    int schemaVersion() override;
    int requeueInterrupted() override;
    SubmitResult submit(const Submission& submission, int64_t& id) override;
    ClaimResult claimName(const std::string& key, const std::string& name) override;
    bool claimNext(int leaseSeconds, Claim& claim) override;
    bool finishProven(const Claim& claim, const RunProof& proof, int64_t provenAt) override;
    bool finishRefused(const Claim& claim, const std::string& reason) override;
    bool requeue(const Claim& claim, const std::string& reason) override;
    std::optional<Run> run(int64_t id, bool& failed) override;
    std::vector<Entry> top(const BoardId& board, int count, bool& failed) override;
    std::optional<Entry> playerEntry(const BoardId& board, const std::string& key, bool& failed) override;
    Counts counts(bool& failed) override;
    using BoardStore::counts;
    using BoardStore::playerEntry;
    using BoardStore::run;
    using BoardStore::top;

private:
    bool migrate(int version, std::string& error);
    bool prepareAll(std::string& error);
    sqlite3_stmt* prepare(const char* sql);
    bool exec(const char* sql);
    bool claimWith(sqlite3_stmt* statement, int leaseSeconds, Claim& claim);

    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    int m_version = 0;
    std::vector<sqlite3_stmt*> m_statements;
    sqlite3_stmt* m_findName = nullptr;
    sqlite3_stmt* m_upsertPlayer = nullptr;
    sqlite3_stmt* m_insertRun = nullptr;
    sqlite3_stmt* m_findDigest = nullptr;
    sqlite3_stmt* m_claimExpired = nullptr;
    sqlite3_stmt* m_claimQueued = nullptr;
    sqlite3_stmt* m_setProven = nullptr;
    sqlite3_stmt* m_upsertBest = nullptr;
    sqlite3_stmt* m_setRefused = nullptr;
    sqlite3_stmt* m_setQueued = nullptr;
    sqlite3_stmt* m_requeueAll = nullptr;
    sqlite3_stmt* m_selectRun = nullptr;
    sqlite3_stmt* m_selectTop = nullptr;
    sqlite3_stmt* m_selectPlayer = nullptr;
    sqlite3_stmt* m_rankOf = nullptr;
    sqlite3_stmt* m_counts = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_rollback = nullptr;
};
