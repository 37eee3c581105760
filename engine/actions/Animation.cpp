/*
 * Builds frame lists free of null entries and keeps animations by name in one process-wide cache
 * that holds a reference to each.
 */
#include "engine/actions/Animation.h"

namespace rr {

RefPtr<Animation> Animation::createWithSpriteFrames(std::vector<RefPtr<SpriteFrame>> frames,
                                                    float delayPerUnit, unsigned loops) {
    // Dropped entries also shorten the animation, since its duration counts the frames that
    // remain.
    std::erase_if(frames, [](const RefPtr<SpriteFrame>& f) { return !f; });
    return RefPtr<Animation>(new Animation(std::move(frames), delayPerUnit, loops));
}

AnimationCache* AnimationCache::getInstance() {
    static AnimationCache* instance = new AnimationCache;
    return instance;
}

void AnimationCache::addAnimation(RefPtr<Animation> animation, const std::string& name) {
    if (animation) {
        m_animations[name] = std::move(animation);
    } else {
        m_animations.erase(name);
    }
}

// The pointer is borrowed: replacing or removing the name releases the cache's reference to it.
Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = m_animations.find(name);
    return it == m_animations.end() ? nullptr : it->second.get();
}

} // namespace rr
