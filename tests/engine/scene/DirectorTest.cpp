/*
 * Drives a real director through whole frames and checks scene swaps, the visible part of the
 * design, child order, node transforms and frame hooks. The scheduler callback and the frame hooks
 * run only inside frames(), so those tests set things up first, step the clock and then look at
 * the result. The visible-area, ordering and transform tests step no frames and read the values
 * straight back.
 */
#include "support/EngineFixture.h"

#include "engine/actions/CompositeActions.h"
#include "engine/scene/EventDispatcher.h"

using namespace rr;

class DirectorTest : public EngineFixture {};

TEST_F(DirectorTest, ReplacementTakesEffectAtTheEndOfTheFrame) {
    RefPtr<Scene> next = Scene::create();
    RefPtr<Node> old = Node::create();
    m_scene->addChild(old);
    Scene* seenDuringFrame = nullptr;
    old->schedule(
        [&](float) {
            // Only asks for the swap: the old scene must stay the running one until the frame is
            // over, so code later in the same frame never finds itself in a half-changed scene.
            director()->replaceScene(next);
            seenDuringFrame = director()->getRunningScene();
        },
        0, "swap");
    frames(1);
    EXPECT_EQ(seenDuringFrame, m_scene.get());
    EXPECT_EQ(director()->getRunningScene(), next.get());
    EXPECT_FALSE(m_scene->isRunning());
    EXPECT_TRUE(next->isRunning());
    // The old scene's schedules are gone with it.
    EXPECT_EQ(director()->getScheduler()->scheduledCount(old.get()), 0u);
}

TEST_F(DirectorTest, NoBorderVisibleArea) {
    struct Case {
        float w, h;
        Size visible;
        Vec2 origin;
    };
    // The larger of the two frame/design ratios is the scale, and the overflow is split evenly.
    // For 1024 x 768 on a 960 x 540 design the ratios are 1.067 and 1.422, so 1024 / 1.422 = 720
    // units are visible and the origin is (960 - 720) / 2 = 120.
    for (Case c : {Case{1920, 1080, {960, 540}, {0, 0}}, Case{1024, 768, {720, 540}, {120, 0}},
                   Case{2160, 1080, {960, 480}, {0, 30}}, Case{960, 540, {960, 540}, {0, 0}},
                   // Upright: never narrower than 4:3 of the design, the rest shown above and below.
                   Case{640, 960, {720, 1080}, {120, -270}}, Case{768, 1024, {720, 960}, {120, -210}}}) {
        director()->setFrameSize(c.w, c.h);
        EXPECT_NEAR(director()->getVisibleSize().width, c.visible.width, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(director()->getVisibleSize().height, c.visible.height, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(director()->getVisibleOrigin().x, c.origin.x, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(director()->getVisibleOrigin().y, c.origin.y, 1e-3) << c.w << "x" << c.h;
        // The screen's corners land on the visible area's corners.
        Vec2 bottomLeft = director()->screenToDesign(0, c.h);
        EXPECT_NEAR(bottomLeft.x, c.origin.x, 1e-3);
        EXPECT_NEAR(bottomLeft.y, c.origin.y, 1e-3);
    }
}

TEST_F(DirectorTest, ChildrenSortByZOrderThenArrival) {
    RefPtr<Node> parent = Node::create();
    std::vector<RefPtr<Node>> nodes;
    for (int z : {1, -1, 0, 1, -1}) {
        nodes.push_back(Node::create());
        parent->addChild(nodes.back(), z);
    }
    const auto& children = parent->getChildren();
    // Stable within one z: nodes 1 and 4 share -1, nodes 0 and 3 share 1, and each pair keeps its
    // order of arrival.
    std::vector<Node*> expected = {nodes[1], nodes[4], nodes[2], nodes[0], nodes[3]};
    ASSERT_EQ(children.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(children[i].get(), expected[i]) << i;
    }
    nodes[0]->setLocalZOrder(-2);
    EXPECT_EQ(parent->getChildren().front().get(), nodes[0].get());
}

TEST_F(DirectorTest, TransformsRoundTripAndBoundingBox) {
    RefPtr<Node> layer = Node::create();
    layer->setPosition(-100, 50);
    layer->setScale(2);
    RefPtr<Node> child = Node::create();
    child->setContentSize({40, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(10, 10);
    child->setRotation(90);
    layer->addChild(child);
    m_scene->addChild(layer);
    // A quarter turn about the centre swaps 40 x 20 into 20 x 40 and leaves the middle at x 10.
    Rect box = child->getBoundingBox();
    EXPECT_NEAR(box.size.width, 20, 1e-4);
    EXPECT_NEAR(box.size.height, 40, 1e-4);
    EXPECT_NEAR(box.getMidX(), 10, 1e-4);
    // (20, 10) is the child's centre and therefore its anchor, so rotation drops out and only the
    // layer's scale and offset act on (10, 10): the result is (-80, 70).
    Vec2 world = child->convertToWorldSpace({20, 10});
    EXPECT_NEAR(world.x, -100 + 2 * 10, 1e-3);
    EXPECT_NEAR(world.y, 50 + 2 * 10, 1e-3);
    Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 20, 1e-3);
    EXPECT_NEAR(back.y, 10, 1e-3);
}

TEST_F(DirectorTest, FrameHooksRunEveryFrame) {
    int calls = 0;
    int id = director()->addFrameHook([&] { ++calls; });
    frames(3);
    director()->removeFrameHook(id);
    frames(3);
    EXPECT_EQ(calls, 3);
}
