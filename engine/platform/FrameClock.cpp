#include "engine/platform/FrameClock.h"

#include <algorithm>
#include <chrono>

namespace rr {

void FrameClock::followWallClock(Source source) {
    m_source = source ? std::move(source) : Source(&FrameClock::steadyMicros);
    m_following = true;
    m_started = false;
}

double FrameClock::nextInterval(double fixed) {
    if (!m_following) {
        return fixed;
    }
    const int64_t now = m_source();
    if (!m_started) {
        m_started = true;
        m_last = now;
        return fixed;
    }
    // Counted from the last frame's own time, so rounding to microseconds never drifts; a clock that
    // went back gives an empty frame.
    const int64_t interval = std::clamp<int64_t>(now - m_last, 0, kMaxIntervalMicros);
    m_last = now;
    return secondsFromMicros(interval);
}

int64_t FrameClock::steadyMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace rr
