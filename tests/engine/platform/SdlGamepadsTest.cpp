/*
 * Moves the buttons and axes of a virtual pad and checks which keys SdlGamepads reports for them.
 * The fixture attaches a pad and polls once, since it is a poll that opens pads; after that a test
 * changes the pad, polls, and compares the keys of that one poll. Presses and releases are kept as
 * signed numbers in one list, so their order is checked as well. The last test covers mappings
 * read from a file and compares with what SDL itself then knows.
 */
#include "engine/platform/sdl/SdlGamepads.h"
#include "engine/io/FileUtils.h"
#include "support/IgnoringInputSink.h"
#include "support/LogCapture.h"
#include "support/TempDirectory.h"
#include "support/VirtualPad.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using rr::KeyCode;
using rr::test::VirtualPad;

// The keys in the order they came, "+" pressed and "-" released.
class KeyLog : public rr::test::IgnoringInputSink {
public:
    // The sign carries the direction, which works because the codes used here are not 0; a zero
    // would look the same pressed and released.
    void keyPressed(KeyCode code) override { keys.push_back(int(code)); }
    void keyReleased(KeyCode code) override { keys.push_back(-int(code)); }
    // Swapping empties the log while handing it over, so the next call returns only what came in
    // after this one.
    std::vector<int> take() {
        std::vector<int> taken;
        taken.swap(keys);
        return taken;
    }
    std::vector<int> keys;
};

int down(KeyCode code) {
    return int(code);
}
int up(KeyCode code) {
    return -int(code);
}

class SdlGamepadsTest : public testing::Test {
protected:
    // The pad has to be attached before the poll that is to open it. Whatever that poll reported
    // is thrown away, so a test starts with an empty log and an open pad.
    void SetUp() override {
        ASSERT_TRUE(m_pad.attach()) << VirtualPad::error();
        m_pads.poll(m_keys);
        ASSERT_EQ(m_pads.openCount(), 1u);
        m_keys.take();
    }
    std::vector<int> poll() {
        m_pads.poll(m_keys);
        return m_keys.take();
    }

    // Declared before m_pads and therefore destroyed after it: the pad is still there while
    // SdlGamepads shuts down.
    VirtualPad m_pad;
    rr::SdlGamepads m_pads{""};
    KeyLog m_keys;
};

struct ButtonCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char* label;
    SDL_GameControllerButton button;
    KeyCode code;
};

class SdlGamepadButtonTest : public SdlGamepadsTest, public testing::WithParamInterface<ButtonCase> {};

