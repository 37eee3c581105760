/*
 * Sends touches through the event dispatcher to a button in a panel and checks which events its
 * listener gets and when it lights up. The fixture builds the pair and logs events by name in
 * m_events; two parameterised suites then vary the finger's path and the state of button and
 * panel. The last tests cover an overlay that takes the touch first and listeners that remove the
 * button or replace the scene while being called.
 */
#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"

#include <ostream>

using namespace rr;
using namespace rr::ui;
using TouchType = Widget::TouchEventType;

namespace {

// Words make a failed comparison of event lists readable. With no default label, a compiler that
// checks enum switches can point out an unhandled value.
std::string name(TouchType type) {
    switch (type) {
    case TouchType::BEGAN:
        return "began";
    case TouchType::MOVED:
        return "moved";
    case TouchType::ENDED:
        return "ended";
    case TouchType::CANCELED:
        return "canceled";
    }
    return "?";
}

} // namespace

// A 100 x 50 button centred on (200, 200) inside a full-screen panel: it covers x 150..250, y 175..225.
class WidgetTouchTest : public ui_test::UiFixture {
protected:
    // The base setup must run first, as it creates the scene and the content directory used here.
    // The file goes to "res/button.png" but is loaded as "button.png", through the search path.
    void SetUp() override {
        UiFixture::SetUp();
        writePng("res/button.png", 100, 50);
        m_panel = Layout::create();
        m_panel->setContentSize(Size(960, 540));
        m_scene->addChild(m_panel.get());
        m_button = Button::create("button.png");
        m_button->setPosition(200, 200);
        m_button->addTouchEventListener([this](Ref* sender, TouchType type) {
            EXPECT_EQ(sender, m_button.get());
            m_events.push_back(name(type));
        });
        m_panel->addChild(m_button.get());
    }

    // These references are held besides those of the scene tree, so a test about removal must
    // reset them before the tree becomes the owner.
    RefPtr<Layout> m_panel;
    RefPtr<Button> m_button;
    std::vector<std::string> m_events;
};

struct Gesture {
    const char* what;
    // Must hold at least one point, as the test takes both its front and its back.
    std::vector<Vec2> path; // down at the first point, moved through the others, up at the last
    std::vector<std::string> events;
};

// GoogleTest finds this overload by argument type and prints the case's label instead of its raw
// bytes.
void PrintTo(const Gesture& value, std::ostream* out) {
    *out << value.what;
}

class GestureTest : public WidgetTouchTest, public ::testing::WithParamInterface<Gesture> {};

// No frame runs between the events, so the listener and the highlight have to respond within the
// dispatch itself.
TEST_P(GestureTest, ReportsEndedOnlyWhenReleasedInside) {
    const Gesture& g = GetParam();
    events()->dispatchTouchBegan(1, g.path.front());
    for (size_t i = 1; i < g.path.size(); ++i) {
        events()->dispatchTouchMoved(1, g.path[i]);
    }
    events()->dispatchTouchEnded(1, g.path.back());
    EXPECT_EQ(m_events, g.events) << g.what;
    EXPECT_FALSE(m_button->isHighlighted());
}

// The button's corner (150, 175) counts as inside, while x = 149 is one unit out. A move is
// reported even when it leads outside, and the release point alone decides between ended and
// canceled. A touch that began elsewhere stays unreported even when it slides onto the button.
INSTANTIATE_TEST_SUITE_P(
    Cases, GestureTest,
    ::testing::Values(Gesture{"tap inside", {{200, 200}}, {"began", "ended"}},
                      Gesture{"tap on the edge", {{150, 175}}, {"began", "ended"}},
                      Gesture{"tap just outside", {{149, 200}}, {}},
                      Gesture{"released outside", {{200, 200}, {300, 200}}, {"began", "moved", "canceled"}},
                      Gesture{"out and back in",
                              {{200, 200}, {300, 300}, {210, 190}},
                              {"began", "moved", "moved", "ended"}},
                      Gesture{"slid in from outside", {{100, 100}, {200, 200}}, {}}));

TEST_F(WidgetTouchTest, IsHighlightedOnlyWhileTheFingerIsInside) {
    events()->dispatchTouchBegan(1, {200, 200});
    EXPECT_TRUE(m_button->isHighlighted());
    events()->dispatchTouchMoved(1, {400, 200});
    EXPECT_FALSE(m_button->isHighlighted());
    events()->dispatchTouchMoved(1, {220, 210});
    EXPECT_TRUE(m_button->isHighlighted());
    // The finger is inside here, yet a cancelled touch must report canceled, not ended.
    events()->dispatchTouchCancelled(1, {220, 210});
    EXPECT_FALSE(m_button->isHighlighted());
    EXPECT_EQ(m_events, (std::vector<std::string>{"began", "moved", "moved", "canceled"}));
}

struct Blocked {
    const char* what;
    // Applied to the finished fixture just before the tap, so each case states only how it differs
    // from the plain one.
    std::function<void(Button*, Layout*)> arrange;
    Vec2 at;
    bool claimed;
};

void PrintTo(const Blocked& value, std::ostream* out) {
    *out << value.what;
}

