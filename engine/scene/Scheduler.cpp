/*
 * Keeps one list of timed entries and fires those that are due, in two passes over the list each
 * frame. Removal only marks an entry; compact() erases marked ones once no update is in progress,
 * so callbacks may schedule and unschedule freely. Targets are plain pointers, so a node's entries
 * must be unscheduled before it is destroyed. beginFrame() has to set the frame number before
 * update(), which compares it with each entry's first frame.
 */
#include "engine/scene/Scheduler.h"

#include "engine/scene/Node.h"

#include <algorithm>

namespace rr {
namespace {

// Shares the key space of schedule(), so a caller's key must not equal it.
constexpr const char* kUpdateKey = "\x01update";
// Frame steps are sums of doubles; a tolerance keeps an interval of 0.2 s from slipping a frame.
constexpr double kTimeEpsilon = 1e-6;

} // namespace

// Marked entries are skipped, so a callback can unschedule its key and schedule it anew within the
// same frame.
Scheduler::Entry* Scheduler::find(const Node* target, const std::string& key) const {
    for (const auto& entry : m_entries) {
        if (!entry->removed && entry->target == target && entry->key == key) {
            return entry.get();
        }
    }
    return nullptr;
}

void Scheduler::scheduleUpdate(Node* target) {
    if (find(target, kUpdateKey)) {
        return;
    }
    auto entry = std::make_unique<Entry>();
    entry->target = target;
    entry->key = kUpdateKey;
    entry->isUpdate = true;
    entry->firstFrame = m_frame + 1;
    m_entries.push_back(std::move(entry));
}

void Scheduler::unscheduleUpdate(Node* target) {
    unschedule(target, kUpdateKey);
}

void Scheduler::schedule(Node* target, Callback callback, double interval, const std::string& key,
                         int repeat) {
    if (Entry* existing = find(target, key)) {
        existing->interval = interval;
        return;
    }
    auto entry = std::make_unique<Entry>();
    entry->target = target;
    entry->key = key;
    entry->callback = std::move(callback);
    entry->interval = interval;
    entry->repeatLeft = repeat;
    entry->firstFrame = m_frame + 1;
    m_entries.push_back(std::move(entry));
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    if (Entry* entry = find(target, key)) {
        entry->removed = true;
    }
    compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return find(target, key);
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    for (auto& entry : m_entries) {
        if (entry->target == target) {
            entry->removed = true;
        }
    }
    compact();
}

size_t Scheduler::scheduledCount(const Node* target) const {
    return std::count_if(m_entries.begin(), m_entries.end(),
                         [target](const auto& e) { return !e->removed && e->target == target; });
}

void Scheduler::fire(Entry& entry, double dt) {
    // The target stays alive until its callback returns, even if the callback removes it.
    RefPtr<Node> keepAlive(entry.target);
    if (entry.isUpdate) {
        entry.target->update(static_cast<float>(dt));
        return;
    }
    if (entry.interval <= 0) {
        // The count is settled before the call: a repeat of 2 passes 2, 1 and 0, giving three
        // calls, and the last finds the entry already marked. A negative count is left untouched
        // and never ends.
        if (entry.repeatLeft >= 0 && entry.repeatLeft-- == 0) {
            entry.removed = true;
        }
        entry.callback(static_cast<float>(dt));
        return;
    }
    entry.elapsed += dt;
    if (entry.elapsed + kTimeEpsilon < entry.interval) {
        return;
    }
    float fired = static_cast<float>(entry.elapsed);
    // Takes off one interval per update: with interval 0.2 and a step of 0.5 it fires once and
    // keeps 0.3. The clamp covers a firing that the tolerance let through slightly early.
    entry.elapsed = std::max(0.0, entry.elapsed - entry.interval);
    if (entry.repeatLeft >= 0 && entry.repeatLeft-- == 0) {
        entry.removed = true;
    }
    // Entries are only erased outside update, so a callback that unschedules itself stays intact.
    entry.callback(fired);
}

void Scheduler::update(double dt) {
    // A counter, not a flag, so a nested update leaves erasing to the outermost one.
    ++m_updating;
    for (int pass = 0; pass < 2; ++pass) {
        bool updates = pass == 0;
        // Entries appended during the loop have a later first frame and are skipped by the check below.
        for (size_t i = 0; i < m_entries.size(); ++i) {
            Entry* entry = m_entries[i].get();
            // The removed test must come first, since the target of a marked entry may already be
            // gone.
            if (entry->removed || entry->isUpdate != updates || entry->firstFrame > m_frame ||
                !entry->target->isRunning()) {
                continue;
            }
            fire(*entry, dt);
        }
    }
    --m_updating;
    compact();
}

void Scheduler::compact() {
    if (m_updating > 0) {
        return;
    }
    std::erase_if(m_entries, [](const auto& e) { return e->removed; });
}

} // namespace rr
