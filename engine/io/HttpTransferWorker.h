#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rr {

// What the worker needs of a request: plain copies, so nothing reference counted crosses threads.
struct HttpTransferJob {
    uint64_t id = 0;
    std::string url;
    long connectTimeoutMs = 0;
    long transferTimeoutMs = 0;
    long maxRedirects = 0;
    size_t maxBodySize = 0;
    std::string userAgent; // empty: none sent
    bool post = false;     // a POST of `body` as `contentType`, not a GET
    std::string body;
    std::string contentType;
};

struct HttpTransferResult {
    uint64_t id = 0;
    bool succeeded = false;
    long responseCode = 0;
    std::vector<char> body;
    std::string error;
};

// One thread that runs every transfer at once on a single multi handle. Internal to engine/io.
class HttpTransferWorker {
public:
    HttpTransferWorker();
    // Abandons transfers in flight and joins the thread.
    ~HttpTransferWorker();
    HttpTransferWorker(const HttpTransferWorker&) = delete;
    HttpTransferWorker& operator=(const HttpTransferWorker&) = delete;

    // Thread-safe; the transfer begins on the worker's next turn, which this call wakes.
    void submit(HttpTransferJob job);
    // Thread-safe; the results finished since the last call, in order of completion.
    std::vector<HttpTransferResult> takeFinished();

    // One transfer in flight, defined beside the transport code.
    struct Transfer;
    // Where the browser's transport (web build) hands in a finished transfer.
    void completeForBrowser(Transfer* transfer, HttpTransferResult result);
    // Desktop: the transfer library workers started from now on load (a missing one in tests).
    static void useLibraryForTesting(const std::string& name);

private:
    void run();
    void startIncoming();
    void collectFinished();
    void abandonAll();
    // Without a transfer library: every job fails with the reason, until the worker stops.
    void refuseAll(const std::string& reason);
    // With m_mutex held: the worker looks at its queue now.
    void wakeLocked();

    // Made and cleaned up by the worker's thread, which loads the library first.
    void* m_multi = nullptr;
    std::mutex m_mutex;
    std::deque<HttpTransferJob> m_incoming;
    std::vector<HttpTransferResult> m_finished;
    bool m_stopping = false;
    std::condition_variable m_wake;
    // Transfers in flight; touched by the worker thread only.
    std::vector<Transfer*> m_active;
    std::thread m_thread;
};

} // namespace rr
