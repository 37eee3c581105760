/*
 * Checks that an action's keys, the shared key table and the settings store stay in step. The
 * tests bind keys through KeyBindings, then look at the outcome, at the code the table now gives a
 * key name and, where it matters, at the stored text. The table is shared by the whole process
 * while the store is a fresh file for each test, so the bindings have to be applied again after a
 * store is opened.
 */
#include "state/KeyBindings.h"

#include "StateTestSupport.h"
#include "engine/input/KeyTable.h"
#include "state/DataUtil.h"
#include "state/SettingsKeys.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Kind = KeyBindings::Outcome::Kind;
using Names = std::vector<std::string>;

class KeyBindingsTest : public state_test::StoreFixture {
protected:
    // The base class opens the store first because apply() takes the bindings from it. Nothing is
    // bound there yet, so the defaults go into the table.
    void SetUp() override {
        StoreFixture::SetUp();
        KeyBindings::apply();
    }
    void TearDown() override {
        DataUtil::resetStateForTesting();
        StoreFixture::TearDown();
    }
    // Asks the table itself, so a test sees what a key name leads to and not only what KeyBindings
    // reports. None is the answer for a name without a code.
    static rr::KeyCode meaning(const std::string& name) { return rr::KeyTable::shared().codeOf(name); }
};

TEST_F(KeyBindingsTest, DefaultsDriveTheCodesTheRunnerBinds) {
    EXPECT_EQ(KeyBindings::keysOf(KeyAction::Gas), (Names{"Right", "D"}));
    EXPECT_EQ(KeyBindings::shownKeysOf(KeyAction::Brake), "Left / A");
    EXPECT_EQ(meaning("D"), KeyBindings::codeOf(KeyAction::Gas));
    EXPECT_EQ(meaning("A"), KeyBindings::codeOf(KeyAction::Brake));
    EXPECT_EQ(meaning("P"), KeyBindings::codeOf(KeyAction::Pause));
    EXPECT_EQ(meaning("Escape"), rr::KeyCode::Back);
    EXPECT_EQ(meaning("AC Back"), rr::KeyCode::Back);
    EXPECT_EQ(meaning("Backspace"), rr::KeyCode::Backspace);
}

// A key another action has, or one the game keeps, is refused and changes nothing.
TEST_F(KeyBindingsTest, ConflictsAndKeptKeysAreRefused) {
    // The field other is compared only for TakenByAnother; in the KeptForTheGame rows it is a
    // filler.
    struct Case {
        KeyAction action;
        const char* key;
        Kind kind;
        KeyAction other;
    };
    const Case cases[] = {
        {KeyAction::Brake, "D", Kind::TakenByAnother, KeyAction::Gas},
        {KeyAction::Pause, "Escape", Kind::TakenByAnother, KeyAction::Back},
        {KeyAction::Back, "Left", Kind::TakenByAnother, KeyAction::Brake},
        {KeyAction::Gas, "F11", Kind::KeptForTheGame, KeyAction::Gas},
        {KeyAction::Gas, "F9", Kind::KeptForTheGame, KeyAction::Gas},
        {KeyAction::Back, "AC Back", Kind::KeptForTheGame, KeyAction::Gas},
        {KeyAction::Gas, "", Kind::KeptForTheGame, KeyAction::Gas},
    };
    for (const Case& c : cases) {
        const KeyBindings::Outcome outcome = KeyBindings::bind(c.action, c.key);
        EXPECT_EQ(outcome.kind, c.kind) << c.key;
        if (c.kind == Kind::TakenByAnother) {
            EXPECT_EQ(outcome.other, c.other) << c.key;
        }
        // A refused bind must not have written its setting, or the next apply() would take the
        // refused key.
        EXPECT_EQ(store()->getStringForKey(KeyBindings::settingsKeyOf(c.action)), "") << c.key;
    }
    EXPECT_EQ(meaning("D"), KeyBindings::codeOf(KeyAction::Gas));
    // An action's own key again is no conflict.
    EXPECT_EQ(KeyBindings::bind(KeyAction::Gas, "D").kind, Kind::Bound);
    // Binding D again still counts as a rebinding, so the default pair Right and D shrinks to D
    // alone.
    EXPECT_EQ(KeyBindings::keysOf(KeyAction::Gas), Names{"D"});
}

// A rebinding is the action's only key; a key it gave up means itself again at the next rebinding.
TEST_F(KeyBindingsTest, ARebindingReplacesTheDefaultsAndGivesUpTheKeysItTookBefore) {
    ASSERT_EQ(KeyBindings::bind(KeyAction::Gas, "Return").kind, Kind::Bound);
    EXPECT_EQ(meaning("Return"), KeyBindings::codeOf(KeyAction::Gas));
    // Right has no code of its own to go back to, so it falls to None. Return does have one and
    // gets it back below, once W replaces it.
    EXPECT_EQ(meaning("Right"), rr::KeyCode::None);
    EXPECT_NE(meaning("D"), KeyBindings::codeOf(KeyAction::Gas));
    ASSERT_EQ(KeyBindings::bind(KeyAction::Gas, "W").kind, Kind::Bound);
    EXPECT_EQ(meaning("Return"), rr::KeyCode::Return);
    EXPECT_EQ(meaning("W"), KeyBindings::codeOf(KeyAction::Gas));
    // AC Back stays outside the rebinding: Left Shift takes the action over from Escape, yet AC
    // Back still gives Back.
    ASSERT_EQ(KeyBindings::bind(KeyAction::Back, "Left Shift").kind, Kind::Bound);
    EXPECT_EQ(meaning("Escape"), rr::KeyCode::None);
    EXPECT_EQ(meaning("Left Shift"), rr::KeyCode::Back);
    EXPECT_EQ(meaning("AC Back"), rr::KeyCode::Back);
}

// Through the real file: the bindings are in the store, and a fresh process's table (defaults) takes
// them from a reopened store.
TEST_F(KeyBindingsTest, BindingsSurviveARestartOfTheStore) {
    ASSERT_EQ(KeyBindings::bind(KeyAction::Gas, "W").kind, Kind::Bound);
    ASSERT_EQ(KeyBindings::bind(KeyAction::Pause, "Space").kind, Kind::Bound);
    const std::string path = store()->getPath();
    store()->close();
    rr::KeyTable::shared().reset();
    // W means nothing in a reset table, so the Gas code it has after apply() can only come from
    // the store.
    ASSERT_EQ(meaning("W"), rr::KeyCode::None);
    ASSERT_TRUE(store()->open(path));
    KeyBindings::apply();
    EXPECT_EQ(meaning("W"), KeyBindings::codeOf(KeyAction::Gas));
    EXPECT_EQ(meaning("Space"), KeyBindings::codeOf(KeyAction::Pause));
    // Applying stored bindings also has to take the defaults away: Pause is on Space now, so P
    // must be off.
    EXPECT_EQ(meaning("P"), rr::KeyCode::None);
    EXPECT_EQ(KeyBindings::shownKeysOf(KeyAction::Gas), "W");
    EXPECT_EQ(store()->getStringForKey(kKeyBindGas), "W");
}

} // namespace
