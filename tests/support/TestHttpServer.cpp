/*
 * Runs a small HTTP server on the loopback address, with answers that tests can delay, slow down
 * or cut short. One thread accepts connections and starts a thread for each, which reads the
 * request, logs its path, picks an answer from the routes or the served directory, sends it and
 * closes. One mutex guards routes, directory, log and connection list. One condition variable
 * reports both new requests and shutdown, so its waiters check what they are waiting for.
 */
#include "support/TestHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace rr::test {
namespace {

// Tested before each read, so a head can exceed it by nearly one 2048-byte buffer.
constexpr size_t kMaxRequestHead = 16 * 1024;

const char* reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

bool sendAll(int fd, const std::string& bytes) {
    size_t offset = 0;
    while (offset < bytes.size()) {
        // One send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to
        // a closed connection into an error instead of a signal that would end the test process.
        ssize_t sent = ::send(fd, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        offset += static_cast<size_t>(sent);
    }
    return true;
}

std::string readRequestHead(int fd) {
    std::string head;
    char buffer[2048];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestHead) {
        ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
        if (received < 0 && errno == EINTR) {
            continue;
        }
        // Closed, failed or timed out: the caller gets whatever has arrived, possibly nothing.
        if (received <= 0) {
            break;
        }
        head.append(buffer, static_cast<size_t>(received));
    }
    return head;
}

// "GET /a/b HTTP/1.1" -> "/a/b"
std::string requestTarget(const std::string& head) {
    size_t first = head.find(' ');
    // Keeps "not found" as it is, because npos + 1 would wrap to 0 and search from the start.
    size_t second = first == std::string::npos ? first : head.find(' ', first + 1);
    if (second == std::string::npos) {
        return "";
    }
    return head.substr(first + 1, second - first - 1);
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::string responseHead(const TestRoute& route) {
    std::string head = "HTTP/1.1 " + std::to_string(route.status) + " " + reasonPhrase(route.status) + "\r\n";
    head += "Content-Type: " + route.contentType + "\r\n";
    if (route.sendLength) {
        // A non-negative declaredLength replaces the real size, even when it is wrong: 100 for a
        // 10-byte body leaves the client expecting 90 bytes more.
        long length = route.declaredLength >= 0 ? route.declaredLength : static_cast<long>(route.body.size());
        head += "Content-Length: " + std::to_string(length) + "\r\n";
    }
    if (!route.location.empty()) {
        head += "Location: " + route.location + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    return head;
}

} // namespace

TestHttpServer::TestHttpServer() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname then reads back which it was.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 64) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(m_wakePipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("test HTTP server cannot listen on 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

// The order matters. The flag and notify end the waits in the connection threads, and the byte in
// the pipe ends the poll. The accept thread is joined first, because it adds to m_connections;
// once it is gone the list can be walked, and the descriptors are closed when no thread uses them.
TestHttpServer::~TestHttpServer() {
    {
        // Taken so that a waiter cannot test the flag, miss the notify and then go to sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_stopSignal.notify_all();
    char wake = 1;
    [[maybe_unused]] ssize_t ignored = ::write(m_wakePipe[1], &wake, 1);
    m_acceptThread.join();
    for (std::thread& connection : m_connections) {
        connection.join();
    }
    ::close(m_listener);
    ::close(m_wakePipe[0]);
    ::close(m_wakePipe[1]);
}

std::string TestHttpServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

void TestHttpServer::serveDirectory(const std::string& dir) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_directory = dir;
}

void TestHttpServer::setRoute(const std::string& path, TestRoute route) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes[path] = std::move(route);
}

void TestHttpServer::removeRoute(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes.erase(path);
}

std::vector<std::string> TestHttpServer::accessLog() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> paths;
    for (const auto& [sequence, path] : m_accessLog) {
        paths.push_back(path);
    }
    return paths;
}

void TestHttpServer::clearAccessLog() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accessLog.clear();
}

// Binds to a port chosen by the system and closes the socket at once, so nothing of this server
// listens on the returned number.
int TestHttpServer::unusedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

void TestHttpServer::acceptLoop() {
    while (!m_stopping) {
        pollfd watched[2] = {{m_listener, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            continue;
        }
        // Checked before the listener, so a stop request wins over a connection that is waiting.
        if (watched[1].revents != 0) {
            break;
        }
        int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        // Ends a read after five seconds of silence, so an idle client cannot block its thread,
        // and the join in the destructor, forever.
        timeval receiveLimit{5, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &receiveLimit, sizeof receiveLimit);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Numbered at accept, so each connection has its own log entry however the threads
        // interleave.
        size_t sequence = m_nextSequence++;
        m_connections.emplace_back([this, client, sequence] { handle(client, sequence); });
    }
}

bool TestHttpServer::findAnswer(const std::string& path, TestRoute& answer) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A route hides a file of the same path, which shows again once the route is removed. If
    // neither fits, the caller makes the 404.
    if (auto route = m_routes.find(path); route != m_routes.end()) {
        answer = route->second;
        return true;
    }
    if (!m_directory.empty() && path.find("..") == std::string::npos &&
        readFile(m_directory + path, answer.body)) {
        answer.status = 200;
        return true;
    }
    return false;
}

void TestHttpServer::waitOrStop(int delayMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate keeps a notify for a new request from cutting the delay short; just shutdown
    // does.
    m_stopSignal.wait_for(lock, std::chrono::milliseconds(delayMs), [this] { return m_stopping.load(); });
}

// The caller's own request is already logged and counts: with 2, the first request is held until a
// second is logged. Gives false after five seconds or on shutdown.
bool TestHttpServer::waitForRequests(size_t count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_stopSignal.wait_for(lock, std::chrono::seconds(5), [&] {
        return m_stopping || m_accessLog.size() >= count;
    }) && !m_stopping;
}

void TestHttpServer::handle(int client, size_t sequence) {
    std::string target = requestTarget(readRequestHead(client));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_accessLog[sequence] = target;
    }
    m_stopSignal.notify_all();
    TestRoute answer;
    if (!findAnswer(target, answer)) {
        answer.status = 404;
        answer.body = "not found";
    }
    if (answer.delayMs > 0) {
        waitOrStop(answer.delayMs);
    }
    if (answer.holdUntilRequests > 0 && !waitForRequests(answer.holdUntilRequests)) {
        answer.status = 503;
        answer.body = "gave up waiting for the other requests";
    }
    // Cuts a copy, because the head takes its length from answer.body: a 100-byte body with
    // resetAfterBytes 10 still announces 100 and sends 10.
    std::string body = answer.body;
    if (answer.resetAfterBytes > 0) {
        body.resize(std::min(body.size(), answer.resetAfterBytes));
    }
    if (!m_stopping && sendAll(client, responseHead(answer))) {
        if (answer.trickleMs > 0) {
            // Sends one byte at a time with a pause after each, and stops early when the client is
            // gone or the server shuts down.
            for (size_t i = 0; i < body.size() && !m_stopping && sendAll(client, body.substr(i, 1)); ++i) {
                waitOrStop(answer.trickleMs);
            }
        } else {
            sendAll(client, body);
        }
    }
    if (answer.resetAfterBytes > 0) {
        // Lingering for zero seconds makes close reset the connection, so the client sees an error
        // rather than a normal end.
        linger reset{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(client);
        return;
    }
    ::shutdown(client, SHUT_WR);
    ::close(client);
}

} // namespace rr::test
