#include "game/RunTimers.h"

#include <algorithm>

namespace {

// The scheduler's tolerance: frame times are sums of doubles, and a tick due at exactly this frame must
// not slip to the next one by a rounding error.
constexpr double kTimeEpsilon = 1e-6;

} // namespace

RunTimers::Timer* RunTimers::find(const std::string& key) {
    for (Timer& timer : m_timers) {
        if (!timer.stopped && timer.key == key) {
            return &timer;
        }
    }
    return nullptr;
}

const RunTimers::Timer* RunTimers::find(const std::string& key) const {
    return const_cast<RunTimers*>(this)->find(key);
}

void RunTimers::start(const std::string& key, double interval, Callback callback) {
    if (Timer* running = find(key)) {
        running->interval = interval;
        return;
    }
    Timer timer;
    timer.key = key;
    timer.callback = std::move(callback);
    timer.interval = interval;
    // Started inside a frame (by a tick), it counts from the next one, as a scheduled callback does.
    timer.countsThisFrame = !m_inFrame;
    m_timers.push_back(std::move(timer));
}

void RunTimers::stop(const std::string& key) {
    if (Timer* timer = find(key)) {
        timer->stopped = true;
    }
    if (!m_inFrame) {
        std::erase_if(m_timers, [](const Timer& t) { return t.stopped; });
    }
}

void RunTimers::stopAll() {
    for (Timer& timer : m_timers) {
        timer.stopped = true;
    }
    if (!m_inFrame) {
        m_timers.clear();
    }
}

bool RunTimers::isRunning(const std::string& key) const {
    return find(key) != nullptr;
}

void RunTimers::beginFrame(double dt) {
    m_frame = dt;
    m_inFrame = true;
    for (Timer& timer : m_timers) {
        timer.firedInFrame = 0;
    }
}

void RunTimers::fireBefore(double timeIntoFrame) {
    fireDue(timeIntoFrame, false);
}

void RunTimers::endFrame() {
    fireDue(m_frame, true);
    for (Timer& timer : m_timers) {
        if (timer.countsThisFrame) {
            // As the scheduler counts: the frame added, then one interval off per tick.
            double elapsed = timer.elapsed + m_frame;
            for (int tick = 0; tick < timer.firedInFrame; ++tick) {
                elapsed = std::max(0.0, elapsed - timer.interval);
            }
            timer.elapsed = elapsed;
        }
        timer.countsThisFrame = true;
    }
    m_inFrame = false;
    std::erase_if(m_timers, [](const Timer& t) { return t.stopped; });
}

RunTimers::Timer* RunTimers::nextDue(double until, bool inclusive) {
    Timer* next = nullptr;
    double nextTime = 0;
    for (Timer& timer : m_timers) {
        if (timer.stopped || !timer.countsThisFrame || timer.interval <= 0) {
            continue;
        }
        // Game time this frame gives the timer up to `until`, against the ticks it has taken in it.
        const double reached = timer.elapsed + until;
        const double due = timer.interval * (timer.firedInFrame + 1);
        const bool isDue = inclusive ? reached + kTimeEpsilon >= due : reached - kTimeEpsilon > due;
        const double at = due - timer.elapsed;
        if (isDue && (!next || at < nextTime)) {
            next = &timer;
            nextTime = at;
        }
    }
    return next;
}

void RunTimers::fireDue(double until, bool inclusive) {
    while (Timer* timer = nextDue(until, inclusive)) {
        ++timer->firedInFrame;
        // A tick may stop or start timers (the run ends): the list may grow, so the callback is copied.
        Callback callback = timer->callback;
        callback();
    }
}
