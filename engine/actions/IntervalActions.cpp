/*
 * Moves, fades and scales a node by blending between a start value and an end value with the
 * progress t. The start value is read from the node in startWithTarget, not at creation, so update
 * relies on that call having come first.
 */
#include "engine/actions/IntervalActions.h"

#include "engine/scene/Node.h"

#include <cmath>

namespace rr {

RefPtr<MoveBy> MoveBy::create(double duration, const Vec2& delta) {
    return RefPtr<MoveBy>(new MoveBy(duration, delta));
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read afresh on each start, so a move by 10 that is repeated twice ends 20 away from where it
    // began.
    m_start = target->getPosition();
}

void MoveBy::update(float t) {
    m_target->setPosition(m_start + m_delta * t);
}

RefPtr<MoveTo> MoveTo::create(double duration, const Vec2& position) {
    return RefPtr<MoveTo>(new MoveTo(duration, position));
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Must follow the base call, which sets m_start: from 30 to 100 the delta becomes 70, and the
    // inherited update does the rest.
    m_delta = m_end - m_start;
}

RefPtr<FadeTo> FadeTo::create(double duration, uint8_t opacity) {
    return RefPtr<FadeTo>(new FadeTo(duration, opacity));
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getOpacity();
}

void FadeTo::update(float t) {
    // Worked out in float so that fading down can go negative in the difference: 255 to 0 at t =
    // 0.5 gives 127.5, rounded to 128.
    float value = m_from + (static_cast<float>(m_to) - m_from) * t;
    m_target->setOpacity(static_cast<uint8_t>(std::lround(value)));
}

RefPtr<FadeIn> FadeIn::create(double duration) {
    return RefPtr<FadeIn>(new FadeIn(duration));
}

RefPtr<FadeOut> FadeOut::create(double duration) {
    return RefPtr<FadeOut>(new FadeOut(duration));
}

RefPtr<ScaleTo> ScaleTo::create(double duration, float scale) {
    return create(duration, scale, scale);
}

RefPtr<ScaleTo> ScaleTo::create(double duration, float scaleX, float scaleY) {
    return RefPtr<ScaleTo>(new ScaleTo(duration, scaleX, scaleY));
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    m_target->setScale(m_startX + (m_endX - m_startX) * t, m_startY + (m_endY - m_startY) * t);
}

RefPtr<DelayTime> DelayTime::create(double duration) {
    return RefPtr<DelayTime>(new DelayTime(duration));
}

} // namespace rr
