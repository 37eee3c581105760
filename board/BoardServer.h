#pragma once

#include "board/BoardStore.h"
#include "board/ProverPool.h"
#include "board/RateLimiter.h"

#include <atomic>
#include <memory>
#include <string>

namespace httplib {
class Server;
class Request;
class Response;
} // namespace httplib

// The board's HTTP face: POST /runs, POST /names, GET /runs/ID, GET /boards/MAP/CAR, GET /health. Submissions
// are checked for what is cheap (size, name, signature, rate, a second submission) and queued; the workers
// prove them later.
class BoardServer {
public:
    struct Options {
        size_t maxRecordingBytes = 1u << 20;
        double submissionsPerMinutePerKey = 6;
        double submissionsPerMinutePerAddress = 30;
        // Reads (GET /boards, GET /runs/ID): a game asks a few a minute; a page of many cards a burst.
        double readsPerMinutePerAddress = 600;
        double readsPerMinutePerKey = 120; // a board read that names its player's key
        int maxTop = 100;
        // The one web page origin ("http://host:port") whose scripts may call the board (CORS); "" for
        // none. Other origins' pages get no CORS headers, so their browsers keep the answers from them.
        std::string allowedOrigin;
    };

    BoardServer(BoardStore& store, ProverPool& pool, Options options);
    ~BoardServer();

    // Binds `host`:`port` (0: any free one); returns the port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(). Call serve() once; stop() from another thread, at most once, after serve() has
    // been called or while it is about to be (stop() waits for it to run).
    void serve();
    void stop();

private:
    void submit(const httplib::Request& request, httplib::Response& response);
    void claimName(const httplib::Request& request, httplib::Response& response);
    void showRun(const httplib::Request& request, httplib::Response& response);
    void showBoard(const httplib::Request& request, httplib::Response& response);
    void showHealth(httplib::Response& response);
    void allowOrigin(const httplib::Request& request, httplib::Response& response) const;
    bool limited(RateLimiter& limiter, const std::string& who, const char* what, httplib::Response& response);

    BoardStore& m_store;
    ProverPool& m_pool;
    Options m_options;
    RateLimiter m_keyLimiter;
    RateLimiter m_addressLimiter;
    RateLimiter m_readAddressLimiter;
    RateLimiter m_readKeyLimiter;
    std::unique_ptr<httplib::Server> m_server;
    std::atomic<bool> m_served{false};
};
