#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

// Token buckets by name (a key, an address): `perMinute` requests a minute, up to `burst` at once.
class RateLimiter {
public:
    RateLimiter(double perMinute, double burst) : m_perSecond(perMinute / 60.0), m_burst(burst) {}

    // True when `who` may go on at `now` (seconds on a steady clock); otherwise false with the whole
    // seconds until it may.
    bool allow(const std::string& who, double now, int& retryAfterSeconds);

private:
    struct Bucket {
        double tokens = 0;
        double updated = 0;
    };

    double m_perSecond;
    double m_burst;
    std::mutex m_mutex;
    std::unordered_map<std::string, Bucket> m_buckets;
};
