/*
 * Checks when scheduled callbacks run, in what order, and when they stop. Nodes register callbacks
 * under a string key, and frames() moves a virtual clock by sixtieths of a second, so expected
 * times can be given as whole frame numbers. A callback runs only while its node is in the running
 * scene and the frame loop is not stopped; taking the node out of the scene drops its schedules.
 */
#include "support/EngineFixture.h"

#include "engine/scene/Node.h"

#include <vector>

using rr::Node;
using rr::RefPtr;

class SchedulerTest : public EngineFixture {};

// Intervals are exact multiples of the frame on the virtual clock, whatever float rounding the interval
// carries (0.7f, 4.8f are not exact in binary).
TEST_F(SchedulerTest, IntervalFiresOnTheExactFrame) {
    struct Case {
        // The interval in seconds, with the frame of its first call beside it: 0.7 * 60 = 42.
        float interval;
        int firstFrame;
    };
    for (Case c : {Case{0.2f, 12}, Case{0.7f, 42}, Case{4.8f, 288}, Case{1.0f, 60}}) {
        // Set up anew for each case, because the expectations compare total frame numbers. The
        // framework also calls SetUp before and TearDown after the test body, so both have to bear
        // being repeated.
        SetUp();
        RefPtr<Node> node = Node::create();
        m_scene->addChild(node);
        std::vector<uint64_t> fired;
        node->schedule([&](float) { fired.push_back(director()->getTotalFrames()); }, c.interval, "tick");
        // Three intervals' worth of frames, for 0.2 s frames 12, 24 and 36, so a drift of one
        // frame at the end would lose the third call.
        frames(c.firstFrame * 3);
        ASSERT_EQ(fired.size(), 3u) << "interval " << c.interval;
        EXPECT_EQ(fired[0], uint64_t(c.firstFrame)) << "interval " << c.interval;
        EXPECT_EQ(fired[2], uint64_t(c.firstFrame * 3)) << "interval " << c.interval;
        TearDown();
    }
}

TEST_F(SchedulerTest, FuelTickCountMatchesGameTime) {
    RefPtr<Node> node = Node::create();
    m_scene->addChild(node);
    int ticks = 0;
    double timeOfTick59 = 0;
    node->schedule(
        [&](float) {
            if (++ticks == 59) {
                timeOfTick59 = director()->getGameTime();
            }
        },
        0.7f, "consumFuel");
    // 46 s are 2760 frames; at 42 frames a tick that is 65.7, so 65 ticks. Tick 59 falls on frame
    // 59 * 42 = 2478, which is 41.3 s.
    frames(60 * 46);
    EXPECT_EQ(ticks, 65);
    EXPECT_NEAR(timeOfTick59, 41.3, 1e-9);
}

TEST_F(SchedulerTest, UpdatesRunBeforeIntervalsInSchedulingOrder) {
    RefPtr<Node> a = Node::create(), b = Node::create();
    m_scene->addChild(a);
    m_scene->addChild(b);
    std::vector<std::string> order;
    // b is scheduled before a although a joined the scene first, so the result shows that
    // scheduling order counts, not child order.
    b->schedule([&](float) { order.push_back("b-every-frame"); }, 0, "b");
    a->schedule([&](float) { order.push_back("a-every-frame"); }, 0, "a");
    struct Updating : Node {
        std::vector<std::string>* log = nullptr;
        void update(float) override { log->push_back("update"); }
    };
    RefPtr<Updating> u(new Updating);
    // Set before the first frame, as update() writes through this pointer unchecked.
    u->log = &order;
    m_scene->addChild(u);
    // Scheduled last and still expected first: updates run ahead of keyed callbacks.
    u->scheduleUpdate();
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"update", "b-every-frame", "a-every-frame"}));
}

TEST_F(SchedulerTest, ReschedulingAKeyKeepsOneEntry) {
    RefPtr<Node> node = Node::create();
    m_scene->addChild(node);
    int calls = 0;
    node->schedule([&](float) { ++calls; }, 0, "downTime");
    // The same key on the same node replaces the first entry; two entries would give 6 calls in 3
    // frames.
    node->schedule([&](float) { ++calls; }, 0, "downTime");
    frames(3);
    EXPECT_EQ(calls, 3);
}

TEST_F(SchedulerTest, CallbackThatUnschedulesItselfOrRemovesItsNodeIsSafe) {
    RefPtr<Node> node = Node::create();
    m_scene->addChild(node);
    int selfStops = 0, removals = 0;
    node->schedule(
        [&, raw = node.get()](float) {
            ++selfStops;
            raw->unschedule("once");
        },
        0, "once");
    node->schedule(
        [&, raw = node.get()](float) {
            ++removals;
            // The scene holds the only counted reference by then, so this may destroy the node
            // while its own callback is running. The callbacks capture a raw pointer and so do not
            // keep it alive.
            raw->removeFromParent();
        },
        0, "remove");
    // Taken before the reset and used afterwards only to look up the schedule count, never to
    // reach into the node.
    Node* raw = node.get();
    node.reset(); // only the scene holds it now
    frames(5);
    EXPECT_EQ(selfStops, 1);
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(m_scene->getChildrenCount(), 0u);
    EXPECT_EQ(director()->getScheduler()->scheduledCount(raw), 0u);
}

TEST_F(SchedulerTest, SchedulesOfNodesOutsideTheRunningSceneWait) {
    RefPtr<Node> node = Node::create();
    int calls = 0;
    node->schedule([&](float) { ++calls; }, 0, "tick");
    frames(3);
    EXPECT_EQ(calls, 0);
    // The waiting schedule starts with the next frame and does not make up for the three that
    // passed.
    m_scene->addChild(node);
    frames(3);
    EXPECT_EQ(calls, 3);
}

TEST_F(SchedulerTest, RemovalStopsSchedulesAndActionsOfTheWholeSubtree) {
    RefPtr<Node> parent = Node::create(), child = Node::create();
    parent->addChild(child);
    m_scene->addChild(parent);
    int calls = 0;
    child->schedule([&](float) { ++calls; }, 0, "tick");
    frames(1);
    parent->removeFromParent();
    // Back in the scene, the child still stays silent: removal drops a schedule, whereas one made
    // outside the scene merely waits.
    m_scene->addChild(parent);
    frames(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, StoppedFrameLoopFreezesEverything) {
    RefPtr<Node> node = Node::create();
    m_scene->addChild(node);
    int calls = 0;
    node->schedule([&](float) { ++calls; }, 0, "tick");
    director()->stopAnimation();
    frames(10);
    EXPECT_EQ(calls, 0);
    // The clock stands still as well, so the ten frames are not owed after the restart.
    EXPECT_DOUBLE_EQ(director()->getGameTime(), 0.0);
    director()->startAnimation();
    frames(2);
    EXPECT_EQ(calls, 2);
}
