#pragma once

#include "engine/scene/Action.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace rr {

// Calls a function once, the first time it is advanced.
class CallFunc : public Action {
public:
    static RefPtr<CallFunc> create(std::function<void()> function);
    double advance(double dt) override;
    RefPtr<Action> clone() const override { return create(m_function); }

private:
    explicit CallFunc(std::function<void()> function) : m_function(std::move(function)) {}
    std::function<void()> m_function;
};

// Runs its actions one after another; time left over by one goes to the next.
class Sequence : public Action {
public:
    static RefPtr<Sequence> create(std::initializer_list<RefPtr<Action>> actions);
    static RefPtr<Sequence> create(std::vector<RefPtr<Action>> actions);
    void startWithTarget(Node* target) override;
    double advance(double dt) override;
    void stop() override;
    double getDuration() const override;
    RefPtr<Action> clone() const override;

private:
    explicit Sequence(std::vector<RefPtr<Action>> actions) : m_actions(std::move(actions)) {}
    std::vector<RefPtr<Action>> m_actions;
    size_t m_current = 0;
    bool m_currentStarted = false;
};

// Runs its actions together; done when the longest is done.
class Spawn : public Action {
public:
    static RefPtr<Spawn> create(std::initializer_list<RefPtr<Action>> actions);
    void startWithTarget(Node* target) override;
    double advance(double dt) override;
    void stop() override;
    double getDuration() const override;
    RefPtr<Action> clone() const override;

private:
    explicit Spawn(std::vector<RefPtr<Action>> actions) : m_actions(std::move(actions)) {}
    std::vector<RefPtr<Action>> m_actions;
};

// Runs an action a number of times.
class Repeat : public Action {
public:
    static RefPtr<Repeat> create(RefPtr<Action> action, unsigned times);
    void startWithTarget(Node* target) override;
    double advance(double dt) override;
    void stop() override;
    double getDuration() const override { return m_inner->getDuration() * m_times; }
    RefPtr<Action> clone() const override { return create(m_inner->clone(), m_times); }

protected:
    Repeat(RefPtr<Action> action, unsigned times) : m_inner(std::move(action)), m_times(times) {}
    RefPtr<Action> m_inner;
    unsigned m_times;
    unsigned m_count = 0;
};

// Runs an action again and again until stopped.
class RepeatForever : public Action {
public:
    static RefPtr<RepeatForever> create(RefPtr<Action> action);
    void startWithTarget(Node* target) override;
    double advance(double dt) override;
    void stop() override;
    bool isDone() const override { return false; }
    RefPtr<Action> clone() const override { return create(m_inner->clone()); }

private:
    explicit RepeatForever(RefPtr<Action> action) : m_inner(std::move(action)) {}
    RefPtr<Action> m_inner;
};

} // namespace rr
