/*
 * Turns an action's progress into a frame index and hands the sprite a new frame only when that
 * index changes.
 */
#include "engine/actions/Animate.h"

#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cmath>

namespace rr {

RefPtr<Animate> Animate::create(Animation* animation) {
    return animation ? RefPtr<Animate>(new Animate(animation)) : nullptr;
}

Animate::Animate(Animation* animation) : ActionInterval(animation->getDuration()), m_animation(animation) {}

void Animate::update(float t) {
    const auto& frames = m_animation->getFrames();
    auto* sprite = dynamic_cast<Sprite*>(m_target);
    if (frames.empty() || !sprite) {
        return;
    }
    size_t total = frames.size() * std::max(1u, m_animation->getLoops());
    // The 1e-6 lifts a product that rounding left just under a whole number; the cap keeps t = 1
    // on the last frame: 4 frames looped twice give step 7, index 3.
    size_t step = std::min(total - 1, static_cast<size_t>(std::floor(double(t) * double(total) + 1e-6)));
    int index = static_cast<int>(step % frames.size());
    if (index != m_shownIndex) {
        sprite->setSpriteFrame(frames[index].get());
        m_shownIndex = index;
    }
}

} // namespace rr
