/*
 * Tests the name dialog by sending text and keys through the event dispatcher, and the result card
 * that opens this dialog. InstantBoard takes the place of the world board and answers a claim
 * within the call, so the effect of Return can be checked on the next line. The fixture registers
 * the board and a dialog factory in ScreenTable, through which the result card reaches both; the
 * typing tests put their dialog on the screen directly.
 */
#include "overlays/NameDialog.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "overlays/OverScene.h"
#include "screens/ScreenTable.h"
#include "support/GameFixture.h"

#include <vector>

using namespace rr;

namespace {

// A board that answers at once: it refuses the names it holds for others and takes the rest.
class InstantBoard : public WorldBoardView {
public:
    bool isOnline() override { return true; }
    Standing standing(int, int) override { return m_standing; }
    std::string playerName() override { return m_name; }
    // Either a known name or an earlier question is enough to stop the asking.
    bool shouldAskName() override { return m_name.empty() && !m_asked; }
    void nameAsked() override { m_asked = true; }
    // The claim is noted before it is decided, so refused names are listed too. An empty answer
    // means success; any other text is the reason for the refusal.
    void claimName(const std::string& name, NameAnswer answer) override {
        claims.push_back(name);
        if (name == "Taken") {
            answer("the name \"Taken\" belongs to another player");
            return;
        }
        m_name = name;
        answer("");
    }

