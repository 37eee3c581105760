#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/io/HttpRequest.h"

#include <string>
#include <vector>

namespace rr {

// The outcome of one request, handed to its callback. Succeeded only for a complete 2xx transfer; on
// failure the error buffer says why (refused, timed out, truncated, too large, HTTP status ...).
class HttpResponse : public Ref {
public:
    explicit HttpResponse(RefPtr<HttpRequest> request) : m_request(std::move(request)) {}

    bool isSucceed() const { return m_succeeded; }
    // The HTTP status, or 0 when no response came.
    long getResponseCode() const { return m_responseCode; }
    const std::vector<char>* getResponseData() const { return &m_data; }
    const char* getErrorBuffer() const { return m_error.c_str(); }
    HttpRequest* getHttpRequest() const { return m_request.get(); }

    void setSucceed(bool succeeded) { m_succeeded = succeeded; }
    void setResponseCode(long code) { m_responseCode = code; }
    void setResponseData(std::vector<char> data) { m_data = std::move(data); }
    void setErrorBuffer(std::string error) { m_error = std::move(error); }

private:
    RefPtr<HttpRequest> m_request;
    bool m_succeeded = false;
    long m_responseCode = 0;
    std::vector<char> m_data;
    std::string m_error;
};

} // namespace rr
