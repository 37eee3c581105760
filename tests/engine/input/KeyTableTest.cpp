/*
 * Checks the two-way table between key names and key codes, and the one-shot capture that hands
 * the next key press to a callback. Several names may share a code, but a name belongs to one code
 * at a time; unbound names give None.
 */
#include "engine/input/KeyTable.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace rr {
namespace {

using Names = std::vector<std::string>;

TEST(KeyTableTest, DefaultsAreTheKeysTheGameAlwaysHad) {
    KeyTable table;
    EXPECT_EQ(table.codeOf("Escape"), KeyCode::Back);
    EXPECT_EQ(table.codeOf("AC Back"), KeyCode::Back);
    EXPECT_EQ(table.codeOf("Keypad Enter"), KeyCode::Return);
    EXPECT_EQ(table.codeOf("Right"), KeyCode::RightArrow);
    EXPECT_EQ(table.codeOf("D"), KeyCode::D);
    EXPECT_EQ(table.codeOf("Q"), KeyCode::None);
    EXPECT_EQ(table.codeOf(""), KeyCode::None);
}

TEST(KeyTableTest, SettingACodesKeysReplacesItsOldOnesAndTakesTheNewOnesFromOtherCodes) {
    KeyTable table;
    // Space starts out bound to KeyCode::Space. Giving it to RightArrow takes it away there,
    // leaving that code with no keys, and Right loses its default binding because the list is
    // replaced, not extended.
    table.setKeys(KeyCode::RightArrow, {"W", "Space"});
    EXPECT_EQ(table.codeOf("W"), KeyCode::RightArrow);
    EXPECT_EQ(table.codeOf("Space"), KeyCode::RightArrow);
    EXPECT_EQ(table.codeOf("Right"), KeyCode::None);
    EXPECT_EQ(table.keysOf(KeyCode::RightArrow), (Names{"W", "Space"}));
    EXPECT_EQ(table.keysOf(KeyCode::Space), Names{});
    table.reset();
    EXPECT_EQ(table.codeOf("Right"), KeyCode::RightArrow);
    EXPECT_EQ(table.codeOf("W"), KeyCode::None);
}

TEST(KeyTableTest, ACaptureTakesOneKeyDownAndItsReleaseThenKeysMeanAgain) {
    KeyTable table;
    std::vector<std::string> taken;
    table.captureNext([&](const std::string& name) { taken.push_back(name); });
    EXPECT_TRUE(table.isCapturing());
    // The captured press returns None, so picking Escape as a binding does not also act as Back.
    // The capture ends here, yet the matching release is still swallowed.
    EXPECT_EQ(table.keyDown("Escape"), KeyCode::None);
    EXPECT_FALSE(table.isCapturing());
    EXPECT_EQ(table.keyUp("Escape"), KeyCode::None); // the release belongs to the capture
    EXPECT_EQ(table.keyDown("Escape"), KeyCode::Back);
    EXPECT_EQ(table.keyUp("Escape"), KeyCode::Back);
    EXPECT_EQ(taken, Names{"Escape"});

    table.captureNext([&](const std::string& name) { taken.push_back(name); });
    table.cancelCapture();
    EXPECT_EQ(table.keyDown("Right"), KeyCode::RightArrow);
    EXPECT_EQ(taken, Names{"Escape"});
}

} // namespace
} // namespace rr
