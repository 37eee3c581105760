#pragma once

#include "board/BoardStore.h"
#include "board/postgres/PostgresConnection.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The board's store in PostgreSQL, shared by any number of board processes and workers: a small pool of
// connections, each with every statement prepared. Workers claim runs with FOR UPDATE SKIP LOCKED, so two
// never take the same one; the lease is on the server's clock, so machines need not agree on the time.
// A connection the server dropped is replaced on the next call; a call that finds no server fails as a
// store that cannot take it now.
class PostgresBoardStore : public BoardStore {
public:
    explicit PostgresBoardStore(std::string uri, int maxConnections = 8);
    ~PostgresBoardStore() override;

    // Connects and migrates the schema to `version`.
    bool open(int version, std::string& error);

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
    // A connection taken from the pool for one call, given back when it ends (dropped if broken).
    class Lease {
    public:
        Lease(PostgresBoardStore& store, std::unique_ptr<PostgresConnection> connection)
            : m_store(store), m_connection(std::move(connection)) {}
        ~Lease();
        explicit operator bool() const { return m_connection != nullptr; }
        PostgresConnection* operator->() { return m_connection.get(); }

    private:
        PostgresBoardStore& m_store;
        std::unique_ptr<PostgresConnection> m_connection;
    };

    bool migrate(PostgresConnection& connection, int version, std::string& error);
    Lease acquire();
    void release(std::unique_ptr<PostgresConnection> connection);
    SubmitResult submitOnce(PostgresConnection& connection, const Submission& s, int64_t& id, bool& retry);
    bool claimWith(PostgresConnection& connection, int statement, int leaseSeconds, Claim& claim);
    bool updateClaimed(int statement, const PgParams& params);

    std::string m_uri;
    int m_maxConnections;
    int m_version = 0;
    std::mutex m_mutex;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<PostgresConnection>> m_idle;
    int m_open = 0;
    bool m_loggedFailure = false;
};
