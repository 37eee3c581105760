/*
 * Checks the timing and end state of engine actions by stepping the director a fixed number of
 * frames and looking at the node afterwards. The tests put a node or sprite into the fixture's
 * scene, start an action between frames and then count frames, with 60 to the second. Most
 * expected values are thus frame counts worked out from the durations. The later tests cover
 * removal, stopping and running the same action object again.
 */
#include "support/EngineFixture.h"

#include "engine/actions/Animate.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"

using namespace rr;

class ActionTest : public EngineFixture {
protected:
    // The scene holds a reference as well, so the node lives on when the test drops its own.
    RefPtr<Node> addNode() {
        RefPtr<Node> node = Node::create();
        m_scene->addChild(node);
        return node;
    }
};

// The frame at which a call placed after a delay runs: started between frames, a delay of d seconds
// fires in frame d x 60.
TEST_F(ActionTest, DelayedCallRunsAfterExactlyItsDuration) {
    struct Case {
        double delay;
        uint64_t frame;
    };
    for (Case c : {Case{1.5, 90}, Case{0.5, 30}, Case{0.15, 9}, Case{6.0, 360}}) {
        RefPtr<Node> node = addNode();
        uint64_t firedAt = 0;
        // Frames are counted from here because the loop's cases share one director, whose total
        // keeps growing.
        uint64_t start = director()->getTotalFrames();
        node->runAction(Sequence::create({DelayTime::create(c.delay), CallFunc::create([&] {
                                              firedAt = director()->getTotalFrames() - start;
                                          })}));
        // Five frames more than needed, so a call that comes late still fires and is reported with
        // its actual frame.
        frames(int(c.frame) + 5);
        EXPECT_EQ(firedAt, c.frame) << "delay " << c.delay;
    }
}

TEST_F(ActionTest, BlinkOfThreeFadesEndsTransparentAfterSixSeconds) {
    RefPtr<Node> label = addNode();
    bool ended = false;
    label->runAction(
        Sequence::create({Repeat::create(Sequence::create({FadeIn::create(1), FadeOut::create(1)}), 3),
                          CallFunc::create([&] { ended = true; })}));
    frames(60);
    EXPECT_EQ(label->getOpacity(), 255);
    // One fade in and out takes 120 frames, three take 360. This stops at frame 359, one short of
    // the end, and the next single frame must finish the sequence.
    frames(299);
    EXPECT_FALSE(ended);
    frames(1);
    EXPECT_TRUE(ended);
    EXPECT_EQ(label->getOpacity(), 0);
}

