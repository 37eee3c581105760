/*
 * Builds sprite-frame animations, keeps them in the engine's animation cache and makes playing
 * actions from the cached ones. addAllAnimationCache walks the type list, createAnimation builds
 * each entry, and createAnimate later finds it again under the same cacheName. The order matters:
 * sprite frames are loaded first, then the animations are cached, and only then can createAnimate
 * give an action.
 */
#include "state/AnimationUtil.h"
#include "state/DesignTables.h"

#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"

#include <string>

AnimationUtil* AnimationUtil::m_pAnimationUtil = nullptr;

namespace {

constexpr const char* kTag = "AnimationUtil";
// Count and delay come from PickUpTimes, whose coinSparkleSeconds uses the same two numbers, so
// the animation and the computed time agree: 5 frames of 0.05 s last 0.25 s.
constexpr int kCoinFrameCount = PickUpTimes::kCoinSparkleFrames;
constexpr float kCoinFrameDelay = PickUpTimes::kCoinSparkleFrameDelay;

// Storing and looking up both go through here, so the keys cannot drift apart; AnimationCoin gives
// "0".
std::string cacheName(AnimationType type) {
    return std::to_string(static_cast<int>(type));
}

rr::RefPtr<rr::Animation> createCoinAnimation() {
    std::vector<rr::RefPtr<rr::SpriteFrame>> frames;
    // The frame names count from 1: anim_coin_1.png to anim_coin_5.png.
    for (int n = 1; n <= kCoinFrameCount; ++n) {
        const std::string name = "anim_coin_" + std::to_string(n) + ".png";
        rr::SpriteFrame* frame = rr::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        if (!frame) {
            // A half animation would jump between frames; better no coin animation at all.
            rr::Log::error(kTag, "frame %s is not loaded; the coin animation is not built", name.c_str());
            return nullptr;
        }
        frames.emplace_back(frame);
    }
    return rr::Animation::createWithSpriteFrames(std::move(frames), kCoinFrameDelay, 1);
}

} // namespace

// A new type needs an entry here to be cached by addAllAnimationCache, and a case in
// createAnimation to be built.
AnimationUtil::AnimationUtil() : m_vecAllAnimationTypes{AnimationCoin} {}

AnimationUtil* AnimationUtil::getAnimationInstance() {
    if (!m_pAnimationUtil) {
        m_pAnimationUtil = new AnimationUtil();
    }
    return m_pAnimationUtil;
}

void AnimationUtil::addAllAnimationCache() {
    addAnimationCache(m_vecAllAnimationTypes);
}

void AnimationUtil::addAnimationCache(const std::vector<AnimationType>& types) {
    for (AnimationType type : types) {
        // A type that cannot be built is skipped, and the rest of the list is still cached.
        if (rr::RefPtr<rr::Animation> animation = createAnimation(type)) {
            rr::AnimationCache::getInstance()->addAnimation(animation, cacheName(type));
        }
    }
}

rr::RefPtr<rr::Animation> AnimationUtil::createAnimation(AnimationType type) {
    switch (type) {
    case AnimationCoin:
        return createCoinAnimation();
    }
    return nullptr;
}

rr::Animation* AnimationUtil::getAnimation(AnimationType type) {
    return rr::AnimationCache::getInstance()->getAnimation(cacheName(type));
}

rr::RefPtr<rr::Animate> AnimationUtil::createAnimate(AnimationType type) {
    rr::Animation* animation = getAnimation(type);
    return animation ? rr::Animate::create(animation) : nullptr;
}