// The second poll runs with the button still held and must give nothing: a key is reported when it
// changes, not on each poll.
TEST_P(SdlGamepadButtonTest, AButtonIsAKeyWhileHeld) {
    m_pad.setButton(GetParam().button, true);
    EXPECT_EQ(poll(), std::vector<int>{down(GetParam().code)});
    EXPECT_EQ(poll(), std::vector<int>{});
    m_pad.setButton(GetParam().button, false);
    EXPECT_EQ(poll(), std::vector<int>{up(GetParam().code)});
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, SdlGamepadButtonTest,
    testing::Values(ButtonCase{"a", SDL_CONTROLLER_BUTTON_A, KeyCode::PadA},
                    ButtonCase{"b", SDL_CONTROLLER_BUTTON_B, KeyCode::PadB},
                    ButtonCase{"start", SDL_CONTROLLER_BUTTON_START, KeyCode::PadStart},
                    ButtonCase{"back", SDL_CONTROLLER_BUTTON_BACK, KeyCode::PadBack},
                    ButtonCase{"dpad_up", SDL_CONTROLLER_BUTTON_DPAD_UP, KeyCode::PadUp},
                    ButtonCase{"dpad_down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, KeyCode::PadDown},
                    ButtonCase{"dpad_left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, KeyCode::PadLeft},
                    ButtonCase{"dpad_right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KeyCode::PadRight}),
    [](const testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.label); });

// An axis pulled through a sequence of positions, and the keys each position gives.
struct AxisCase {
    const char* label;
    SDL_GameControllerAxis axis;
    std::vector<float> positions;
    // One entry per position, matched by index, so both lists must have the same length. An empty
    // entry means that the poll reports nothing.
    std::vector<std::vector<int>> keys;
};

class SdlGamepadAxisTest : public SdlGamepadsTest, public testing::WithParamInterface<AxisCase> {};

// The gap between the two limits keeps an axis that trembles around one of them from pressing and
// releasing over and over. For the right trigger, 0.6 presses, 0.45 is below half but keeps the
// key, and 0.3 releases it.
TEST_P(SdlGamepadAxisTest, AnAxisPressesPastHalfWayAndLetsGoUnderTwoFifths) {
    const AxisCase& c = GetParam();
    for (size_t i = 0; i < c.positions.size(); ++i) {
        m_pad.setAxis(c.axis, c.positions[i]);
        EXPECT_EQ(poll(), c.keys[i]) << "at position " << c.positions[i];
    }
}

// Plain ints, so the tables below can write a release as the negated code.
const int kRT = int(KeyCode::PadRightTrigger);
const int kLT = int(KeyCode::PadLeftTrigger);
const int kLeft = int(KeyCode::PadLeft);
const int kRight = int(KeyCode::PadRight);
const int kUp = int(KeyCode::PadUp);
const int kDown = int(KeyCode::PadDown);

// SDL's vertical axis grows downwards, so -1 is up. In stick_x the step from 0.8 to -0.9 happens
// within one poll and must give the release before the press, or left and right would be held
// together for a moment.
INSTANTIATE_TEST_SUITE_P(
    Axes, SdlGamepadAxisTest,
    testing::Values(
        // A light touch does nothing; past half way is the pedal down; resting just under the line keeps
        // it down; under two fifths lets it go.
        AxisCase{"right_trigger",
                 SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
                 {0.3f, 0.6f, 1.0f, 0.45f, 0.3f, 0.0f},
                 {{}, {kRT}, {}, {}, {-kRT}, {}}},
        AxisCase{"left_trigger", SDL_CONTROLLER_AXIS_TRIGGERLEFT, {0.9f, 0.1f}, {{kLT}, {-kLT}}},
        // The stick is the D-pad: each end a direction; swinging across lets one go and presses the other.
        AxisCase{"stick_x",
                 SDL_CONTROLLER_AXIS_LEFTX,
                 {-0.8f, -0.2f, 0.8f, -0.9f, 0.0f},
                 {{kLeft}, {-kLeft}, {kRight}, {-kRight, kLeft}, {-kLeft}}},
        AxisCase{"stick_y",
                 SDL_CONTROLLER_AXIS_LEFTY,
                 {-1.0f, 0.0f, 1.0f, 0.0f},
                 {{kUp}, {-kUp}, {kDown}, {-kDown}}},
        // The right stick moves nothing.
        AxisCase{"right_stick", SDL_CONTROLLER_AXIS_RIGHTX, {1.0f, -1.0f}, {{}, {}}}),
    [](const testing::TestParamInfo<AxisCase>& info) { return std::string(info.param.label); });

// Two sources hold the same key here. Pressing both gives one press, letting the D-pad go gives
// nothing because the stick still holds left, and the release comes when the stick returns to the
// middle.
TEST_F(SdlGamepadsTest, TheStickAndTheDpadHoldOneKeyTogether) {
    m_pad.setButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    m_pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, -1.0f);
    EXPECT_EQ(poll(), std::vector<int>{kLeft});
    m_pad.setButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    EXPECT_EQ(poll(), std::vector<int>{});
    m_pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    EXPECT_EQ(poll(), std::vector<int>{-kLeft});
}

TEST_F(SdlGamepadsTest, APadPulledOutLetsItsKeysGoAndOneComingBackIsOpened) {
    m_pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
    m_pad.setButton(SDL_CONTROLLER_BUTTON_B, true);
    poll();
    m_pad.detach();
    std::vector<int> keys = poll();
    // The order in which a vanished pad's keys are let go is left open, so both lists are sorted
    // before they are compared.
    std::sort(keys.begin(), keys.end());
    std::vector<int> expected{-kRT, up(KeyCode::PadB)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(m_pads.openCount(), 0u);

    // The same SdlGamepads must take the pad again after its removal; the poll after this opens
    // it.
    ASSERT_TRUE(m_pad.attach());
    poll();
    EXPECT_EQ(m_pads.openCount(), 1u);
    m_pad.setButton(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(poll(), std::vector<int>{down(KeyCode::PadA)});
}

TEST_F(SdlGamepadsTest, RumbleReachesThePadsMotors) {
    m_pads.rumble(1.0f, 200);
    ASSERT_EQ(m_pad.rumbles().size(), 1u);
    EXPECT_EQ(m_pad.rumbles()[0].low, 0xFFFF);
    EXPECT_EQ(m_pad.rumbles()[0].high, 0xFFFF);
    m_pads.rumble(0.5f, 100);
    ASSERT_EQ(m_pad.rumbles().size(), 2u);
    // Half strength is 32767.5 of 65535, so either neighbouring whole number is accepted.
    EXPECT_NEAR(m_pad.rumbles()[1].low, 0x7FFF, 1);
}

// A mapping for a pad SDL has never heard of (its GUID made up), as SDL's database writes one.
constexpr const char* kMadeUpGuid = "03000000aa1100002233000000000000";
// After the GUID and the name come pairs of control and source, b for a button and a for an axis.
// SDL skips a line from a mapping file whose platform is not the running one, so this mapping is
// taken on Linux.
const std::string kMapping = std::string(kMadeUpGuid) +
                             ",Made Up Pad,a:b0,b:b1,back:b6,start:b7,leftx:a0,lefty:a1,"
                             "lefttrigger:a2,righttrigger:a5,platform:Linux,";

// SDL returns null for a GUID it has no mapping for, and building a std::string from null is
// undefined, so that becomes an empty string. The text belongs to the caller and must be given
// back with SDL_free.
std::string mappingFor(const char* guid) {
    char* text = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid));
    std::string mapping = text ? text : "";
    SDL_free(text);
    return mapping;
}

TEST(SdlGamepadMappingsTest, TheDataDirectorysFileAddsMappings) {
    VirtualPad sdl; // keeps SDL's controller layer up between the two
    rr::test::TempDirectory dir;
    rr::FileUtils* files = rr::FileUtils::getInstance();
    const std::string writable = files->getWritablePath();
    files->setWritablePath(dir.path());
    {
        // The stream is a temporary, so it is closed and flushed at the end of this statement,
        // before the file is looked for. The line starting with # is a comment and does not count,
        // hence "1 mappings" below.
        std::ofstream(dir.file("gamecontrollerdb.txt")) << "# extra pads\n" << kMapping << "\n";
        rr::SdlGamepads pads("gamecontrollerdb.txt");
        KeyLog keys;
        rr::test::LogCapture log;
        // The capture starts after the constructor has run, so the message it finds must come from
        // this poll.
        pads.poll(keys);
        EXPECT_TRUE(log.contains("1 mappings from"));
        EXPECT_NE(mappingFor(kMadeUpGuid).find("Made Up Pad"), std::string::npos);
    }
    {
        // No file: nothing read, nothing said.
        rr::SdlGamepads pads("missing.txt");
        KeyLog keys;
        rr::test::LogCapture log;
        pads.poll(keys);
        EXPECT_FALSE(log.contains("mappings"));
    }
    // FileUtils is shared by the process; without this, later tests would write to a directory
    // that was only temporary.
    files->setWritablePath(writable);
}

} // namespace
