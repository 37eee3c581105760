/*
 * Ties requests on the main thread to transfers on a worker. send copies what the transfer needs
 * into a job and files the request in m_pending under a fresh id; dispatchCompleted later matches
 * finished results to requests by that id and runs their callbacks. Only the id and plain copies
 * cross between the threads.
 */
#include "engine/io/HttpClient.h"

#include "engine/base/Log.h"
#include "engine/io/HttpTransferWorker.h"

namespace rr {

HttpClient* HttpClient::getInstance() {
    static HttpClient instance;
    return &instance;
}

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
    shutdown();
}

void HttpClient::send(RefPtr<HttpRequest> request) {
    if (!request) {
        Log::warning("HttpClient", "send called without a request");
        return;
    }
    if (!m_worker) {
        m_worker = std::make_unique<HttpTransferWorker>();
    }
    uint64_t id = m_nextId++;
    // The limits are copied into the job, so later changes to them leave this transfer alone.
    HttpTransferJob job;
    job.id = id;
    job.url = request->getUrl();
    job.connectTimeoutMs = m_connectTimeoutMs;
    job.transferTimeoutMs = m_transferTimeoutMs;
    job.maxRedirects = kMaxRedirects;
    job.maxBodySize = m_maxBodySize;
    job.userAgent = m_userAgent;
    job.post = request->isPost();
    job.body = request->getPostBody();
    job.contentType = request->getContentType();
    m_pending.emplace(id, std::move(request));
    m_worker->submit(std::move(job));
}

size_t HttpClient::dispatchCompleted() {
    if (!m_worker) {
        return 0;
    }
    // The batch is held locally, so a callback may call send or even shutdown while the loop runs.
    std::vector<HttpTransferResult> finished = m_worker->takeFinished();
    for (HttpTransferResult& result : finished) {
        deliver(result);
    }
    return finished.size();
}

// The request leaves the pending list before its callback runs, so a callback that sends follow-up
// requests sees an accurate count.
void HttpClient::deliver(HttpTransferResult& result) {
    auto found = m_pending.find(result.id);
    // Happens when an earlier callback of the same batch called shutdown, which emptied m_pending.
    if (found == m_pending.end()) {
        return;
    }
    // The response takes over the reference from the map, which keeps the request alive through
    // its callback.
    auto response = makeRef<HttpResponse>(std::move(found->second));
    m_pending.erase(found);
    response->setSucceed(result.succeeded);
    response->setResponseCode(result.responseCode);
    response->setResponseData(std::move(result.body));
    response->setErrorBuffer(std::move(result.error));
    // A copy, because the callback may replace the request's own callback while it runs.
    HttpRequest::ResponseCallback callback = response->getHttpRequest()->getResponseCallback();
    if (callback) {
        callback(this, response.get());
    }
}

void HttpClient::shutdown() {
    // Destroying the worker joins its thread, so no transfer is running once the requests are
    // released.
    m_worker.reset();
    m_pending.clear();
}

void HttpClient::setTimeouts(long connectTimeoutMs, long transferTimeoutMs) {
    m_connectTimeoutMs = connectTimeoutMs;
    m_transferTimeoutMs = transferTimeoutMs;
}

void HttpClient::setMaxBodySize(size_t bytes) {
    m_maxBodySize = bytes;
}

// The User-Agent is not a limit and stays as set.
void HttpClient::resetLimits() {
    m_connectTimeoutMs = kDefaultConnectTimeoutMs;
    m_transferTimeoutMs = kDefaultTransferTimeoutMs;
    m_maxBodySize = kDefaultMaxBodySize;
}

} // namespace rr
