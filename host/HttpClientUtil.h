#pragma once

#include <cstddef>
#include <string>
#include <vector>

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

    // At most this many icons are fetched per chain, in list order (the promotion row shows three).
    static constexpr size_t kMaxIconsFetched = 32;

    // Whether a downloaded body may replace the saved copy of name: a JSON file must be an array, an icon
    // a PNG within the icon size limit. A body the readers could not use keeps the good earlier copy.
    static bool isAcceptableBody(const std::string& name, const std::vector<char>& body);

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
