/*
 * Feeds touches and keys straight into the event dispatcher and checks which listeners hear them.
 * Each TouchTarget ties a node to a one-by-one touch listener and logs what arrives, so a test
 * compares whole sequences of words. A listener is asked first with a began; only if it claims the
 * touch does it get the moves and the end, and a swallowing claimer hides the touch from listeners
 * below.
 */
#include "support/EngineFixture.h"

#include "engine/scene/EventDispatcher.h"

using namespace rr;

namespace {

// A node that claims touches inside its rectangle and records what it hears.
struct TouchTarget {
    RefPtr<Node> node = Node::create();
    RefPtr<EventListenerTouchOneByOne> listener = EventListenerTouchOneByOne::create();
    std::vector<std::string> heard;

    // The handlers capture this, so a target must not be copied or moved and has to outlive the
    // touches sent to it.
    TouchTarget(Node* parent, Rect rect, int z, bool swallow) {
        node->setPosition(rect.origin);
        node->setContentSize(rect.size);
        parent->addChild(node, z);
        listener->setSwallowTouches(swallow);
        // A raw pointer, because a counted one in the handler would let the listener member keep
        // the node alive after a test has dropped it.
        Node* raw = node.get();
        listener->onTouchBegan = [this, raw](Touch* t, Event*) {
            Vec2 p = raw->convertToNodeSpace(t->getLocation());
            bool inside =
                Rect(0, 0, raw->getContentSize().width, raw->getContentSize().height).containsPoint(p);
            // A miss is logged too, which tells a listener that was asked and declined from one
            // that was never asked.
            heard.push_back(inside ? "began" : "missed");
            // The return value is the claim: false means no moved, ended or cancelled follows for
            // this touch.
            return inside;
        };
        listener->onTouchMoved = [this](Touch*, Event*) { heard.push_back("moved"); };
        listener->onTouchEnded = [this](Touch*, Event*) { heard.push_back("ended"); };
        listener->onTouchCancelled = [this](Touch*, Event*) { heard.push_back("cancelled"); };
        // Priority comes from the node's place in the scene graph, so a target with a higher z is
        // asked before one below it.
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, raw);
    }
};

} // namespace

class EventDispatcherTest : public EngineFixture {
protected:
    EventDispatcher* events() { return director()->getEventDispatcher(); }
    // Both calls carry touch id 1, which pairs the end with the claim made at the start.
    void tap(Vec2 p) {
        events()->dispatchTouchBegan(1, p);
        events()->dispatchTouchEnded(1, p);
    }
};

TEST_F(EventDispatcherTest, ModalOverlayOnTopSwallowsTouchesMeantForTheScreenBelow) {
    TouchTarget button(m_scene, Rect(100, 100, 200, 80), 0, true);
    tap({150, 120});
    EXPECT_EQ(button.heard, (std::vector<std::string>{"began", "ended"}));
    button.heard.clear();

    TouchTarget overlay(m_scene, Rect(0, 0, 960, 540), 1, true);
    tap({150, 120});
    // Empty, not even "missed": the overlay claimed the touch before the button was asked,
    // although (150, 120) lies inside the button.
    EXPECT_TRUE(button.heard.empty());
    EXPECT_EQ(overlay.heard, (std::vector<std::string>{"began", "ended"}));

    overlay.node->removeFromParent();
    overlay.heard.clear();
    tap({150, 120});
    EXPECT_EQ(button.heard, (std::vector<std::string>{"began", "ended"}));
    EXPECT_TRUE(overlay.heard.empty());
}

TEST_F(EventDispatcherTest, NonSwallowingListenerLetsTheTouchThroughAndOnlyClaimersHearTheRest) {
    TouchTarget back(m_scene, Rect(0, 0, 960, 540), 0, true);
    TouchTarget pages(m_scene, Rect(0, 0, 500, 300), 1, false);
    // The point lies in both rectangles. The upper target claims without swallowing, so the lower
    // one claims as well and both follow touch 7 to its end.
    events()->dispatchTouchBegan(7, {100, 100});
    events()->dispatchTouchMoved(7, {120, 100});
    events()->dispatchTouchEnded(7, {140, 100});
    EXPECT_EQ(pages.heard, (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_EQ(back.heard, (std::vector<std::string>{"began", "moved", "ended"}));

    back.heard.clear();
    pages.heard.clear();
    // Outside the 500 x 300 target on top: it is asked and declines, so it hears no end, while the
    // full-screen one below gets both.
    tap({800, 400});
    EXPECT_EQ(pages.heard, (std::vector<std::string>{"missed"}));
    EXPECT_EQ(back.heard, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(EventDispatcherTest, HiddenNodesAndRemovedListenersHearNothing) {
    TouchTarget button(m_scene, Rect(0, 0, 100, 100), 0, true);
    button.node->setVisible(false);
    tap({50, 50});
    EXPECT_TRUE(button.heard.empty());
    button.node->setVisible(true);
    events()->dispatchTouchBegan(1, {50, 50});
    // The handler's node goes away mid-touch: the end is not delivered to a dead listener.
    button.node->removeFromParent();
    // Drops the test's own reference to the node. The listener and its log live on in the target,
    // so the log can still be read after the end is sent.
    button.node.reset();
    events()->dispatchTouchEnded(1, {50, 50});
    EXPECT_EQ(button.heard, (std::vector<std::string>{"began"}));
}

TEST_F(EventDispatcherTest, KeyReleasedReachesListenersAndBackIsEscape) {
    // The two names share one value, which is why the Escape sent below may be compared with Back.
    EXPECT_EQ(KeyCode::Back, KeyCode::Escape);
    RefPtr<Node> layer = Node::create();
    m_scene->addChild(layer);
    std::vector<KeyCode> keys;
    auto listener = EventListenerKeyboard::create();
    listener->onKeyReleased = [&](KeyCode code, Event*) { keys.push_back(code); };
    events()->addEventListenerWithSceneGraphPriority(listener, layer);
    events()->dispatchKeyReleased(KeyCode::Escape);
    events()->dispatchKeyReleased(KeyCode::Return);
    EXPECT_EQ(keys, (std::vector<KeyCode>{KeyCode::Back, KeyCode::Return}));
}
