/*
 * Stands up a board server inside the test process and talks to it over HTTP. A player's key pair
 * signs a recording or a name, the JSON body goes out through a client, and the answer comes back
 * as a status with parsed JSON. Behind the server a pool of workers shares the store with it and
 * proves queued runs by starting the game program, so a submission's outcome arrives later and has
 * to be polled for. Signing, body building and posting are separate steps, which lets a test pair
 * a key, name or signature that do not belong together.
 */
#pragma once

// A real board on 127.0.0.1 with its store (a SQLite file in a fresh folder, or a database of a PostgreSQL
// server of the test's own), proving runs with the real game program, and a client that signs submissions
// as players do.
#include "TestPostgres.h"
#include "board/BoardServer.h"
#include "board/BoardStore.h"
#include "board/ProcessRunProver.h"
#include "board/ProverPool.h"
#include "board/RunSignature.h"
#include "support/RunRidgerun.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sodium.h>
#include <string>
#include <thread>
#include <vector>

namespace boardtest {

struct Player {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    std::string name;

    explicit Player(std::string playerName) : name(std::move(playerName)) {
        crypto_sign_keypair(publicKey, secretKey);
    }
    std::string keyHex() const {
        // Two hex digits for each key byte and one place for the terminating zero: 32 bytes need
        // 65 characters.
        char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
        sodium_bin2hex(hex, sizeof hex, publicKey, sizeof publicKey);
        return hex;
    }
    // The name signed is a parameter of its own, so a test can sign under a name other than the
    // player's.
    std::string sign(const std::string& recording, const std::string& asName) const {
        return RunSignature::signHex(secretKey, asName, recording);
    }
};

inline std::string base64(const std::string& bytes) {
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    // The encoded length counts a terminating zero, which must not travel in the text: 3 bytes
    // give a length of 5, and 4 characters remain after this.
    text.pop_back();
    return text;
}

inline std::string submissionBody(const std::string& recording, const std::string& key,
                                  const std::string& name, const std::string& signature,
                                  const std::string& day = "") {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    out.Key("recording");
    const std::string text = base64(recording);
    out.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    out.Key("key");
    out.String(key.c_str());
    out.Key("name");
    out.String(name.c_str());
    out.Key("signature");
    out.String(signature.c_str());
    // An empty day leaves the member out altogether instead of sending an empty string.
    if (!day.empty()) {
        out.Key("day");
        out.String(day.c_str());
    }
    out.EndObject();
    return buffer.GetString();
}

// Limits high enough that no test meets them unless it sets its own.
inline BoardServer::Options generousLimits() {
    BoardServer::Options options;
    options.submissionsPerMinutePerKey = 1000;
    options.submissionsPerMinutePerAddress = 1000;
    options.readsPerMinutePerAddress = 1e9;
    options.readsPerMinutePerKey = 1e9;
    return options;
}

// A status of 0 means that no HTTP response came at all; the JSON is then null and retryAfter
// empty.
struct Reply {
    int status = 0;
    rapidjson::Document json;
    std::string retryAfter;
};

// The store a test board keeps: a SQLite file in the board's folder, or a PostgreSQL database.
enum class StoreKind { Sqlite, Postgres };

inline std::string storeKindName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

// Never returns null. It runs in TestBoard's initializer list, where a fatal gtest assertion
// cannot be used, so a store that fails to open ends the whole test program with the reason on
// stderr.
inline std::unique_ptr<BoardStore> openTestStore(const std::string& where) {
    std::string error;
    std::unique_ptr<BoardStore> store = openBoardStore(where, error);
    if (!store) {
        std::fprintf(stderr, "the test's store %s does not open: %s\n", where.c_str(), error.c_str());
        std::abort();
    }
    return store;
}

class TestBoard {
public:
    // `store`: where the store is (a SQLite file or a PostgreSQL URI); empty: board.db in `dir`.
    explicit TestBoard(const std::string& dir, BoardServer::Options options = {}, int workers = 2,
                       std::vector<std::string> verifier = {RIDGERUN_BINARY}, const std::string& store = "",
                       int leaseSeconds = 150)
        : m_store((std::filesystem::create_directories(dir),
                   openTestStore(store.empty() ? dir + "/board.db" : store))),
          m_pool(
              *m_store, dir + "/work",
              [verifier] {
                  // The captured list is const inside the lambda, and each prover needs its own
                  // command, so the content arguments go onto a copy.
                  std::vector<std::string> command = verifier;
                  command.insert(command.end(), {"--content", RIDGERUN_CONTENT_DIR});
                  return std::make_unique<ProcessRunProver>(command, ProcessRunProver::Limits{120, 0});
              },
              leaseSeconds) {
        // As the program does: a SQLite file is the board's own.
        if (!isPostgresLocation(store)) {
            // Comes before the pool starts, so runs this board's own workers take up cannot be
            // among those requeued.
            m_store->requeueInterrupted();
        }
        m_server = std::make_unique<BoardServer>(*m_store, m_pool, options);
        // Port 0 lets the system pick a free port, so boards running side by side do not collide.
        // The number is known before the serving thread starts, and so before any request is made.
        m_port = m_server->bind("127.0.0.1", 0);
        EXPECT_GT(m_port, 0);
        m_pool.start(workers);
        m_thread = std::thread([this] { m_server->serve(); });
    }
    ~TestBoard() {
        // Stopping the server lets serve() return, without which the join would wait forever. The
        // pool stops next, while the store it works on still exists.
        m_server->stop();
        m_thread.join();
        m_pool.stop();
    }

