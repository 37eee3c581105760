#include "engine/io/HttpTransferWorker.h"

#include <algorithm>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <utility>

namespace rr {

struct HttpTransferWorker::Transfer {
    CURL* easy = nullptr;
    HttpTransferJob job;
    std::vector<char> body;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() { curl_easy_cleanup(easy); }
};

namespace {

constexpr int kIdlePollMs = 1000;

void initialiseLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Refusing in the write callback aborts the transfer at once instead of downloading an endless body.
size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<HttpTransferWorker::Transfer*>(user);
    size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->job.maxBodySize) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->body.insert(transfer->body.end(), data, data + bytes);
    return bytes;
}

std::string tooLargeMessage(size_t limit) {
    return "response body larger than " + std::to_string(limit) + " bytes refused";
}

HttpTransferResult resultOf(HttpTransferWorker::Transfer& transfer, CURLcode code) {
    HttpTransferResult result;
    result.id = transfer.job.id;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &result.responseCode);
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        result.error = tooLargeMessage(transfer.job.maxBodySize);
    } else if (code != CURLE_OK) {
        result.error = transfer.errorBuffer[0] ? transfer.errorBuffer : curl_easy_strerror(code);
    } else if (result.responseCode < 200 || result.responseCode > 299) {
        result.error = "HTTP status " + std::to_string(result.responseCode);
    } else {
        result.succeeded = true;
    }
    result.body = std::move(transfer.body);
    return result;
}

void configure(HttpTransferWorker::Transfer& transfer) {
    CURL* easy = transfer.easy;
    const HttpTransferJob& job = transfer.job;
    curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, job.maxRedirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, job.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, job.transferTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.maxBodySize));
    if (!job.userAgent.empty()) {
        curl_easy_setopt(easy, CURLOPT_USERAGENT, job.userAgent.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
}

} // namespace

HttpTransferWorker::HttpTransferWorker() {
    initialiseLibraryOnce();
    m_multi = curl_multi_init();
    m_thread = std::thread([this] { run(); });
}

HttpTransferWorker::~HttpTransferWorker() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    curl_multi_wakeup(m_multi);
    m_thread.join();
    curl_multi_cleanup(m_multi);
}

void HttpTransferWorker::submit(HttpTransferJob job) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_incoming.push_back(std::move(job));
    }
    curl_multi_wakeup(m_multi);
}

std::vector<HttpTransferResult> HttpTransferWorker::takeFinished() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_finished, {});
}

void HttpTransferWorker::run() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping) {
                break;
            }
        }
        startIncoming();
        int running = 0;
        curl_multi_perform(m_multi, &running);
        collectFinished();
        curl_multi_poll(m_multi, nullptr, 0, kIdlePollMs, nullptr);
    }
    abandonAll();
}

void HttpTransferWorker::startIncoming() {
    std::deque<HttpTransferJob> jobs;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        jobs.swap(m_incoming);
    }
    for (HttpTransferJob& job : jobs) {
        auto transfer = std::make_unique<Transfer>();
        transfer->job = std::move(job);
        transfer->easy = curl_easy_init();
        if (!transfer->easy) {
            HttpTransferResult failure{transfer->job.id, false, 0, {}, "cannot create a transfer"};
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished.push_back(std::move(failure));
            continue;
        }
        configure(*transfer);
        curl_multi_add_handle(m_multi, transfer->easy);
        m_active.push_back(transfer.release());
    }
}

void HttpTransferWorker::collectFinished() {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        Transfer* raw = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
        std::unique_ptr<Transfer> transfer(raw);
        CURLcode code = message->data.result;
        curl_multi_remove_handle(m_multi, transfer->easy);
        m_active.erase(std::remove(m_active.begin(), m_active.end(), raw), m_active.end());
        HttpTransferResult result = resultOf(*transfer, code);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished.push_back(std::move(result));
    }
}

void HttpTransferWorker::abandonAll() {
    for (Transfer* raw : m_active) {
        std::unique_ptr<Transfer> transfer(raw);
        curl_multi_remove_handle(m_multi, transfer->easy);
    }
    m_active.clear();
}

} // namespace rr
