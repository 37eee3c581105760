/*
 * Runs the configuration downloads as a chain in which one finished file decides the next
 * requests. GetHttpFile tags a request with the file name, and the completion handler uses that
 * tag to check the body, save it and choose the next step. The base file's settings are taken from
 * the body itself, while the ad list is read back through ReadFileUtil after it has been saved.
 * The base URL is shared by all requests and read when each one is made, so a change affects later
 * requests only.
 */
#include "platform/HttpClientUtil.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"
#include "engine/io/SettingsStore.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"

#include <cstdio>
#include <cstring>
#include <rapidjson/document.h>

#ifndef RIDGERUN_CONFIG_URL
#define RIDGERUN_CONFIG_URL ""
#endif

namespace {

constexpr const char* kTag = "HttpClientUtil";
constexpr int kConfigVersion = 10;
constexpr const char* kBaseConfName = "base_conf.json";
constexpr const char* kAdConfName = "ad_conf.json";
constexpr const char* kGameUrlName = "game_url.json";
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The string is built on the first call, so it is ready even for a caller that runs during static
// initialisation.
std::string& baseUrl() {
    static std::string url = RIDGERUN_CONFIG_URL;
    return url;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool isJsonFile(const std::string& name) {
    return name == kBaseConfName || name == kAdConfName || name == kGameUrlName;
}

bool looksLikePng(const std::vector<char>& body) {
    // The size test comes first so that memcmp does not read past the end of a body shorter than
    // the 8-byte signature.
    return body.size() >= sizeof kPngSignature &&
           std::memcmp(body.data(), kPngSignature, sizeof kPngSignature) == 0;
}

// Only names the chain itself makes are saved; anything else could leave the writable directory.
bool isSafeFileName(const std::string& name) {
    // A slash would lead into another directory, and an embedded NUL would end the path early in a
    // C file call.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string pathPrefixFor(const std::string& name) {
    if (name == kBaseConfName || name == kAdConfName) {
        char prefix[32];
        // With version 10, "base_conf.json" becomes "android/10_base_conf.json". Even the longest
        // int fits the 32-byte buffer.
        std::snprintf(prefix, sizeof prefix, "android/%d_", kConfigVersion);
        return prefix;
    }
    if (name == kGameUrlName) {
        return "android/";
    }
    // Every name that is not one of the three JSON files counts as an icon, so "7.png" is
    // requested as "icon/7.png".
    return "icon/";
}

bool isJsonArrayText(const std::vector<char>& body) {
    rapidjson::Document document;
    // The length is passed because the body has no terminating NUL. Iterative parsing keeps deeply
    // nested input from using up the call stack.
    document.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());
    return !document.HasParseError() && document.IsArray();
}

// A body the readers could not use must not replace a good earlier copy; an empty body is saved as it
// is (the readers treat an empty file as an empty list).
bool isAcceptableBody(const std::string& name, const std::vector<char>& body) {
    if (isJsonFile(name)) {
        // Emptiness is tested first because the parser reports an empty document as an error.
        return body.empty() || isJsonArrayText(body);
    }
    return looksLikePng(body);
}

bool saveInWritablePath(const std::string& name, const std::vector<char>& body) {
    rr::FileUtils* files = rr::FileUtils::getInstance();
    return files->writeDataToFile(std::vector<unsigned char>(body.begin(), body.end()),
                                  files->getWritablePath() + name);
}

} // namespace

HttpClientUtil* HttpClientUtil::m_pHttpClientUtil = nullptr;

HttpClientUtil* HttpClientUtil::getInstance() {
    if (!m_pHttpClientUtil) {
        m_pHttpClientUtil = new HttpClientUtil();
    }
    return m_pHttpClientUtil;
}

bool HttpClientUtil::setBaseUrl(const std::string& url) {
    bool web = startsWith(url, "http://") || startsWith(url, "https://");
    // The empty test also guards back(), which is undefined on an empty string. The final "/"
    // matters because urlForFile joins the parts without adding one.
    if (!url.empty() && (!web || url.back() != '/')) {
        rr::Log::error(kTag, "configuration URL must be http(s) and end with \"/\": %s", url.c_str());
        return false;
    }
    baseUrl() = url;
    return true;
}

const std::string& HttpClientUtil::getBaseUrl() {
    return baseUrl();
}

std::string HttpClientUtil::urlForFile(const std::string& name) {
    return baseUrl() + pathPrefixFor(name) + name;
}

void HttpClientUtil::GetHttpFile(const std::string& name) {
    if (baseUrl().empty()) {
        rr::Log::info(kTag, "remote configuration switched off (no configuration URL); %s not requested",
                      name.c_str());
        return;
    }
    auto request = rr::makeRef<rr::HttpRequest>();
    request->setUrl(urlForFile(name));
    request->setTag(name);
    // The callback captures this, so the instance must outlive every pending request; the class
    // does not delete it.
    request->setResponseCallback([this](rr::HttpClient* client, rr::HttpResponse* response) {
        onHttpRequestFileCompleted(client, response);
    });
    rr::HttpClient::getInstance()->send(request);
}

void HttpClientUtil::onHttpRequestFileCompleted(rr::HttpClient*, rr::HttpResponse* response) {
    if (!response) {
        return;
    }
    if (!response->isSucceed()) {
        rr::Log::error(kTag, "response failed");
        rr::Log::error(kTag, "error buffer: %s", response->getErrorBuffer());
        return;
    }
    const std::string name = response->getHttpRequest()->getTag();
    const std::vector<char>& body = *response->getResponseData();
    if (!isSafeFileName(name)) {
        rr::Log::error(kTag, "refusing to save a download named '%s'", name.c_str());
        return;
    }
    // A refused body and a failed save end differently: after a refused body the base file is
    // still handled, but a failed save returns before any further step.
    bool acceptable = isAcceptableBody(name, body);
    if (!acceptable) {
        rr::Log::error(kTag, "%s is not a %s; keeping the earlier copy", name.c_str(),
                       isJsonFile(name) ? "JSON array" : "PNG image");
    } else if (!saveInWritablePath(name, body)) {
        rr::Log::error(kTag, "%s could not be saved; the chain stops here", name.c_str());
        return;
    }
    if (name == kBaseConfName) {
        // The settings come from the body; a broken base file falls back to the reader's defaults.
        handleBaseConf(std::string(body.begin(), body.end()));
    } else if (name == kAdConfName && acceptable) {
        // A refused ad list stops here; going on would request icons from the earlier saved list.
        handleAdConf();
    }
}

void HttpClientUtil::handleBaseConf(const std::string& body) {
    std::vector<int> values = ReadFileUtil::getHttpConfDataFromStr(body);
    rr::SettingsStore* settings = rr::SettingsStore::getInstance();
    // The reader must return at least four values for any body, broken or empty ones included,
    // because the indexes are not checked here.
    settings->setIntegerForKey(kKeyAdVersion, values[2]);
    settings->setIntegerForKey(kKeyShowRate, values[3]);
    // Only 0 ends the chain. A version of -1, at which addOwnAds shows no row, still fetches the
    // ad list.
    if (values[2] != 0) {
        GetHttpFile(kAdConfName);
    }
}

void HttpClientUtil::handleAdConf() {
    // The icon name must match the one addOwnAds looks up: id 7 is saved as "7.png".
    for (const AdConfStruct& entry : ReadFileUtil::readAdConfData()) {
        GetHttpFile(std::to_string(entry.id) + ".png");
    }
    // Requested without waiting for the icons, so a failed icon does not hold it back, and an
    // empty ad list still leads here.
    GetHttpFile(kGameUrlName);
}
