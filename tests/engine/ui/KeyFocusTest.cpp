/*
 * Steers keyboard focus over a small grid of buttons and checks where it lands, how it clicks and
 * when it is lost. Moves choose among the buttons a touch could reach; press and release then act
 * on the focused one like a finger, and the buttons' listeners append their letters to a string.
 * What is reachable depends on the live scene, so tests run a frame after changing it. The focus
 * ring is checked by counting quads drawn with the white texture.
 */
#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/KeyFocus.h"
#include "engine/ui/WidgetImage.h"

#include <string>
#include <vector>

using namespace rr;
using namespace rr::ui;

namespace {

// Six 100 x 50 buttons in two rows round the middle of the screen (480, 270): a b c above (y 400), d e f
// below (y 200), x 200, 500, 800; e is disabled.
class KeyFocusTest : public ui_test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // Written before the buttons are created, since they load it and take their 100 x 50 size
        // from it.
        writePng("res/button.png", 100, 50);
        const char* names = "abcdef";
        for (int i = 0; i < 6; ++i) {
            RefPtr<Button> button = Button::create("button.png");
            button->setName(std::string(1, names[i]));
            button->setPosition(200.0f + 300.0f * float(i % 3), i < 3 ? 400.0f : 200.0f);
            // Capturing the names pointer is sound after SetUp returns, as it points to a string
            // literal.
            button->addTouchEventListener([this, i, names](Ref*, Widget::TouchEventType type) {
                if (type == Widget::TouchEventType::ENDED) {
                    clicked += names[i];
                }
            });
            m_scene->addChild(button.get());
            m_buttons.push_back(button);
        }
        m_buttons[4]->setEnabled(false);
        frames(1);
    }
    std::string focusedName() const { return m_focus.focused() ? m_focus.focused()->getName() : ""; }
    // Draws a frame of its own first, so the count reflects the focus as it is now and not as last
    // drawn.
    int ringQuads() {
        frames(1);
        int count = 0;
        for (const auto& q : m_renderer.quads) {
            count += q.texture == whiteTexture(&m_renderer);
        }
        return count;
    }

    KeyFocus m_focus;
    std::vector<RefPtr<Button>> m_buttons;
    std::string clicked;
};

// One path of moves from no focus, and the button it must end on. The label becomes part of the
// test's name, so it must be unique and use only letters, digits and underscores.
struct MoveCase {
    const char* label;
    std::vector<FocusMove> moves;
    std::string focused;
};

class KeyFocusMoveTest : public KeyFocusTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(KeyFocusMoveTest, MovesGoToTheNearestEnabledButtonThatWay) {
    for (FocusMove move : GetParam().moves) {
        // True is also expected where the focus cannot go further, as for Right on c: it reports
        // that a button has the focus, not that it moved.
        EXPECT_TRUE(m_focus.move(move, {}));
    }
    EXPECT_EQ(focusedName(), GetParam().focused);
}

using M = FocusMove;
// With nothing focused, the first move ignores its direction and takes the enabled button nearest
// (480, 270). That is b, about 132 away; e is nearer at about 73 but disabled. The last case then
// goes c, c again at the edge, f, c.
INSTANTIATE_TEST_SUITE_P(
    Moves, KeyFocusMoveTest,
    testing::Values(MoveCase{"first_is_nearest_the_middle", {M::Down}, "b"},
                    MoveCase{"right_along_the_row", {M::Down, M::Right, M::Right}, "c"},
                    MoveCase{"stops_at_the_edge", {M::Down, M::Left, M::Up}, "a"},
                    MoveCase{"down_a_column", {M::Down, M::Left, M::Down}, "d"},
                    // e is disabled: from d rightwards the next is f.
                    MoveCase{"skips_the_disabled", {M::Down, M::Down, M::Right}, "f"},
                    MoveCase{"up_from_below", {M::Down, M::Right, M::Right, M::Down, M::Up}, "c"}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.label); });

TEST_F(KeyFocusTest, PressingClicksTheFocusedButtonAsAFingerWould) {
    EXPECT_FALSE(m_focus.press()); // nothing focused yet
    m_focus.move(M::Down, {});
    m_focus.move(M::Right, {});
    ASSERT_TRUE(m_focus.press());
    // A frame passes with the button held down, and the click must still wait for the release.
    frames(1);
    EXPECT_EQ(clicked, "");
    ASSERT_TRUE(m_focus.release());
    EXPECT_EQ(clicked, "c");
    // The first release ended the press, so there is nothing left to let go.
    EXPECT_FALSE(m_focus.release());
}

TEST_F(KeyFocusTest, SkippedButtonsAreNeverChosen) {
    m_focus.move(M::Down, {m_buttons[0].get()});
    EXPECT_EQ(focusedName(), "b");
    m_focus.move(M::Up, {m_buttons[0].get()});
    EXPECT_EQ(focusedName(), "b");
    std::vector<Node*> all(m_buttons.begin(), m_buttons.end());
    // With every button on the skip list there is no candidate, and the move reports failure even
    // though b had the focus.
    EXPECT_FALSE(m_focus.move(M::Down, all));
}

TEST_F(KeyFocusTest, AModalOverlayKeepsTheFocusOnItsOwnButtons) {
    EXPECT_EQ(ringQuads(), 0);
    m_focus.move(M::Down, {});
    EXPECT_EQ(ringQuads(), 8); // a dark rim and a bright band, four sides each

    // An overlay that takes every touch, with one button of its own.
    RefPtr<Layer> overlay = Layer::create();
    auto blocker = EventListenerTouchOneByOne::create();
    blocker->setSwallowTouches(true);
    blocker->onTouchBegan = [](Touch*, Event*) { return true; };
    // Tied to the overlay, which lies above the six buttons, so it swallows their touches; the
    // overlay's own child is in front of it and still gets its own.
    events()->addEventListenerWithSceneGraphPriority(blocker, overlay.get());
    RefPtr<Button> ok = Button::create("button.png");
    ok->setName("ok");
    ok->setPosition(480, 270);
    overlay->addChild(ok.get());
    m_scene->addChild(overlay.get(), 1);
    frames(1);

    // Losing reach is enough to lose focus: b is still enabled and in the scene, but a touch no
    // longer gets to it.
    EXPECT_FALSE(m_focus.hasFocus());
    EXPECT_EQ(ringQuads(), 0); // the covered button shows no ring through the overlay
    EXPECT_FALSE(m_focus.press());
    // Starts afresh with ok as the only candidate; the Left that follows finds nothing else and
    // stays.
    m_focus.move(M::Right, {});
    EXPECT_EQ(focusedName(), "ok");
    m_focus.move(M::Left, {});
    EXPECT_EQ(focusedName(), "ok");
    EXPECT_EQ(KeyFocus::reachableButtons().size(), 1u);

    overlay->removeFromParent();
    frames(1);
    // The focus does not return to b by itself. The next move again begins from the middle of the
    // screen, which is why Up lands on b.
    EXPECT_FALSE(m_focus.hasFocus());
    EXPECT_EQ(ringQuads(), 0);
    m_focus.move(M::Up, {});
    EXPECT_EQ(focusedName(), "b");
}

} // namespace