TEST_F(ActionTest, SpawnAndMoveReachTheirTargets) {
    RefPtr<Node> page = addNode();
    page->setOpacity(76);
    page->setScale(0.6f);
    // 0.15 s is 9 frames. The fade and scale run within one action and the move as a second one
    // beside it; all must land exactly on their targets in the same frame.
    page->runAction(Spawn::create({FadeTo::create(0.15, 255), ScaleTo::create(0.15, 1.0f)}));
    page->runAction(MoveTo::create(0.15, {-460, 0}));
    frames(9);
    EXPECT_EQ(page->getOpacity(), 255);
    EXPECT_FLOAT_EQ(page->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(page->getPositionX(), -460.0f);
    EXPECT_EQ(page->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, CallThatRemovesItsOwnNodeIsSafe) {
    RefPtr<Node> node = addNode();
    bool after = false;
    // The delay ends after 6 of the 10 frames below. The lambda holds a raw pointer, since a
    // RefPtr in it would have the node's own action keep the node alive.
    node->runAction(Sequence::create({DelayTime::create(0.1),
                                      CallFunc::create([raw = node.get()] { raw->removeFromParent(); }),
                                      CallFunc::create([&] { after = true; })}));
    // Gives up the test's reference, so removal from the scene inside the callback can destroy the
    // node while its action is running.
    node.reset();
    frames(10);
    EXPECT_EQ(m_scene->getChildrenCount(), 0u);
    EXPECT_FALSE(after) << "removal stops the node's actions, the rest of the sequence included";
}

TEST_F(ActionTest, RepeatForeverPulsesUntilStopped) {
    RefPtr<Node> icon = addNode();
    icon->runAction(
        RepeatForever::create(Sequence::create({ScaleTo::create(1, 1.2f), ScaleTo::create(1, 1.0f)})));
    // Up to 1.2 in 60 frames, back to 1.0 by 120, and 30 more reach the middle of the second rise,
    // 1.1. After the stop the scale must stay there.
    frames(60);
    EXPECT_NEAR(icon->getScale(), 1.2f, 1e-5);
    frames(60);
    EXPECT_NEAR(icon->getScale(), 1.0f, 1e-5);
    frames(30);
    EXPECT_NEAR(icon->getScale(), 1.1f, 1e-4);
    icon->stopAllActions();
    frames(30);
    EXPECT_NEAR(icon->getScale(), 1.1f, 1e-4);
}

TEST_F(ActionTest, AnimateShowsEachFrameForItsDelayAndEndsOnTheLast) {
    RefPtr<Texture> texture = Texture::create("anim.png", 50, 10);
    std::vector<RefPtr<SpriteFrame>> list;
    // Five pictures side by side in one texture, so the left edge of the shown rectangle, 0 to 40,
    // tells which one is up.
    for (int i = 0; i < 5; ++i) {
        list.push_back(SpriteFrame::create(texture, Rect(float(i * 10), 0, 10, 10)));
    }
    RefPtr<Animation> animation = Animation::createWithSpriteFrames(list, 0.05f, 1);
    EXPECT_NEAR(animation->getDuration(), 0.25, 1e-6);
    RefPtr<Sprite> coin = Sprite::createWithSpriteFrame(list[0].get());
    m_scene->addChild(coin);
    coin->runAction(Animate::create(animation.get()));
    std::vector<float> shown;
    for (int i = 0; i < 16; ++i) {
        frames(1);
        // shown[i] is the state after frame i + 1, so shown[14] is frame 15, where the 0.25 s end,
        // and shown[15] proves that the last picture stays.
        shown.push_back(coin->getSpriteFrame()->getRect().getMinX());
    }
    // 3 frames per picture at 60 frames per second.
    EXPECT_EQ(shown[0], 0);
    EXPECT_EQ(shown[3], 10);
    EXPECT_EQ(shown[6], 20);
    EXPECT_EQ(shown[14], 40);
    EXPECT_EQ(shown[15], 40);
    EXPECT_EQ(coin->getNumberOfRunningActions(), 0u);
}

// One action object run again once it ended or was stopped (the driving scene keeps its pick-up
// animations so): every run starts afresh, on whatever sprite it runs on.
TEST_F(ActionTest, AnActionRunAgainPlaysAfresh) {
    RefPtr<Texture> texture = Texture::create("anim.png", 50, 10);
    std::vector<RefPtr<SpriteFrame>> list;
    for (int i = 0; i < 5; ++i) {
        list.push_back(SpriteFrame::create(texture, Rect(float(i * 10), 0, 10, 10)));
    }
    RefPtr<Animation> animation = Animation::createWithSpriteFrames(list, 0.05f, 1);
    int calls = 0;
    RefPtr<Action> pickUp =
        Sequence::create({Animate::create(animation.get()), CallFunc::create([&] { ++calls; })});
    auto sprite = [&] {
        // Starts on the last picture, so a left edge of 0 after one frame can only come from the
        // animation starting at its first picture.
        RefPtr<Sprite> s = Sprite::createWithSpriteFrame(list[4].get());
        m_scene->addChild(s);
        return s;
    };
    RefPtr<Sprite> first = sprite();
    first->runAction(pickUp);
    frames(16);
    EXPECT_EQ(calls, 1);
    RefPtr<Sprite> stopped = sprite();
    stopped->runAction(pickUp);
    frames(1);
    EXPECT_EQ(stopped->getSpriteFrame()->getRect().getMinX(), 0);
    // Stopped after one frame, long before the callback, so calls stays at 1 until the third
    // sprite's run.
    stopped->stopAllActions();
    // One reference is left, the test's own pickUp.
    EXPECT_EQ(pickUp->getReferenceCount(), 1u) << "the manager let go of it";
    RefPtr<Sprite> third = sprite();
    third->runAction(pickUp);
    frames(1);
    EXPECT_EQ(third->getSpriteFrame()->getRect().getMinX(), 0);
    // With the frame above this makes 16, enough for the 15 frames of the animation and the call
    // after it.
    frames(15);
    EXPECT_EQ(third->getSpriteFrame()->getRect().getMinX(), 40);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(third->getNumberOfRunningActions(), 0u);
}
