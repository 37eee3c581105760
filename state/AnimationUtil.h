#pragma once

#include "engine/actions/Animate.h"
#include "engine/actions/Animation.h"
#include "engine/base/RefPtr.h"

#include <vector>

enum AnimationType {
    AnimationCoin = 0,
};

// Builds the game's frame animations once into the engine's animation cache (under the decimal text of
// the type) and hands out actions that play them.
class AnimationUtil {
public:
    // Created on the first call, never destroyed.
    static AnimationUtil* getAnimationInstance();

    virtual ~AnimationUtil() = default;

    // Caches every type of m_vecAllAnimationTypes. Needs the frames in the sprite-frame cache.
    void addAllAnimationCache();
    void addAnimationCache(const std::vector<AnimationType>& types);
    // A new, uncached animation; null for a type without frames (or with a frame missing).
    rr::RefPtr<rr::Animation> createAnimation(AnimationType type);
    // The cached animation; null when none is cached.
    rr::Animation* getAnimation(AnimationType type);
    // A new action playing the cached animation once; null when none is cached.
    rr::RefPtr<rr::Animate> createAnimate(AnimationType type);

private:
    AnimationUtil();

    static AnimationUtil* m_pAnimationUtil;
    std::vector<AnimationType> m_vecAllAnimationTypes;
};