    Reply get(const std::string& path) {
        httplib::Client client("127.0.0.1", m_port);
        return toReply(client.Get(path.c_str()));
    }
    Reply post(const std::string& body) {
        httplib::Client client("127.0.0.1", m_port);
        return toReply(client.Post("/runs", body, "application/json"));
    }
    // Claims `name` for the player's key, signed at `time` (Unix seconds; the board's clock by default).
    Reply claim(const Player& player, const std::string& name, int64_t time = 0) {
        // 0 stands for the current time, so a claim signed at Unix second 0 itself cannot be made
        // here.
        time = time ? time : static_cast<int64_t>(std::time(nullptr));
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
        out.StartObject();
        out.Key("key");
        out.String(player.keyHex().c_str());
        out.Key("name");
        // Passed with its length, so a name holding a zero byte reaches the board whole instead of
        // being cut there.
        out.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
        out.Key("time");
        out.Int64(time);
        out.Key("signature");
        out.String(RunSignature::signNameHex(player.secretKey, name, time).c_str());
        out.EndObject();
        return postTo("/names", buffer.GetString());
    }
    Reply postTo(const std::string& path, const std::string& body) {
        httplib::Client client("127.0.0.1", m_port);
        return toReply(client.Post(path.c_str(), body, "application/json"));
    }
    Reply submit(const Player& player, const std::string& recording) {
        return post(
            submissionBody(recording, player.keyHex(), player.name, player.sign(recording, player.name)));
    }
    // Waits until the run is proven or refused (the verify's own time-out bounds it).
    Reply settled(int64_t id) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        for (;;) {
            Reply reply = get("/runs/" + std::to_string(id));
            const std::string state =
                reply.json.IsObject() && reply.json.HasMember("state") ? reply.json["state"].GetString() : "";
            // A 429 only says that this polling, at up to about 20 reads a second, met a read
            // limit, so it counts as still waiting. Any other reply without a waiting state, such
            // as a 404 or no response, ends the loop at once. After five minutes the last reply is
            // returned even if the run is still queued, so callers need to check the state.
            const bool waiting = state == "queued" || state == "verifying" || reply.status == 429;
            if (!waiting || std::chrono::steady_clock::now() > giveUp) {
                return reply;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    BoardStore& store() { return *m_store; }
    int port() const { return m_port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    static Reply toReply(const httplib::Result& result) {
        Reply reply;
        if (!result) {
            return reply;
        }
        reply.status = result->status;
        reply.json.Parse(result->body.c_str());
        reply.retryAfter = result->get_header_value("Retry-After");
        return reply;
    }

    // The pool and the server hold references to the store, so it is declared first: it is built
    // before them and destroyed after them.
    std::unique_ptr<BoardStore> m_store;
    ProverPool m_pool;
    std::unique_ptr<BoardServer> m_server;
    int m_port = -1;
    std::thread m_thread;
};

// A missing member, one of another type or a body that is no JSON object all give an empty string,
// so a test fails on its comparison and not inside RapidJSON.
inline std::string stringOf(const rapidjson::Document& json, const char* name) {
    return json.IsObject() && json.HasMember(name) && json[name].IsString() ? json[name].GetString() : "";
}

// Gives -1 for whatever is not a 64-bit integer: 7 gives 7, while "7" in quotes or 7.5 gives -1. A
// real -1 looks the same as a missing member.
inline int64_t intOf(const rapidjson::Document& json, const char* name) {
    return json.IsObject() && json.HasMember(name) && json[name].IsInt64() ? json[name].GetInt64() : -1;
}

} // namespace boardtest
