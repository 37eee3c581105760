#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rr::test {

// A canned answer for one path: TestRoute(404, "gone"), TestRoute(200, body).delayed(500) ...
struct TestRoute {
    TestRoute() = default;
    TestRoute(int statusCode, std::string text) : status(statusCode), body(std::move(text)) {}

    TestRoute& delayed(int ms) { return delayMs = ms, *this; }
    TestRoute& claimingLength(long bytes) { return declaredLength = bytes, *this; }
    TestRoute& withoutLength() { return sendLength = false, *this; }
    TestRoute& redirectingTo(std::string target) { return location = std::move(target), *this; }
    TestRoute& heldUntilRequests(size_t count) { return holdUntilRequests = count, *this; }
    TestRoute& trickled(int ms) { return trickleMs = ms, *this; }
    TestRoute& resetAfter(size_t bytes) { return resetAfterBytes = bytes, *this; }

    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";
    // Waits this long before answering (the server stays responsive to other clients meanwhile).
    int delayMs = 0;
    // When set, Content-Length claims this many bytes (more than the body gives a truncated transfer).
    long declaredLength = -1;
    // False leaves Content-Length out: the body ends when the connection closes.
    bool sendLength = true;
    // A redirect target for status 301/302/307.
    std::string location;
    // Holds the answer until this many requests have reached the server in all (proof that a client
    // keeps several in flight); gives up after a few seconds and answers 503 instead.
    size_t holdUntilRequests = 0;
    // When set, the body goes out one byte at a time, this many milliseconds apart.
    int trickleMs = 0;
    // When set, the connection is reset (RST, not an orderly close) after this many bytes of the body.
    size_t resetAfterBytes = 0;
};

// A small HTTP/1.1 server on 127.0.0.1 with an ephemeral port, for tests: programmed routes first,
// then files under a directory, otherwise 404. One thread per connection, every answer closes the
// connection. Records the path of every request. Stops in its destructor.
class TestHttpServer {
public:
    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>/"
    std::string baseUrl() const;

    void serveDirectory(const std::string& dir);
    void setRoute(const std::string& path, TestRoute route);
    void removeRoute(const std::string& path);

    // Request targets in the order their connections were accepted (the order a client opened them),
    // e.g. "/android/10_base_conf.json".
    std::vector<std::string> accessLog() const;
    void clearAccessLog();

    // A port on 127.0.0.1 that nothing listens on (bound once, then closed).
    static int unusedPort();

private:
    void acceptLoop();
    void handle(int client, size_t sequence);
    bool findAnswer(const std::string& path, TestRoute& answer) const;
    void waitOrStop(int delayMs);
    bool waitForRequests(size_t count);

    int m_listener = -1;
    int m_wakePipe[2] = {-1, -1};
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_stopSignal;
    std::map<std::string, TestRoute> m_routes;
    std::string m_directory;
    std::map<size_t, std::string> m_accessLog;
    size_t m_nextSequence = 0;
    std::vector<std::thread> m_connections;
    std::thread m_acceptThread;
};

} // namespace rr::test
