#pragma once

#include "engine/scene/Action.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace rr {

// Runs every action of every node once per frame, in the order the actions were started. An action
// started during a frame is first advanced in the next one. Targets that are not running are paused.
class ActionManager {
public:
    Action* addAction(RefPtr<Action> action, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    size_t numberOfRunningActionsInTarget(const Node* target) const;
    // Makes room for `count` actions running at once, so that starting them later allocates nothing.
    void reserve(size_t count);

    void beginFrame(uint64_t frame) { m_frame = frame; }
    void update(double dt);
    // Actions that the last update advanced (of running targets).
    size_t advancedCount() const { return m_advanced; }

private:
    struct Entry {
        Node* target = nullptr;
        RefPtr<Action> action;
        uint64_t firstFrame = 0;
        bool removed = false;
    };
    void compact();

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::vector<std::unique_ptr<Entry>> m_spare;
    uint64_t m_frame = 0;
    int m_updating = 0;
    size_t m_advanced = 0;
};

} // namespace rr
