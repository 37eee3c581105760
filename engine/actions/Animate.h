#pragma once

#include "engine/actions/Animation.h"
#include "engine/scene/Action.h"

namespace rr {

// Plays an animation on a sprite; it ends on the last frame.
class Animate : public ActionInterval {
public:
    static RefPtr<Animate> create(Animation* animation);
    RefPtr<Action> clone() const override { return create(m_animation.get()); }
    Animation* getAnimation() const { return m_animation.get(); }
    // Run again (on another sprite, say), it shows its first frame afresh.
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        m_shownIndex = -1;
    }

private:
    explicit Animate(Animation* animation);
    void update(float t) override;

    RefPtr<Animation> m_animation;
    int m_shownIndex = -1;
};

} // namespace rr
