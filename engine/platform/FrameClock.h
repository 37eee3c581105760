#pragma once

#include <cstdint>
#include <functional>

namespace rr {

// The interval each frame hands the game clock. On the virtual clock (headless) every frame is the fixed
// animation interval, so a scripted run repeats exactly. Following the wall clock (a window, a browser),
// a frame is the real time since the last one, in whole microseconds so that a recording can keep it
// exactly, and at most kMaxIntervalMicros: a stall (a dragged window, a hidden tab, a debugger) is not
// a jump.
class FrameClock {
public:
    static constexpr int64_t kMaxIntervalMicros = 250000;
    // Microseconds on a monotonic clock.
    using Source = std::function<int64_t()>;

    // From now on frames follow `source`, or the process's steady clock when it is empty.
    void followWallClock(Source source = {});
    bool followsWallClock() const { return m_following; }

    // The interval of the frame about to run: `fixed` on the virtual clock, and for the first frame on
    // the wall clock (there is no last frame to count from); otherwise the time since the last call.
    double nextInterval(double fixed);

    // Whole microseconds as the seconds a frame runs for: the one conversion the recordings share.
    static double secondsFromMicros(int64_t micros) { return static_cast<double>(micros) / 1e6; }
    static int64_t steadyMicros();

private:
    Source m_source;
    bool m_following = false;
    bool m_started = false;
    int64_t m_last = 0;
};

} // namespace rr
