// ridgerun-board-load: drives a running ridgerun-board on 127.0.0.1 and prints one JSON line.
//   reads PORT PATH THREADS SECONDS            GET PATH again and again on each thread
//   submit PORT RECORDING THREADS SECONDS      POST signed copies of a recording, each made distinct
//   prove PORT FILE...                         submit each recording once, then wait until all settled
#include "board/RunSignature.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sodium.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One signing identity: the constructor makes a fresh key pair, so each Signer has a key of its
// own. It needs sodium_init to have run, which main does before anything else.
struct Signer {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    std::string keyHex;

    Signer() {
        crypto_sign_keypair(publicKey, secretKey);
        char hex[2 * sizeof publicKey + 1];
        sodium_bin2hex(hex, sizeof hex, publicKey, sizeof publicKey);
        keyHex = hex;
    }
    // Builds the JSON posted to /runs. The signature covers the name and the raw recording bytes,
    // not their Base64 text. The name goes in unescaped, so it must hold no quotes, backslashes or
    // control characters; the callers pass only names such as "Load 3" or "Prover 0".
    std::string body(const std::string& name, const std::string& recording) const {
        const std::string signatureHex = RunSignature::signHex(secretKey, name, recording);
        std::string encoded(sodium_base64_encoded_len(recording.size(), sodium_base64_VARIANT_ORIGINAL),
                            '\0');
        sodium_bin2base64(encoded.data(), encoded.size(),
                          reinterpret_cast<const unsigned char*>(recording.data()), recording.size(),
                          sodium_base64_VARIANT_ORIGINAL);
        // sodium_base64_encoded_len counts the terminating zero: 3 bytes give a length of 5, and
        // dropping the last character leaves the 4 of Base64.
        encoded.pop_back();
        return "{\"recording\":\"" + encoded + "\",\"key\":\"" + keyHex + "\",\"name\":\"" + name +
               "\",\"signature\":\"" + signatureHex + "\"}";
    }
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sorts the caller's vector in place, then takes the element at p times the count, rounded down.
// With 10 values, 0.5 picks index 5 and 0.99 picks index 9; the min keeps p = 1 from reading past
// the end. No values give 0.
double percentile(std::vector<double>& values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

// Runs `request` on `threads` threads for `seconds`; each returns whether it succeeded.
template <class Request> int timedLoad(int threads, double seconds, Request request) {
    // One list for each thread, all made before the threads start: a worker appends only to its
    // own list, so no lock is needed. The error count is shared and therefore atomic.
    std::vector<std::vector<double>> latencies(threads);
    std::atomic<long> errors{0};
    const auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> workers;
    const auto start = Clock::now();
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            auto state = request.makeState(t);
            // The deadline is checked only between requests, so one under way at the end still
            // finishes and counts. Failed requests are timed too.
            while (Clock::now() < end) {
                const auto t0 = Clock::now();
                const bool ok = request.send(state);
                latencies[t].push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
                if (!ok) {
                    ++errors;
                }
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    // Measured up to the last join, not taken from the seconds asked for, so the rate allows for
    // requests that overran the deadline.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (auto& list : latencies) {
        all.insert(all.end(), list.begin(), list.end());
    }
    const size_t count = all.size();
    std::printf("{\"requests\":%zu,\"errors\":%ld,\"seconds\":%.3f,\"per_second\":%.1f,\"p50_us\":%.0f,"
                "\"p99_us\":%.0f}\n",
                count, errors.load(), elapsed, static_cast<double>(count) / elapsed, percentile(all, 0.5),
                percentile(all, 0.99));
    return 0;
}

struct ReadRequest {
    int port;
    std::string path;
    // Gives each worker its own client, kept alive so that requests can reuse a connection and the
    // latencies are not mostly connection setup.
    std::unique_ptr<httplib::Client> makeState(int) const {
        auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
        client->set_keep_alive(true);
        client->set_tcp_nodelay(true);
        return client;
    }
    bool send(std::unique_ptr<httplib::Client>& client) const {
        auto result = client->Get(path.c_str());
        return result && result->status == 200;
    }
};

struct SubmitRequest {
    int port;
    std::string recording;
    struct State {
        std::unique_ptr<httplib::Client> client;
        Signer signer;
        std::string name;
        uint64_t counter = 0;
    };
    std::unique_ptr<State> makeState(int thread) const {
        auto state = std::make_unique<State>();
        state->client = std::make_unique<httplib::Client>("127.0.0.1", port);
        state->client->set_keep_alive(true);
        state->client->set_tcp_nodelay(true);
        state->name = "Load " + std::to_string(thread);
        return state;
    }
    // The bytes are altered before signing, so the signature matches what is sent. Signing and
    // Base64 encoding fall inside the latency that timedLoad measures.
    bool send(std::unique_ptr<State>& state) const {
        // A distinct recording each time, so none is refused as submitted before.
        std::string bytes = recording;
        // The 8 counter bytes tell one thread's copies apart, and 8 hex digits of its key tell
        // apart threads that are at the same count: a 1000-byte recording goes out as 1016 bytes.
        bytes.append(reinterpret_cast<const char*>(&state->counter), sizeof state->counter);
        bytes.append(state->signer.keyHex, 0, 8);
        ++state->counter;
        auto result =
            state->client->Post("/runs", state->signer.body(state->name, bytes), "application/json");
        return result && result->status == 202;
    }
};

// Posts the files one after another, each under a new key and name, then polls the accepted ones
// in turn. Waiting in order of submission costs little, as the total ends only when the slowest
// run has settled.
int prove(int port, const std::vector<std::string>& files) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    std::vector<long long> ids;
    const auto start = Clock::now();
    int n = 0;
    for (const std::string& file : files) {
        Signer signer;
        auto result = client.Post("/runs", signer.body("Prover " + std::to_string(n++), readAll(file)),
                                  "application/json");
        if (!result || result->status != 202) {
            std::fprintf(stderr, "ridgerun-board-load: %s not queued (%d)\n", file.c_str(),
                         result ? result->status : 0);
            continue;
        }
        rapidjson::Document reply;
        reply.Parse(result->body.c_str());
        ids.push_back(reply["id"].GetInt64());
    }
    int proven = 0, refused = 0;
    for (long long id : ids) {
        for (;;) {
            auto result = client.Get(("/runs/" + std::to_string(id)).c_str());
            rapidjson::Document reply;
            // A request without a reply is read as an empty object, which has no state, so the run
            // is asked for again after the pause.
            reply.Parse(result ? result->body.c_str() : "{}");
            const std::string state = reply.HasMember("state") ? reply["state"].GetString() : "";
            if (state == "proven" || state == "refused") {
                (state == "proven" ? proven : refused)++;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("{\"runs\":%zu,\"proven\":%d,\"refused\":%d,\"seconds\":%.3f,\"per_second\":%.2f}\n",
                ids.size(), proven, refused, elapsed, static_cast<double>(ids.size()) / elapsed);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // sodium_init returns 1 when the library is already initialised, so only a negative value is a
    // failure. The argument check also keeps argv + 3 below from passing argv + argc; prove
    // without files gets an empty list.
    if (sodium_init() < 0 || argc < 3) {
        std::fprintf(stderr,
                     "usage: ridgerun-board-load reads PORT PATH THREADS SECONDS | submit PORT RECORDING "
                     "THREADS SECONDS | prove PORT FILE...\n");
        return 2;
    }
    const std::string mode = argv[1];
    const int port = std::atoi(argv[2]);
    if (mode == "reads" && argc == 6) {
        return timedLoad(std::atoi(argv[4]), std::atof(argv[5]), ReadRequest{port, argv[3]});
    }
    if (mode == "submit" && argc == 6) {
        return timedLoad(std::atoi(argv[4]), std::atof(argv[5]), SubmitRequest{port, readAll(argv[3])});
    }
    if (mode == "prove") {
        return prove(port, std::vector<std::string>(argv + 3, argv + argc));
    }
    std::fprintf(stderr, "ridgerun-board-load: unknown mode or arguments\n");
    return 2;
}
