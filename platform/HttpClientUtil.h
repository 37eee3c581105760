#pragma once

#include <string>

namespace rr {
class HttpClient;
class HttpResponse;
} // namespace rr

// Downloads the remote configuration chain into the writable directory: "base_conf.json", then (unless
// its ad version is 0) "ad_conf.json", one icon per promoted app and "game_url.json". Saved files are
// replaced atomically, so a failure keeps the earlier copy. Main thread only.
class HttpClientUtil {
public:
    static HttpClientUtil* getInstance();

    // Starts the download of one file of the chain; returns at once.
    void GetHttpFile(const std::string& name);
    // Handles one finished download (the HTTP client calls it on the main thread).
    void onHttpRequestFileCompleted(rr::HttpClient* client, rr::HttpResponse* response);

    // The server's base address, ending with "/" (default: the build's RIDGERUN_CONFIG_URL). An empty URL
    // switches downloads off. Returns false, keeping the old URL, for one that is not http(s) or lacks the
    // final "/".
    static bool setBaseUrl(const std::string& url);
    static const std::string& getBaseUrl();
    // Base URL, the path prefix chosen by the file name, then the name.
    static std::string urlForFile(const std::string& name);

private:
    HttpClientUtil() = default;

    void handleBaseConf(const std::string& body);
    void handleAdConf();

    static HttpClientUtil* m_pHttpClientUtil;
};
