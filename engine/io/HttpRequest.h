#pragma once

#include "engine/base/Ref.h"

#include <functional>
#include <string>

namespace rr {

class HttpClient;
class HttpResponse;

// One GET request: a URL, a tag the caller chooses, and the callback that receives the response on the
// main thread.
class HttpRequest : public Ref {
public:
    using ResponseCallback = std::function<void(HttpClient*, HttpResponse*)>;

    HttpRequest() = default;

    void setUrl(const std::string& url) { m_url = url; }
    const std::string& getUrl() const { return m_url; }
    void setTag(const std::string& tag) { m_tag = tag; }
    const std::string& getTag() const { return m_tag; }
    void setResponseCallback(ResponseCallback callback) { m_callback = std::move(callback); }
    const ResponseCallback& getResponseCallback() const { return m_callback; }

private:
    std::string m_url;
    std::string m_tag;
    ResponseCallback m_callback;
};

} // namespace rr
