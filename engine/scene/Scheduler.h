#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rr {

class Node;

// Per-frame updates and interval callbacks on the virtual clock, each bound to a target node and a key.
// Within a frame, updates run first and then interval callbacks, each in the order they were scheduled.
// A callback scheduled during a frame first counts time from the next frame, so intervals and delays are
// exact multiples of the frame step. Callbacks of targets that are not running are paused.
class Scheduler {
public:
    using Callback = std::function<void(float)>;

    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);
    // interval 0 fires every frame; repeat < 0 fires forever, otherwise repeat + 1 times in all.
    // Scheduling a key that exists only changes its interval.
    void schedule(Node* target, Callback callback, double interval, const std::string& key, int repeat = -1);
    void unschedule(Node* target, const std::string& key);
    bool isScheduled(const Node* target, const std::string& key) const;
    void unscheduleAllForTarget(Node* target);
    size_t scheduledCount(const Node* target) const;

    void beginFrame(uint64_t frame) { m_frame = frame; }
    void update(double dt);

private:
    struct Entry {
        Node* target = nullptr;
        std::string key;
        Callback callback;
        double interval = 0;
        double elapsed = 0;
        int repeatLeft = -1;
        uint64_t firstFrame = 0;
        bool isUpdate = false;
        bool removed = false;
    };

    Entry* find(const Node* target, const std::string& key) const;
    void fire(Entry& entry, double dt);
    void compact();

    std::vector<std::unique_ptr<Entry>> m_entries;
    uint64_t m_frame = 0;
    int m_updating = 0;
};

} // namespace rr
