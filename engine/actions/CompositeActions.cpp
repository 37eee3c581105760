/*
 * Combines actions into larger ones by passing time through them: advance takes the seconds
 * available and returns those left unused, so a parent can give them to the next child within the
 * same frame. Starting a parent resets its own progress; children are started at once or when
 * their turn comes. The containers hold a reference to themselves while advancing and check m_done
 * after each child returns, because a callback inside a child may stop the whole tree.
 */
#include "engine/actions/CompositeActions.h"

#include <algorithm>

namespace rr {

RefPtr<CallFunc> CallFunc::create(std::function<void()> function) {
    return RefPtr<CallFunc>(new CallFunc(std::move(function)));
}

double CallFunc::advance(double dt) {
    if (!m_done) {
        // Set before the call, so that advancing this action again from inside the function does
        // not call it twice.
        m_done = true;
        // Keep ourselves alive: the function may stop every action of the node, this one included.
        RefPtr<Action> keepAlive(this);
        if (m_function) {
            m_function();
        }
    }
    // A call takes no time, so the whole dt goes back to the parent.
    return dt;
}

RefPtr<Sequence> Sequence::create(std::initializer_list<RefPtr<Action>> actions) {
    return create(std::vector<RefPtr<Action>>(actions));
}

RefPtr<Sequence> Sequence::create(std::vector<RefPtr<Action>> actions) {
    std::erase_if(actions, [](const RefPtr<Action>& a) { return !a; });
    return RefPtr<Sequence>(new Sequence(std::move(actions)));
}

void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_current = 0;
    m_currentStarted = false;
}

double Sequence::advance(double dt) {
    RefPtr<Action> keepAlive(this);
    double remaining = dt;
    // Several steps can finish in one call: if the first returns 0.2 of a 0.3 s frame, the second
    // is started and advanced by 0.2 at once. An empty sequence skips the loop and returns all of
    // dt.
    while (!m_done && m_current < m_actions.size()) {
        Action* action = m_actions[m_current].get();
        if (!m_currentStarted) {
            // Started only when its turn comes, so a step that reads the node's state sees what
            // the earlier steps left.
            action->startWithTarget(m_target);
            m_currentStarted = true;
        }
        double leftover = action->advance(remaining);
        if (m_done) {
            return 0; // stopped from inside a step (a call that stopped the node's actions)
        }
        if (!action->isDone()) {
            return 0;
        }
        remaining = leftover;
        ++m_current;
        m_currentStarted = false;
    }
    m_done = true;
    return remaining;
}

void Sequence::stop() {
    // Only the step in progress is stopped; later ones were never started, and after the last step
    // m_current is past the end.
    if (m_current < m_actions.size() && m_currentStarted) {
        m_actions[m_current]->stop();
    }
    Action::stop();
}

double Sequence::getDuration() const {
    double total = 0;
    for (const auto& a : m_actions) {
        total += a->getDuration();
    }
    return total;
}

RefPtr<Action> Sequence::clone() const {
    std::vector<RefPtr<Action>> copies;
    for (const auto& a : m_actions) {
        // Steps are cloned too, because each holds its own progress and target.
        copies.push_back(a->clone());
    }
    return create(std::move(copies));
}

RefPtr<Spawn> Spawn::create(std::initializer_list<RefPtr<Action>> actions) {
    std::vector<RefPtr<Action>> list(actions);
    std::erase_if(list, [](const RefPtr<Action>& a) { return !a; });
    return RefPtr<Spawn>(new Spawn(std::move(list)));
}

void Spawn::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    for (auto& a : m_actions) {
        a->startWithTarget(target);
    }
}

double Spawn::advance(double dt) {
    RefPtr<Action> keepAlive(this);
    // The smallest rest among the children finishing now wins, as the slowest one sets the end:
    // rests of 0.3 and 0.1 give 0.1. Children that finished in earlier frames are skipped and do
    // not count.
    double leftover = dt;
    bool allDone = true;
    for (auto& a : m_actions) {
        if (a->isDone()) {
            continue;
        }
        double rest = a->advance(dt);
        if (m_done) {
            return 0;
        }
        if (a->isDone()) {
            leftover = std::min(leftover, rest);
        } else {
            allDone = false;
        }
    }
    if (!allDone) {
        return 0;
    }
    m_done = true;
    return leftover;
}

void Spawn::stop() {
    for (auto& a : m_actions) {
        if (!a->isDone()) {
            a->stop();
        }
    }
    Action::stop();
}

double Spawn::getDuration() const {
    double longest = 0;
    for (const auto& a : m_actions) {
        longest = std::max(longest, a->getDuration());
    }
    return longest;
}

RefPtr<Action> Spawn::clone() const {
    std::vector<RefPtr<Action>> copies;
    for (const auto& a : m_actions) {
        copies.push_back(a->clone());
    }
    return RefPtr<Spawn>(new Spawn(std::move(copies)));
}

RefPtr<Repeat> Repeat::create(RefPtr<Action> action, unsigned times) {
    return action ? RefPtr<Repeat>(new Repeat(std::move(action), times)) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_count = 0;
    m_inner->startWithTarget(target);
    if (m_times == 0) {
        // Zero times means done before the first advance, though the inner action has been
        // started.
        m_done = true;
    }
}

double Repeat::advance(double dt) {
    RefPtr<Action> keepAlive(this);
    double remaining = dt;
    while (!m_done) {
        double leftover = m_inner->advance(remaining);
        if (m_done || !m_inner->isDone()) {
            return 0;
        }
        remaining = leftover;
        // Counts finished passes. A CallFunc repeated 3 times hands back its full dt each time, so
        // with dt above zero all three calls happen in one advance.
        if (++m_count >= m_times) {
            m_done = true;
            return remaining;
        }
        m_inner->startWithTarget(m_target);
        // An inner action without duration would otherwise repeat without end inside one frame.
        if (m_inner->getDuration() <= 0 && remaining <= 0) {
            return 0;
        }
    }
    return remaining;
}

void Repeat::stop() {
    m_inner->stop();
    Action::stop();
}

RefPtr<RepeatForever> RepeatForever::create(RefPtr<Action> action) {
    return action ? RefPtr<RepeatForever>(new RepeatForever(std::move(action))) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

double RepeatForever::advance(double dt) {
    RefPtr<Action> keepAlive(this);
    double remaining = dt;
    // At most a few restarts per frame; a zero-length inner action runs once per frame.
    for (int guard = 0; guard < 64 && !m_done; ++guard) {
        double leftover = m_inner->advance(remaining);
        if (m_done || !m_inner->isDone()) {
            return 0;
        }
        remaining = leftover;
        // Restarted before the time check, so the next frame begins on a fresh pass even when this
        // one used up its time.
        m_inner->startWithTarget(m_target);
        if (m_inner->getDuration() <= 0 || remaining <= 0) {
            return 0;
        }
    }
    // Reached after 64 passes or a stop; time still left is dropped, not carried into the next
    // frame.
    return 0;
}

void RepeatForever::stop() {
    m_inner->stop();
    Action::stop();
}

} // namespace rr
