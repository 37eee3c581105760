#include "engine/scene/ActionManager.h"

#include "engine/scene/Node.h"

#include <algorithm>

namespace rr {

Action* ActionManager::addAction(RefPtr<Action> action, Node* target) {
    if (!action || !target) {
        return nullptr;
    }
    // An entry let go of earlier is used again, so starting an action allocates nothing once warm.
    std::unique_ptr<Entry> entry;
    if (m_spare.empty()) {
        entry = std::make_unique<Entry>();
    } else {
        entry = std::move(m_spare.back());
        m_spare.pop_back();
        *entry = Entry();
    }
    entry->target = target;
    entry->action = std::move(action);
    entry->firstFrame = m_frame + 1;
    entry->action->startWithTarget(target);
    Action* raw = entry->action.get();
    m_entries.push_back(std::move(entry));
    return raw;
}

void ActionManager::reserve(size_t count) {
    m_entries.reserve(count);
    m_spare.reserve(count);
    while (m_entries.size() + m_spare.size() < count) {
        m_spare.push_back(std::make_unique<Entry>());
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (auto& entry : m_entries) {
        if (entry->target == target && !entry->removed) {
            entry->removed = true;
            entry->action->stop();
        }
    }
    compact();
}

void ActionManager::removeAction(Action* action) {
    for (auto& entry : m_entries) {
        if (entry->action.get() == action && !entry->removed) {
            entry->removed = true;
            entry->action->stop();
        }
    }
    compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (auto& entry : m_entries) {
        if (entry->target == target && !entry->removed && entry->action->getTag() == tag) {
            entry->removed = true;
            entry->action->stop();
            break;
        }
    }
    compact();
}

size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    return std::count_if(m_entries.begin(), m_entries.end(),
                         [target](const auto& e) { return !e->removed && e->target == target; });
}

void ActionManager::update(double dt) {
    ++m_updating;
    m_advanced = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry* entry = m_entries[i].get();
        if (entry->removed || entry->firstFrame > m_frame || !entry->target->isRunning()) {
            continue;
        }
        // Both stay alive through the step even if a callback removes the node from the tree.
        RefPtr<Node> target(entry->target);
        RefPtr<Action> action(entry->action);
        action->advance(dt);
        ++m_advanced;
        if (action->isDone() && !entry->removed) {
            entry->removed = true;
        }
    }
    --m_updating;
    compact();
}

void ActionManager::compact() {
    if (m_updating > 0) {
        return;
    }
    // The kept entries keep their order; the removed ones let go of their actions and wait to be used again.
    size_t kept = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (!m_entries[i]->removed) {
            std::swap(m_entries[kept++], m_entries[i]);
        }
    }
    const size_t firstSpare = m_spare.size();
    for (size_t i = kept; i < m_entries.size(); ++i) {
        m_spare.push_back(std::move(m_entries[i]));
    }
    m_entries.resize(kept);
    // Last, with the lists in order: letting an action go can end objects that come back here.
    for (size_t i = firstSpare; i < m_spare.size(); ++i) {
        RefPtr<Action> released = std::move(m_spare[i]->action);
    }
}

} // namespace rr
