/*
 * Checks how the coin animation is built from sprite frames, cached and handed out. Frames are
 * registered by name in the sprite frame cache, addAllAnimationCache builds the animation from
 * them and stores it under "0", and createAnimate then makes a new action on that shared
 * animation. The order matters: frames first, then the cache, then the actions. The caches and the
 * director are global, so each test starts and ends by clearing them.
 */
#include "state/AnimationUtil.h"

#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Also the number of frames the coin animation asks for: with one fewer registered, building it
// fails on "anim_coin_5.png".
constexpr int kFrames = 5;

class AnimationUtilTest : public testing::Test {
protected:
    void SetUp() override {
        rr::AnimationCache::getInstance()->removeAnimation("0");
        rr::SpriteFrameCache::getInstance()->removeAll();
        rr::Director::getInstance()->reset();
    }
    // Runs the same clearing again, so no frame, cached animation or running scene is left for
    // tests in other files.
    void TearDown() override { SetUp(); }

    // Frames "anim_coin_1.png" .. of one small sheet texture, 16 px each.
    void registerCoinFrames(int count) {
        // The sheet is 80 by 16 pixels, and frame n starts at x = 16 * (n - 1), so frame 5 covers
        // 64 to 80. The count must not exceed kFrames, the number of slots in m_frames.
        rr::RefPtr<rr::Texture> sheet = rr::Texture::create("coin_sheet.png", 16 * kFrames, 16);
        for (int n = 1; n <= count; ++n) {
            auto frame = rr::SpriteFrame::create(sheet, rr::Rect(16.0f * (n - 1), 0, 16, 16));
            // A plain pointer for later comparison; it does not keep the frame alive, so it is of
            // use only until the sprite frame cache is emptied.
            m_frames[n - 1] = frame.get();
            rr::SpriteFrameCache::getInstance()->addSpriteFrame(frame,
                                                                "anim_coin_" + std::to_string(n) + ".png");
        }
    }

    static AnimationUtil* util() { return AnimationUtil::getAnimationInstance(); }
    rr::SpriteFrame* m_frames[kFrames] = {};
};

TEST_F(AnimationUtilTest, NoAnimateBeforeTheCacheIsBuilt) {
    registerCoinFrames(kFrames);
    // Registered frames alone are not enough: neither call builds the animation on demand.
    EXPECT_EQ(util()->getAnimation(AnimationCoin), nullptr);
    EXPECT_EQ(util()->createAnimate(AnimationCoin), nullptr);
}

TEST_F(AnimationUtilTest, CoinAnimationIsCachedUnderItsNumber) {
    registerCoinFrames(kFrames);
    util()->addAllAnimationCache();

    rr::Animation* cached = rr::AnimationCache::getInstance()->getAnimation("0");
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(util()->getAnimation(AnimationCoin), cached);
    ASSERT_EQ(cached->getFrames().size(), size_t(kFrames));
    for (int i = 0; i < kFrames; ++i) {
        // Compares pointers, so the animation must hold the registered frame objects themselves,
        // in order from 1 to 5.
        EXPECT_EQ(cached->getFrames()[i].get(), m_frames[i]) << i;
    }
    EXPECT_FLOAT_EQ(cached->getDelayPerUnit(), 0.05f);
    EXPECT_EQ(cached->getLoops(), 1u);
    // Five frames of 0.05 s, played once, make 0.25 s.
    EXPECT_NEAR(cached->getDuration(), 0.25, 1e-6);
}

TEST_F(AnimationUtilTest, EveryAnimateIsNewOnTheSameCachedAnimation) {
    registerCoinFrames(kFrames);
    util()->addAllAnimationCache();
    // Both actions are held at the same time; otherwise the second could reuse the freed address
    // of the first and the comparison would mean nothing.
    rr::RefPtr<rr::Animate> first = util()->createAnimate(AnimationCoin);
    rr::RefPtr<rr::Animate> second = util()->createAnimate(AnimationCoin);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->getAnimation(), util()->getAnimation(AnimationCoin));
    EXPECT_EQ(second->getAnimation(), util()->getAnimation(AnimationCoin));
}

TEST_F(AnimationUtilTest, TwoCoinsAnimateAtOnceAndEndOnTheLastFrame) {
    registerCoinFrames(kFrames);
    util()->addAllAnimationCache();
    rr::RefPtr<rr::Scene> scene = rr::Scene::create();
    // Both coins start on the first frame, so ending on the last one shows that the animation
    // really ran.
    rr::RefPtr<rr::Sprite> coins[2] = {rr::Sprite::createWithSpriteFrame(m_frames[0]),
                                       rr::Sprite::createWithSpriteFrame(m_frames[0])};
    for (auto& coin : coins) {
        scene->addChild(coin);
    }
    rr::Director::getInstance()->runWithScene(scene);
    for (auto& coin : coins) {
        coin->runAction(util()->createAnimate(AnimationCoin));
    }
    for (int frame = 0; frame < 20; ++frame) { // 1/3 s, past the 0.25 s of the animation
        rr::Director::getInstance()->mainLoop(1.0 / 60);
    }
    for (auto& coin : coins) {
        EXPECT_EQ(coin->getSpriteFrame(), m_frames[kFrames - 1]);
        EXPECT_EQ(coin->getNumberOfRunningActions(), size_t(0));
    }
}

TEST_F(AnimationUtilTest, TypeWithoutFramesHasNoAnimation) {
    registerCoinFrames(kFrames);
    // The value 1 stands for a type that has no frames to build from, even though the coin's
    // frames are registered.
    EXPECT_EQ(util()->createAnimation(static_cast<AnimationType>(1)), nullptr);
    EXPECT_NE(util()->createAnimation(AnimationCoin), nullptr);
    // Building does not cache.
    EXPECT_EQ(util()->getAnimation(AnimationCoin), nullptr);
}

TEST_F(AnimationUtilTest, MissingFrameLogsAndCachesNothing) {
    registerCoinFrames(kFrames - 1);
    rr::test::LogCapture log;
    util()->addAllAnimationCache();
    // The missing frame is named in the log, and the four that exist are not cached as a shorter
    // animation.
    EXPECT_TRUE(log.contains("anim_coin_5.png"));
    EXPECT_EQ(util()->getAnimation(AnimationCoin), nullptr);
    EXPECT_EQ(util()->createAnimate(AnimationCoin), nullptr);
}

} // namespace
