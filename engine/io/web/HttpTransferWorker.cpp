// The transfer worker of the web build: the browser's fetch instead of libcurl. Transfers run on the
// page's event loop and finish between frames, so nothing here needs a thread. The browser follows
// redirects itself and allows only http(s) from a page; the whole-transfer time-out covers connecting too.
#include "engine/io/HttpTransferWorker.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace rr {

struct HttpTransferWorker::Transfer {
    HttpTransferWorker* owner = nullptr;
    HttpTransferJob job;
    emscripten_fetch_t* fetch = nullptr;
};

namespace {

HttpTransferResult resultOf(const HttpTransferJob& job, const emscripten_fetch_t& fetch) {
    HttpTransferResult result;
    result.id = job.id;
    result.responseCode = fetch.status;
    auto size = static_cast<size_t>(fetch.numBytes);
    if (fetch.status == 0) {
        result.error =
            fetch.statusText[0] ? fetch.statusText : "the transfer failed (network error or time-out)";
    } else if (fetch.status < 200 || fetch.status > 299) {
        result.error = "HTTP status " + std::to_string(fetch.status);
    } else if (size > job.maxBodySize) {
        result.error = "response body larger than " + std::to_string(job.maxBodySize) + " bytes refused";
    } else {
        result.succeeded = true;
        result.body.assign(fetch.data, fetch.data + size);
    }
    return result;
}

void finished(emscripten_fetch_t* fetch) {
    auto* transfer = static_cast<HttpTransferWorker::Transfer*>(fetch->userData);
    transfer->owner->completeForBrowser(transfer, resultOf(transfer->job, *fetch));
}

} // namespace

HttpTransferWorker::HttpTransferWorker() = default;

HttpTransferWorker::~HttpTransferWorker() {
    for (Transfer* transfer : m_active) {
        emscripten_fetch_close(transfer->fetch);
        delete transfer;
    }
}

void HttpTransferWorker::submit(HttpTransferJob job) {
    auto* transfer = new Transfer;
    transfer->owner = this;
    transfer->job = std::move(job);
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, transfer->job.post ? "POST" : "GET");
    const char* headers[] = {"Content-Type", transfer->job.contentType.c_str(), nullptr};
    if (transfer->job.post) {
        // The body and the header texts live in the job, which lives as long as the transfer.
        attr.requestData = transfer->job.body.data();
        attr.requestDataSize = transfer->job.body.size();
        attr.requestHeaders = headers;
    }
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(transfer->job.transferTimeoutMs);
    attr.onsuccess = finished;
    attr.onerror = finished;
    attr.userData = transfer;
    m_active.push_back(transfer);
    // The callbacks come later, from the page's event loop, never from inside this call.
    transfer->fetch = emscripten_fetch(&attr, transfer->job.url.c_str());
}

void HttpTransferWorker::completeForBrowser(Transfer* transfer, HttpTransferResult result) {
    m_active.erase(std::remove(m_active.begin(), m_active.end(), transfer), m_active.end());
    emscripten_fetch_close(transfer->fetch);
    delete transfer;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_finished.push_back(std::move(result));
}

std::vector<HttpTransferResult> HttpTransferWorker::takeFinished() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_finished, {});
}

} // namespace rr
