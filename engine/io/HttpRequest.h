#pragma once

#include "engine/base/Ref.h"

#include <functional>
#include <string>

namespace rr {

class HttpClient;
class HttpResponse;

// One request: a URL, a tag the caller chooses, and the callback that receives the response on the
// main thread. A GET, or a POST when it has a body.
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
    void setPostBody(std::string body, std::string contentType) {
        m_postBody = std::move(body);
        m_contentType = std::move(contentType);
        m_bPost = true;
    }
    bool isPost() const { return m_bPost; }
    const std::string& getPostBody() const { return m_postBody; }
    const std::string& getContentType() const { return m_contentType; }

private:
    std::string m_url;
    std::string m_tag;
    ResponseCallback m_callback;
    std::string m_postBody;
    std::string m_contentType;
    bool m_bPost = false;
};

} // namespace rr
