#include "host/HttpClientUtil.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"
#include "engine/io/HttpResponse.h"
#include "engine/io/SettingsStore.h"
#include "state/JsonText.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"

#include <algorithm>
#include <cstdint>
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

// The promotion row draws icons at about 100 pixels; a bigger picture would only cost memory and the
// time to decode it on the frame loop (five of 50000 x 50000 once took 9.9 GB).
constexpr uint32_t kMaxIconPixels = 512;

uint32_t bigEndian32(const std::vector<char>& bytes, size_t at) {
    auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// The signature, then the IHDR chunk that must come first: its width and height are read before anything
// decodes the picture.
bool looksLikePng(const std::vector<char>& body) {
    constexpr size_t kHeaderEnd = sizeof kPngSignature + 8 + 13;
    if (body.size() < kHeaderEnd || std::memcmp(body.data(), kPngSignature, sizeof kPngSignature) != 0 ||
        std::memcmp(body.data() + 12, "IHDR", 4) != 0) {
        return false;
    }
    uint32_t width = bigEndian32(body, 16), height = bigEndian32(body, 20);
    if (width == 0 || height == 0 || width > kMaxIconPixels || height > kMaxIconPixels) {
        rr::Log::error(kTag, "an icon of %u x %u pixels is over the limit of %u x %u", width, height,
                       kMaxIconPixels, kMaxIconPixels);
        return false;
    }
    return true;
}

// Only names the chain itself makes are saved; anything else could leave the writable directory.
bool isSafeFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string pathPrefixFor(const std::string& name) {
    if (name == kBaseConfName || name == kAdConfName) {
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "android/%d_", kConfigVersion);
        return prefix;
    }
    if (name == kGameUrlName) {
        return "android/";
    }
    return "icon/";
}

// The built-in address is the sample server that scripts/play starts beside the game; run on its own,
// nothing answers there, which is no fault worth two error lines.
bool isAbsentSampleServer(const rr::HttpResponse& response) {
    return !baseUrl().empty() && baseUrl() == RIDGERUN_CONFIG_URL && response.getResponseCode() == 0;
}

bool isJsonArrayText(const std::vector<char>& body) {
    rapidjson::Document document;
    return parseJsonText(document, body.data(), body.size()) && document.IsArray();
}

bool saveInWritablePath(const std::string& name, const std::vector<char>& body) {
    rr::FileUtils* files = rr::FileUtils::getInstance();
    return files->writeDataToFile(std::vector<unsigned char>(body.begin(), body.end()),
                                  files->getWritablePath() + name);
}

} // namespace

HttpClientUtil* HttpClientUtil::m_pHttpClientUtil = nullptr;

// An empty body is saved as it is: the readers treat an empty file as an empty list.
bool HttpClientUtil::isAcceptableBody(const std::string& name, const std::vector<char>& body) {
    if (isJsonFile(name)) {
        return body.empty() || isJsonArrayText(body);
    }
    return looksLikePng(body);
}

HttpClientUtil* HttpClientUtil::getInstance() {
    if (!m_pHttpClientUtil) {
        m_pHttpClientUtil = new HttpClientUtil();
    }
    return m_pHttpClientUtil;
}

bool HttpClientUtil::setBaseUrl(const std::string& url) {
    bool web = startsWith(url, "http://") || startsWith(url, "https://");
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
        if (isAbsentSampleServer(*response)) {
            rr::Log::info(kTag, "no configuration server at %s (scripts/play serves the sample one): %s",
                          baseUrl().c_str(), response->getErrorBuffer());
            return;
        }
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
    } else if (name == kAdConfName) {
        // A broken body left the earlier copy in place: the chain goes on from that one.
        handleAdConf();
    }
}

void HttpClientUtil::handleBaseConf(const std::string& body) {
    std::vector<int> values = ReadFileUtil::getHttpConfDataFromStr(body);
    rr::SettingsStore* settings = rr::SettingsStore::getInstance();
    settings->setIntegerForKey(kKeyAdVersion, values[2]);
    settings->setIntegerForKey(kKeyShowRate, values[3]);
    if (values[2] != 0) {
        GetHttpFile(kAdConfName);
    }
}

void HttpClientUtil::handleAdConf() {
    // Every listed app gets its icon, up to a bound: the row shows three, and a list of thousands must not
    // start thousands of downloads and files. An id listed twice is fetched once.
    std::vector<int> fetched;
    std::vector<AdConfStruct> entries = ReadFileUtil::readAdConfData();
    for (const AdConfStruct& entry : entries) {
        if (std::find(fetched.begin(), fetched.end(), entry.id) != fetched.end()) {
            continue;
        }
        if (fetched.size() == kMaxIconsFetched) {
            rr::Log::warning(kTag, "%s lists %zu apps; icons are fetched for the first %zu", kAdConfName,
                             entries.size(), kMaxIconsFetched);
            break;
        }
        fetched.push_back(entry.id);
        GetHttpFile(std::to_string(entry.id) + ".png");
    }
    GetHttpFile(kGameUrlName);
}
