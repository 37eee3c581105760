#pragma once

#include "engine/base/RefPtr.h"
#include "engine/io/HttpRequest.h"
#include "engine/io/HttpResponse.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace rr {

class HttpTransferWorker;
struct HttpTransferResult;

// GET requests carried out on one worker thread, several at a time. Responses are queued and delivered
// to their callbacks only by dispatchCompleted() on the main thread (the Director calls it every frame);
// no callback ever runs on the worker.
//
// Limits: connect time-out 10 s, whole transfer 30 s, at most 5 redirects, TLS peers verified, bodies
// over 4 MiB refused. A truncated body or a non-2xx status is a failure.
class HttpClient {
public:
    static HttpClient* getInstance();

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the transfer at once (the worker starts with the first request, or again after shutdown).
    void send(RefPtr<HttpRequest> request);
    // Hands finished responses to their callbacks in order of completion; returns how many were delivered.
    size_t dispatchCompleted();
    // Requests sent and not yet delivered to their callback.
    size_t pendingCount() const { return m_pending.size(); }

    // Stops the worker: transfers in flight are abandoned and their callbacks never run.
    void shutdown();

    // Time-outs in milliseconds for transfers started from now on (tests use short ones).
    void setTimeouts(long connectTimeoutMs, long transferTimeoutMs);
    void setMaxBodySize(size_t bytes);
    // The User-Agent of transfers started from now on ("name/version"; empty sends none).
    void setUserAgent(std::string userAgent) { m_userAgent = std::move(userAgent); }
    // Back to the defaults above.
    void resetLimits();

    static constexpr long kDefaultConnectTimeoutMs = 10'000;
    static constexpr long kDefaultTransferTimeoutMs = 30'000;
    static constexpr long kMaxRedirects = 5;
    static constexpr size_t kDefaultMaxBodySize = 4u << 20;

private:
    void deliver(HttpTransferResult& result);

    std::unique_ptr<HttpTransferWorker> m_worker;
    // Requests are reference counted on the main thread only; the worker sees copies of their URLs.
    std::map<uint64_t, RefPtr<HttpRequest>> m_pending;
    uint64_t m_nextId = 1;
    long m_connectTimeoutMs = kDefaultConnectTimeoutMs;
    long m_transferTimeoutMs = kDefaultTransferTimeoutMs;
    size_t m_maxBodySize = kDefaultMaxBodySize;
    std::string m_userAgent;
};

} // namespace rr
