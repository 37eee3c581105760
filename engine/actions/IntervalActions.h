/*
 * Actions that change a node over a span of time, plus one that only waits. Each object comes from
 * its class's create(), since the constructors are not public, and holds the end value or offset
 * it was given next to fields for the start. Except for the delay, the work is split between
 * startWithTarget() and update(t). clone() calls create() again with the stored arguments, so a
 * copy carries over nothing of a run in progress.
 */
#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Action.h"

#include <cstdint>

namespace rr {

// Moves the target by a fixed offset over the duration.
class MoveBy : public ActionInterval {
public:
    static RefPtr<MoveBy> create(double duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    RefPtr<Action> clone() const override { return create(m_duration, m_delta); }

protected:
    MoveBy(double duration, const Vec2& delta) : ActionInterval(duration), m_delta(delta) {}
    void update(float t) override;

    Vec2 m_delta;
    Vec2 m_start;
};

// Moves the target in a straight line to a position.
class MoveTo : public MoveBy {
public:
    static RefPtr<MoveTo> create(double duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    // Passes m_end rather than m_delta, because create() here takes a position and not an offset.
    RefPtr<Action> clone() const override { return create(m_duration, m_end); }

private:
    // The offset starts as zero because it depends on where the target stands, which is unknown
    // before a target is given. MoveTo declares no update() of its own, so the one in MoveBy runs
    // with m_delta.
    MoveTo(double duration, const Vec2& position) : MoveBy(duration, {}), m_end(position) {}
    Vec2 m_end;
};

// Changes the target's opacity to a value over the duration.
class FadeTo : public ActionInterval {
public:
    static RefPtr<FadeTo> create(double duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    RefPtr<Action> clone() const override { return create(m_duration, m_to); }

protected:
    FadeTo(double duration, uint8_t opacity) : ActionInterval(duration), m_to(opacity) {}
    void update(float t) override;

    uint8_t m_to;
    uint8_t m_from = 255;
};

// A FadeTo with its end fixed at 255. clone() is overridden so that a copy is again a FadeIn and
// not a plain FadeTo.
class FadeIn : public FadeTo {
public:
    static RefPtr<FadeIn> create(double duration);
    RefPtr<Action> clone() const override { return create(m_duration); }

private:
    explicit FadeIn(double duration) : FadeTo(duration, 255) {}
};

// The counterpart of FadeIn, with the end fixed at 0; it too inherits startWithTarget() and
// update().
class FadeOut : public FadeTo {
public:
    static RefPtr<FadeOut> create(double duration);
    RefPtr<Action> clone() const override { return create(m_duration); }

private:
    explicit FadeOut(double duration) : FadeTo(duration, 0) {}
};

// Scales the target to a factor (both axes) over the duration.
class ScaleTo : public ActionInterval {
public:
    static RefPtr<ScaleTo> create(double duration, float scale);
    static RefPtr<ScaleTo> create(double duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    // Hands over both axes, so a scale of 2 by 1 stays uneven in the copy.
    RefPtr<Action> clone() const override { return create(m_duration, m_endX, m_endY); }

private:
    ScaleTo(double duration, float sx, float sy) : ActionInterval(duration), m_endX(sx), m_endY(sy) {}
    void update(float t) override;

    float m_endX, m_endY;
    float m_startX = 1, m_startY = 1;
};

// Does nothing for its duration.
class DelayTime : public ActionInterval {
public:
    static RefPtr<DelayTime> create(double duration);
    RefPtr<Action> clone() const override { return create(m_duration); }

private:
    explicit DelayTime(double duration) : ActionInterval(duration) {}
    void update(float) override {}
};

} // namespace rr