class ClaimTest : public WidgetTouchTest, public ::testing::WithParamInterface<Blocked> {};

TEST_P(ClaimTest, ClaimsOnlyWhenHitVisibleEnabledAndInsideTheClip) {
    const Blocked& b = GetParam();
    b.arrange(m_button.get(), m_panel.get());
    tap(b.at);
    // Any logged event means the button claimed the touch; which events they were is left to the
    // gesture cases.
    EXPECT_EQ(!m_events.empty(), b.claimed) << b.what;
}

// Under the doubled panel the button covers x 300..500, y 350..450, so (390, 390) hits it though
// it misses the unscaled one. Moving the panel by 500 shifts the button to x 650..750, away from
// the tap at 200.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClaimTest,
    ::testing::Values(
        Blocked{"plain", [](Button*, Layout*) {}, {200, 200}, true},
        Blocked{"disabled", [](Button* b, Layout*) { b->setEnabled(false); }, {200, 200}, false},
        Blocked{"not bright is still touchable",
                [](Button* b, Layout*) { b->setBright(false); },
                {200, 200},
                true},
        Blocked{"touch off", [](Button* b, Layout*) { b->setTouchEnabled(false); }, {200, 200}, false},
        Blocked{"hidden", [](Button* b, Layout*) { b->setVisible(false); }, {200, 200}, false},
        Blocked{"parent hidden", [](Button*, Layout* p) { p->setVisible(false); }, {200, 200}, false},
        Blocked{"parent disabled", [](Button*, Layout* p) { p->setEnabled(false); }, {200, 200}, false},
        Blocked{"scaled up parent", [](Button*, Layout* p) { p->setScale(2); }, {390, 390}, true},
        Blocked{"moved parent", [](Button*, Layout* p) { p->setPosition(500, 0); }, {200, 200}, false},
        Blocked{"outside the clip",
                [](Button*, Layout* p) {
                    // The panel now ends at x = 200 while the button reaches 250: (220, 200) is on
                    // the button but outside the clip, (180, 200) is within both. The "clip off"
                    // case taps (220, 200) again to show that the narrower size alone blocks
                    // nothing.
                    p->setContentSize(Size(200, 540));
                    p->setClippingEnabled(true);
                },
                {220, 200},
                false},
        Blocked{"inside the clip",
                [](Button*, Layout* p) {
                    p->setContentSize(Size(200, 540));
                    p->setClippingEnabled(true);
                },
                {180, 200},
                true},
        Blocked{
            "clip off", [](Button*, Layout* p) { p->setContentSize(Size(200, 540)); }, {220, 200}, true}));

TEST_F(WidgetTouchTest, AModalOverlayThatSwallowsEveryTouchBlocksTheButtonBelow) {
    RefPtr<Layer> overlay = Layer::create();
    auto blocker = EventListenerTouchOneByOne::create();
    blocker->setSwallowTouches(true);
    int swallowed = 0;
    // The count is above zero after the increment, so the overlay claims every touch it is
    // offered.
    blocker->onTouchBegan = [&swallowed](Touch*, Event*) { return ++swallowed > 0; };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(blocker, overlay.get());
    // The higher z order puts the overlay above the panel, so its listener is asked before the
    // button.
    m_scene->addChild(overlay.get(), 1);

    tap({200, 200});
    EXPECT_TRUE(m_events.empty());
    EXPECT_EQ(swallowed, 1);

    // The listener is tied to the overlay's place in the scene, so removing the node must be
    // enough to let touches through again.
    overlay->removeFromParent();
    tap({200, 200});
    EXPECT_EQ(m_events, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(WidgetTouchTest, AHandlerMayRemoveItsOwnButton) {
    // A plain pointer, because m_button is empty by the time the listener runs, and a counted
    // reference stored in the button's own listener would keep the button alive.
    Button* raw = m_button.get();
    m_button->addTouchEventListener([this, raw](Ref*, TouchType type) {
        if (type == TouchType::ENDED) {
            raw->removeFromParent();
            m_events.push_back("removed");
        }
    });
    m_button.reset(); // the panel is the only owner now
    tap({200, 200});
    // No "began" appears: the new listener has replaced the one set by the fixture.
    EXPECT_EQ(m_events, (std::vector<std::string>{"removed"}));
    EXPECT_EQ(m_panel->getChildrenCount(), 0u);
    tap({200, 200});
    EXPECT_EQ(m_events.size(), 1u);
}

TEST_F(WidgetTouchTest, AHandlerMayReplaceTheScene) {
    m_button->addTouchEventListener([this](Ref*, TouchType type) {
        if (type == TouchType::ENDED) {
            director()->replaceScene(Scene::create());
            m_events.push_back("replaced");
        }
    });
    // With all three references dropped, the fixture no longer keeps the old scene, panel or
    // button alive while the listener replaces the scene they belong to.
    m_button.reset();
    m_panel.reset();
    // Kept only to compare addresses; the scene may be gone by then, so it must not be
    // dereferenced.
    Scene* before = m_scene.get();
    m_scene.reset();
    tap({200, 200});
    EXPECT_EQ(m_events, (std::vector<std::string>{"replaced"}));
    EXPECT_NE(director()->getRunningScene(), before);
}
