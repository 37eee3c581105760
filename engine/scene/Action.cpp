/*
 * Turns frame time into progress: starting resets the state, advancing adds time until the
 * duration is reached, and stopping ends an action without a last update.
 */
#include "engine/scene/Action.h"

#include <algorithm>

namespace rr {

void Action::startWithTarget(Node* target) {
    m_target = target;
    m_done = false;
}

void Action::stop() {
    m_done = true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsed = 0;
}

double ActionInterval::advance(double dt) {
    if (m_done) {
        return dt;
    }
    m_elapsed += dt;
    // Also catches a zero duration before the division below.
    if (m_elapsed + kActionTimeEpsilon >= m_duration) {
        double leftover = std::max(0.0, m_elapsed - m_duration);
        m_elapsed = m_duration;
        update(1.0f);
        m_done = true;
        return leftover;
    }
    update(static_cast<float>(m_elapsed / m_duration));
    return 0;
}

} // namespace rr