    std::vector<std::string> claims;
    // Returned for whatever arguments are asked, so a test can change it while a card is open.
    Standing m_standing;
    std::string m_name;
    bool m_asked = false;
};

// The first descendant of `root` named `name`, depth first.
Node* findNamed(Node* root, const std::string& name) {
    for (const auto& child : root->getChildren()) {
        if (child->getName() == name) {
            return child.get();
        }
        if (Node* found = findNamed(child.get(), name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

class NameDialogTest : public test::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ScreenTable::setWorldBoard(&m_board);
        ScreenTable::set(OverlayId::Name, [](int) -> RefPtr<Node> {
            RefPtr<NameDialog> dialog(new NameDialog);
            return dialog->init() ? RefPtr<Node>(dialog) : nullptr;
        });
    }
    void TearDown() override {
        // The table was given the address of a fixture member, so it is withdrawn before the
        // fixture is destroyed.
        ScreenTable::setWorldBoard(nullptr);
        GameFixture::TearDown();
    }
    // The screen's child list keeps the dialog alive once the local reference ends. The returned
    // pointer is therefore good only while the dialog is attached, unless the caller holds a
    // reference of its own.
    NameDialog* open() {
        RefPtr<NameDialog> dialog(new NameDialog);
        EXPECT_TRUE(dialog->init());
        m_screen->addChild(dialog, 1);
        return dialog.get();
    }
    static void type(const std::string& text) {
        Director::getInstance()->getEventDispatcher()->dispatchTextEntered(text);
    }
    static void key(KeyCode code) {
        Director::getInstance()->getEventDispatcher()->dispatchKeyPressed(code);
        Director::getInstance()->getEventDispatcher()->dispatchKeyReleased(code);
    }
    static std::string shown(NameDialog* dialog) {
        auto* text = dynamic_cast<ui::Text*>(findNamed(dialog, "Text_Message"));
        return text ? text->getString() : "<missing>";
    }

    InstantBoard m_board;
};

TEST_F(NameDialogTest, TypingKeepsToTheNameRules) {
    const struct {
        std::vector<std::string> typed; // texts, or "\b" for a backspace
        std::string name;
    } cases[] = {
        {{"Ann"}, "Ann"},
        {{"Zoë", "\b"}, "Zo"}, // a backspace takes a whole character
        {{"山田", "\b", "太"}, "山太"},
        {{"seventeen_chars_x"}, "seventeen_chars_"},
        {{"Ann", "🏎", "\t", "'", "\x01"}, "Ann"},
        {{" Ann"}, "Ann"}, // no space first
        {{"A  B"}, "A B"}, // nor two together
        {{"Pаul"}, "Pul"}, // the Cyrillic а among Latin letters
        {{"P", "а"}, "P"}, // ... and the dialog says why it is left out
        {{"\xff", "ok"}, "ok"},
    };
    // The length case shows the limit: "seventeen_chars_x" has 17 characters and loses the last,
    // which leaves 16. An input that is refused does not block the next one, as "ok" after the
    // invalid byte shows.
    for (const auto& c : cases) {
        NameDialog* dialog = open();
        for (const std::string& text : c.typed) {
            if (text == "\b") {
                key(KeyCode::Backspace);
            } else {
                type(text);
            }
        }
        EXPECT_EQ(dialog->typedName(), c.name) << c.typed.front();
        // The typed name is followed by a "|" mark. Both size() and substr() count bytes, so for
        // "山太" the comparison covers 6 + 1 bytes.
        EXPECT_EQ(shown(dialog).substr(0, c.name.size() + 1), c.name + "|");
        if (c.typed.back() == "а") {
            EXPECT_NE(shown(dialog).find("Letters of one alphabet only"), std::string::npos) << shown(dialog);
        }
        dialog->removeFromParent();
    }
}

TEST_F(NameDialogTest, ANameHeldByAnotherIsRefusedInTheDialogAndAFreeOneClosesIt) {
    NameDialog* dialog = open();
    type("Taken");
    key(KeyCode::Return);
    EXPECT_EQ(m_board.claims, std::vector<std::string>{"Taken"});
    EXPECT_NE(dialog->getParent(), nullptr);
    // The dialog shows its own sentence and not the board's answer, which quotes the name.
    EXPECT_NE(shown(dialog).find("This name belongs to another player"), std::string::npos) << shown(dialog);
    // One backspace for each letter of "Taken"; without them the next claim would be "TakenFree".
    for (int i = 0; i < 5; ++i) {
        key(KeyCode::Backspace);
    }
    type("Free");
    // An accepted name detaches the dialog, and the screen may hold the last reference. This one
    // keeps the object valid for the parent check below.
    RefPtr<Node> keep(dialog);
    key(KeyCode::Return);
    EXPECT_EQ(m_board.claims.back(), "Free");
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_EQ(m_board.playerName(), "Free");
}

TEST_F(NameDialogTest, TheResultCardShowsTheWorldRankAndAsksTheNameOnce) {
    m_board.m_standing.known = true;
    m_board.m_standing.pending = true;
    RunOutcome outcome;
    outcome.mapId = 6;
    RefPtr<OverScene> over(new OverScene);
    ASSERT_TRUE(over->init(outcome));
    m_screen->addChild(over, 1);
    // Finds the label again on each call, so it gives the text shown at that moment.
    const auto rank = [&] {
        auto* text = dynamic_cast<ui::Text*>(findNamed(over.get(), "Text_WorldRank"));
        return text ? text->getString() : "<missing>";
    };
    EXPECT_EQ(rank(), "World rank: being checked...");
    bool asked = false;
    for (const auto& child : over->getChildren()) {
        asked = asked || dynamic_cast<NameDialog*>(child.get());
    }
    EXPECT_TRUE(asked);
    m_board.m_standing.pending = false;
    m_board.m_standing.rank = 3;
    // The open card has to pick up the changed standing by itself within these frames; nothing
    // rebuilds it.
    frames(40);
    EXPECT_EQ(rank(), "World rank: #3");
    // Asked once: the next card does not ask again.
    RefPtr<OverScene> next(new OverScene);
    // No name was entered, so playerName() is still empty and m_asked alone keeps this card from
    // asking.
    ASSERT_TRUE(next->init(outcome));
    for (const auto& child : next->getChildren()) {
        EXPECT_EQ(dynamic_cast<NameDialog*>(child.get()), nullptr);
    }
}
