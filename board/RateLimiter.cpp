#include "board/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace {

// Past this many names the full buckets are dropped, so many one-time senders cannot grow the map.
constexpr size_t kPruneAt = 100000;

} // namespace

bool RateLimiter::allow(const std::string& who, double now, int& retryAfterSeconds) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_buckets.size() >= kPruneAt) {
        std::erase_if(m_buckets, [this, now](const auto& entry) {
            return entry.second.tokens + (now - entry.second.updated) * m_perSecond >= m_burst;
        });
    }
    auto [it, inserted] = m_buckets.try_emplace(who, Bucket{m_burst, now});
    Bucket& bucket = it->second;
    bucket.tokens = std::min(m_burst, bucket.tokens + (now - bucket.updated) * m_perSecond);
    bucket.updated = now;
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return true;
    }
    retryAfterSeconds = std::max(1, static_cast<int>(std::ceil((1.0 - bucket.tokens) / m_perSecond)));
    return false;
}
