/*
 * Runs HTTP transfers on one thread of its own through libcurl, which that thread loads at run
 * time. Jobs enter through submit, wait in m_incoming, become Transfer objects in m_active and end
 * as results in m_finished until takeFinished empties it. m_mutex guards both queues, m_stopping
 * and changes to m_multi, while m_active belongs to the worker thread's own steps. Without libcurl
 * or a multi handle, refuseAll answers the jobs with an error instead. Destruction ends the loop,
 * drops what is in flight and joins the thread.
 */
#include "engine/io/HttpTransferWorker.h"

#include "engine/base/Log.h"
#include "engine/base/SharedLibrary.h"

#include <algorithm>
#include <cstdint>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <utility>

namespace rr {
namespace {

// libcurl and the thirty libraries behind it (TLS, Kerberos, LDAP, ...) are loaded by the worker's own
// thread when it starts, not by the program: start-up does not wait for them, and a machine without
// them plays without downloads.
struct CurlApi {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    // Called through this pointer, setopt bypasses the type-checking macro of curl's header. It is
    // variadic, so each argument must already have the exact type the option expects, hence the 1L
    // constants and the curl_off_t casts below.
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

constexpr const char* kTag = "HttpTransfer";
const char* const kLibrary = "libcurl.so.4";
std::string g_libraryName = kLibrary;
CurlApi g_curl;

// Stops at the first symbol that is lacking, so error names that one.
bool bindAll(SharedLibrary& library, CurlApi& api, std::string& error) {
    return library.bind(api.global_init, "curl_global_init", error) &&
           library.bind(api.easy_init, "curl_easy_init", error) &&
           library.bind(api.easy_cleanup, "curl_easy_cleanup", error) &&
           library.bind(api.easy_setopt, "curl_easy_setopt", error) &&
           library.bind(api.easy_getinfo, "curl_easy_getinfo", error) &&
           library.bind(api.easy_strerror, "curl_easy_strerror", error) &&
           library.bind(api.multi_init, "curl_multi_init", error) &&
           library.bind(api.multi_cleanup, "curl_multi_cleanup", error) &&
           library.bind(api.multi_wakeup, "curl_multi_wakeup", error) &&
           library.bind(api.multi_perform, "curl_multi_perform", error) &&
           library.bind(api.multi_poll, "curl_multi_poll", error) &&
           library.bind(api.multi_info_read, "curl_multi_info_read", error) &&
           library.bind(api.multi_add_handle, "curl_multi_add_handle", error) &&
           library.bind(api.multi_remove_handle, "curl_multi_remove_handle", error) &&
           library.bind(api.slist_append, "curl_slist_append", error) &&
           library.bind(api.slist_free_all, "curl_slist_free_all", error);
}

// OpenSSL, started by libcurl on this thread, frees its tables from an exit handler it registers as it
// starts. A program that ends while this thread is still starting libcurl would free them under it
// (a double free at exit). Started first without that handler, OpenSSL keeps its tables to the end of
// the process; a libcurl on another TLS library has no such symbol and is left as it is.
void startTlsWithoutExitHandler(SharedLibrary& library) {
    constexpr uint64_t kNoExitHandler = 0x00080000; // OPENSSL_INIT_NO_ATEXIT
    int (*initCrypto)(uint64_t, const void*) = nullptr;
    std::string ignored;
    // The lookup through libcurl's handle also covers the libraries it depends on, which is how
    // OpenSSL's symbol is found. Not finding it is no failure, so the error is dropped.
    if (library.bind(initCrypto, "OPENSSL_init_crypto", ignored)) {
        initCrypto(kNoExitHandler, nullptr);
    }
}

std::mutex g_loadMutex;
enum class LoadState { NotTried, Loaded, Missing };
LoadState g_loadState = LoadState::NotTried;

// Loads the library once per process (every worker after the first finds it ready, or finds it
// missing); the one log line says why there are no downloads.
const CurlApi* loadCurl() {
    // Held during the whole load, so a second worker starting meanwhile waits for the outcome
    // instead of loading again.
    std::lock_guard<std::mutex> lock(g_loadMutex);
    if (g_loadState == LoadState::NotTried) {
        SharedLibrary library;
        std::string error;
        // Filled locally and copied to g_curl only when complete, so a library lacking one symbol
        // never leaves a half-filled table there.
        CurlApi api;
        if (library.open(g_libraryName, error) && bindAll(library, api, error)) {
            // Must come before global_init, which would otherwise start OpenSSL with its exit
            // handler.
            startTlsWithoutExitHandler(library);
            api.global_init(CURL_GLOBAL_DEFAULT);
            g_curl = api;
            g_loadState = LoadState::Loaded;
        } else {
            Log::error(kTag, "cannot load %s (%s): no downloads in this run", g_libraryName.c_str(),
                       error.c_str());
            g_loadState = LoadState::Missing;
        }
    }
    return g_loadState == LoadState::Loaded ? &g_curl : nullptr;
}

} // namespace

// One transfer with everything libcurl points into while it runs: the job's body, the error
// buffer, the header list and the object itself as callback data. It must therefore stay at one
// address until its handle is cleaned up.
struct HttpTransferWorker::Transfer {
    CURL* easy = nullptr;
    HttpTransferJob job;
    std::vector<char> body;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr; // a POST's Content-Type

