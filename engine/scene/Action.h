#pragma once

#include "engine/base/RefPtr.h"

namespace rr {

class Node;

// An action changes its target over time. The manager calls advance() once per frame with the frame's
// time; an action reports how much of that time it did not need once it is done, so sequences hand the
// remainder on and durations stay exact on the virtual clock.
class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    virtual void startWithTarget(Node* target);
    // Advances by dt seconds; returns the part of dt left over after finishing (0 while still running).
    virtual double advance(double dt) = 0;
    virtual void stop();
    virtual bool isDone() const { return m_done; }
    virtual double getDuration() const { return 0; }
    virtual RefPtr<Action> clone() const = 0;

    Node* getTarget() const { return m_target; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Node* m_target = nullptr;
    bool m_done = false;
    int m_tag = kInvalidTag;
};

// An action with a duration whose effect is a function of progress t in [0, 1].
class ActionInterval : public Action {
public:
    void startWithTarget(Node* target) override;
    double advance(double dt) override;
    double getDuration() const override { return m_duration; }
    double getElapsed() const { return m_elapsed; }

protected:
    explicit ActionInterval(double duration) : m_duration(duration < 0 ? 0 : duration) {}
    virtual void update(float t) = 0;

    double m_duration;
    double m_elapsed = 0;
};

// Time tolerance for "is the duration reached": frame steps are sums of doubles.
constexpr double kActionTimeEpsilon = 1e-6;

} // namespace rr
