#pragma once

#include "board/RunProver.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The board's store: the runs and their queue, the players and the boards. Runs go queued -> verifying ->
// proven or refused. A worker claims a run for a lease; a run whose lease runs out (its worker died) is
// claimed again, and only the holder of the latest claim can finish it, so a run enters the board once.
// Two backends answer the same: an embedded SQLite file (one machine) and PostgreSQL (several board
// processes and workers on any number of machines). Every statement is prepared, every value bound.
class BoardStore {
public:
    // The schema version this build writes; opening a store migrates it up to this, one step at a time.
    static constexpr int kSchemaVersion = 3;

    struct Submission {
        std::string digest; // SHA-256 of the recording, hex
        std::string key;    // public key, hex
        std::string name;
        std::string address;
        std::string recording;
        std::string day; // "YYYY-MM-DD" for a daily challenge's run, empty for the map and car boards
        int64_t submittedAt = 0;
    };
    enum class SubmitResult { Queued, Duplicate, NameTaken, Failed };

    // A worker's hold on a run. `attempts` counts the claims of the run so far and names this one.
    struct Claim {
        int64_t id = 0;
        int attempts = 0;
        std::string recording;
        std::string day;
    };

    struct Run {
        int64_t id = 0;
        std::string state;
        std::string reason;
        std::string key;
        std::string name;
        std::string day;
        int map = 0;
        int car = 0;
        int distance = 0;
        int coins = 0;
        std::string recording; // only of a proven run
    };
    // One board: a map and a car, of every day (`day` empty) or of one daily challenge.
    struct BoardId {
        std::string day;
        int map = 0;
        int car = 0;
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

    virtual ~BoardStore() = default;

    virtual int schemaVersion() = 0;
    // Runs left verifying go back to the queue at once; returns how many. Only for a store that one board
    // process owns (the SQLite file): with several processes their claims end by their leases.
    virtual int requeueInterrupted() = 0;

    virtual SubmitResult submit(const Submission& submission, int64_t& id) = 0;
    enum class ClaimResult { Claimed, NameTaken, Failed };
    // `key` takes `name` (its earlier name is let go), unless another key holds it.
    virtual ClaimResult claimName(const std::string& key, const std::string& name) = 0;
    // Takes the oldest run that is queued or whose lease has run out, for `leaseSeconds` of the store's
    // clock; false when none waits.
    virtual bool claimNext(int leaseSeconds, Claim& claim) = 0;
    // Each acts only while `claim` is the run's latest claim and it is verifying; false otherwise (the
    // lease ran out and another worker holds the run, or it has been finished).
    virtual bool finishProven(const Claim& claim, const RunProof& proof, int64_t provenAt) = 0;
    virtual bool finishRefused(const Claim& claim, const std::string& reason) = 0;
    virtual bool requeue(const Claim& claim, const std::string& reason) = 0;

    // Reads: `failed` is set when the store could not be read (PostgreSQL unreachable), so that an empty
    // answer is not taken for a true one.
    virtual std::optional<Run> run(int64_t id, bool& failed) = 0;
    virtual std::vector<Entry> top(const BoardId& board, int count, bool& failed) = 0;
    virtual std::optional<Entry> playerEntry(const BoardId& board, const std::string& key, bool& failed) = 0;
    virtual Counts counts(bool& failed) = 0;

    // The same, for callers that need not tell a failure from an empty answer (tests, tools).
    std::optional<Run> run(int64_t id) {
        bool failed = false;
        return run(id, failed);
    }
    std::vector<Entry> top(const BoardId& board, int count) {
        bool failed = false;
        return top(board, count, failed);
    }
    std::optional<Entry> playerEntry(const BoardId& board, const std::string& key) {
        bool failed = false;
        return playerEntry(board, key, failed);
    }
    Counts counts() {
        bool failed = false;
        return counts(failed);
    }
};

// Opens the store `where` names: a "postgresql://" (or "postgres://") connection URI, or else the path of
// a SQLite file, and migrates its schema to BoardStore::kSchemaVersion. Null with `error` on failure.
std::unique_ptr<BoardStore> openBoardStore(const std::string& where, std::string& error);
// Migrates the store `where` names up to `version` only, and closes it (for the tests of migrations).
bool migrateBoardStore(const std::string& where, int version, std::string& error);
bool isPostgresLocation(const std::string& where);