    ~Transfer() {
        // The handle goes first because it still refers to the header list. It may be null when
        // easy_init failed, which curl_easy_cleanup accepts.
        g_curl.easy_cleanup(easy);
        if (headers) {
            g_curl.slist_free_all(headers);
        }
    }
};

namespace {

// Upper bound on one wait; socket activity, a libcurl timer or a wake-up ends it sooner.
constexpr int kIdlePollMs = 1000;

// Refusing in the write callback aborts the transfer at once instead of downloading an endless body.
size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<HttpTransferWorker::Transfer*>(user);
    size_t bytes = size * count;
    // A body of exactly the limit is accepted. With a limit of 4194304 and 4194300 bytes held, a
    // block of 4 still fits and a block of 5 ends the transfer.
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
    g_curl.easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &result.responseCode);
    // Tested first because a refusal in appendBody reaches here as a general write error, which
    // would hide the real reason. CURLE_FILESIZE_EXCEEDED is the same refusal made by libcurl from
    // the announced length.
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        result.error = tooLargeMessage(transfer.job.maxBodySize);
    } else if (code != CURLE_OK) {
        // The buffer holds the more detailed text but may be empty; then the generic text for the
        // code is used.
        result.error = transfer.errorBuffer[0] ? transfer.errorBuffer : g_curl.easy_strerror(code);
    } else if (result.responseCode < 200 || result.responseCode > 299) {
        result.error = "HTTP status " + std::to_string(result.responseCode);
    } else {
        result.succeeded = true;
    }
    // Handed over on failure too, so an error page or a partial body reaches the caller.
    result.body = std::move(transfer.body);
    return result;
}

void configure(HttpTransferWorker::Transfer& transfer) {
    CURL* easy = transfer.easy;
    const HttpTransferJob& job = transfer.job;
    g_curl.easy_setopt(easy, CURLOPT_URL, job.url.c_str());
    if (job.post) {
        // The body lives in the job, which lives as long as the transfer.
        g_curl.easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying the data, and the explicit size lets the body
        // contain zero bytes.
        g_curl.easy_setopt(easy, CURLOPT_POSTFIELDS, job.body.data());
        g_curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
        const std::string header = "Content-Type: " + job.contentType;
        transfer.headers = g_curl.slist_append(nullptr, header.c_str());
        g_curl.easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
        // A redirected POST is not sent again: the board's address is the one set.
        g_curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    } else {
        g_curl.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        g_curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    }
    g_curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Applies to redirect targets, so a server cannot send a GET on to another scheme such as
    // file.
    g_curl.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    g_curl.easy_setopt(easy, CURLOPT_MAXREDIRS, job.maxRedirects);
    g_curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, job.connectTimeoutMs);
    g_curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, job.transferTimeoutMs);
    g_curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate match the host name, in addition to the chain check
    // above.
    g_curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its time-outs, which do not suit a program with several
    // threads.
    g_curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Works only where the size is known beforehand; appendBody enforces the same limit on bodies
    // of unannounced length.
    g_curl.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.maxBodySize));
    if (!job.userAgent.empty()) {
        g_curl.easy_setopt(easy, CURLOPT_USERAGENT, job.userAgent.c_str());
    }
    g_curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    g_curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    g_curl.easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    // Lets collectFinished get from a finished easy handle back to its Transfer.
    g_curl.easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
}

} // namespace

void HttpTransferWorker::useLibraryForTesting(const std::string& name) {
    // The lock loadCurl takes, so name and state change together; the next load tries again even
    // after an earlier one failed.
    std::lock_guard<std::mutex> lock(g_loadMutex);
    g_libraryName = name;
    // Workers running on the library loaded before keep it: it is never unloaded.
    g_loadState = LoadState::NotTried;
}

