#pragma once

#include <functional>
#include <string>
#include <vector>

// The run's own timers: the pedal ramps, the fuel use and the engine sound. They count game time as the
// scheduler's timers do (also while the run is paused), but the driving scene runs them between the
// physics steps of its frame: a tick fires before the first step that falls after it is due, so it
// changes the simulation on the same step whatever the frame rate. A tick due after the frame's last
// step fires once the frame's stages have run, which is where every tick of a 60 Hz frame fires.
class RunTimers {
public:
    using Callback = std::function<void()>;

    // Starts `key` ticking every `interval` seconds of game time, counted from the next frame. A key that
    // runs keeps its phase and callback and takes the new interval.
    void start(const std::string& key, double interval, Callback callback);
    void stop(const std::string& key);
    void stopAll();
    bool isRunning(const std::string& key) const;

    // One frame of `dt` seconds: beginFrame, then fireBefore(t) before each physics step (t seconds into
    // the frame, rising), then endFrame, which fires the ticks due up to the frame's end.
    void beginFrame(double dt);
    void fireBefore(double timeIntoFrame);
    void endFrame();

private:
    struct Timer {
        std::string key;
        Callback callback;
        double interval = 0;
        double elapsed = 0; // since its last tick, at the start of the frame
        int firedInFrame = 0;
        bool countsThisFrame = false;
        bool stopped = false;
    };

    // Fires, earliest first (ties in start order), every tick due before `until` (strictly, by more than
    // the tolerance) or, when `inclusive`, up to it.
    void fireDue(double until, bool inclusive);
    Timer* nextDue(double until, bool inclusive);
    Timer* find(const std::string& key);
    const Timer* find(const std::string& key) const;

    std::vector<Timer> m_timers;
    double m_frame = 0;
    bool m_inFrame = false;
};