HttpTransferWorker::HttpTransferWorker() {
    m_thread = std::thread([this] { run(); });
}

HttpTransferWorker::~HttpTransferWorker() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        wakeLocked();
    }
    // Joined outside the block above: the thread needs m_mutex to see m_stopping, so joining with
    // it held would deadlock. A library load in progress is waited out.
    m_thread.join();
}

// The caller holds m_mutex, which keeps run from clearing and freeing m_multi between the test and
// the call. The worker waits either in multi_poll or, in refuseAll, on m_wake, so both are
// signalled.
void HttpTransferWorker::wakeLocked() {
    if (m_multi) {
        g_curl.multi_wakeup(m_multi);
    }
    m_wake.notify_one();
}

void HttpTransferWorker::submit(HttpTransferJob job) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_incoming.push_back(std::move(job));
    wakeLocked();
}

std::vector<HttpTransferResult> HttpTransferWorker::takeFinished() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_finished, {});
}

void HttpTransferWorker::run() {
    const CurlApi* curl = loadCurl();
    void* multi = curl ? curl->multi_init() : nullptr;
    if (!multi) {
        refuseAll(curl ? "cannot start transfers" : "downloads are off: the transfer library is missing");
        return;
    }
    {
        // Jobs submitted before this point could not wake the multi handle, but they are not lost:
        // the loop reads m_stopping and m_incoming before it first waits.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_multi = multi;
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping) {
                break;
            }
        }
        startIncoming();
        int running = 0;
        g_curl.multi_perform(m_multi, &running);
        collectFinished();
        // A wake-up sent while no poll is running makes the next poll return at once, so a job
        // submitted after startIncoming does not wait out the interval.
        g_curl.multi_poll(m_multi, nullptr, 0, kIdlePollMs, nullptr);
    }
    abandonAll();
    {
        // Cleared under the lock before the cleanup, so wakeLocked cannot use a handle that is
        // being freed.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_multi = nullptr;
    }
    g_curl.multi_cleanup(multi);
}

void HttpTransferWorker::refuseAll(const std::string& reason) {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // The condition is checked before sleeping, so jobs queued while the library was loading
        // are answered straight away.
        m_wake.wait(lock, [this] { return m_stopping || !m_incoming.empty(); });
        for (HttpTransferJob& job : m_incoming) {
            m_finished.push_back(HttpTransferResult{job.id, false, 0, {}, reason});
        }
        m_incoming.clear();
        if (m_stopping) {
            return;
        }
    }
}

void HttpTransferWorker::startIncoming() {
    std::deque<HttpTransferJob> jobs;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Taking the whole queue at once keeps the lock short; submit is not held up while
        // transfers are set up.
        jobs.swap(m_incoming);
    }
    for (HttpTransferJob& job : jobs) {
        auto transfer = std::make_unique<Transfer>();
        transfer->job = std::move(job);
        transfer->easy = g_curl.easy_init();
        if (!transfer->easy) {
            // The id is read from transfer->job because job has been moved from.
            HttpTransferResult failure{transfer->job.id, false, 0, {}, "cannot create a transfer"};
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished.push_back(std::move(failure));
            continue;
        }
        configure(*transfer);
        g_curl.multi_add_handle(m_multi, transfer->easy);
        // From here m_active owns the raw pointer, until collectFinished or abandonAll takes it
        // back.
        m_active.push_back(transfer.release());
    }
}

void HttpTransferWorker::collectFinished() {
    int queued = 0;
    while (CURLMsg* message = g_curl.multi_info_read(m_multi, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        Transfer* raw = nullptr;
        g_curl.easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
        std::unique_ptr<Transfer> transfer(raw);
        // Read before the handle is removed, because the message does not survive
        // multi_remove_handle.
        CURLcode code = message->data.result;
        g_curl.multi_remove_handle(m_multi, transfer->easy);
        // The entry must go before transfer frees the object, or abandonAll would later free it a
        // second time.
        m_active.erase(std::remove(m_active.begin(), m_active.end(), raw), m_active.end());
        HttpTransferResult result = resultOf(*transfer, code);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished.push_back(std::move(result));
    }
}

void HttpTransferWorker::abandonAll() {
    // Each handle leaves the multi handle before it is cleaned up, and all must be gone before run
    // frees the multi handle. No results are queued for these jobs.
    for (Transfer* raw : m_active) {
        std::unique_ptr<Transfer> transfer(raw);
        g_curl.multi_remove_handle(m_multi, transfer->easy);
    }
    m_active.clear();
}

} // namespace rr
