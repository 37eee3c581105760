#include "app/Entry.h"
#include "app/GameApplication.h"
#include "app/Launcher.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/AppRunner.h"
#include "engine/platform/WidgetPath.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/ContactListener.h"
#include "game/GameScene.h"
#include "game/MapLayer.h"
#include "menus/CustomPageView.h"
#include "menus/SelectCarScene.h"
#include "menus/SelectMapScene.h"
#include "menus/UpgradeCarScene.h"
#include "state/DataUtil.h"
#include "state/SettingsKeys.h"
#include "support/RunPokes.h"
#include "support/RunRidgerun.h"
#include "support/RunningLayer.h"
#include "support/VirtualPad.h"

#include <box2d/box2d.h>
#include <cmath>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// The game played with a gamepad as a player plays it: a virtual SDL pad plugged into a headless run of
// the real program's start-up (its key and pad bindings), driving the menus through the focus, a run
// through the triggers and the pause overlay through Start.

using namespace testsupport;
using rr::test::runningLayer;
using rr::test::VirtualPad;

namespace {

rr::Node* widget(const std::string& path) {
    return rr::findWidgetByPath(rr::Director::getInstance()->getRunningScene(), path);
}

class GamepadPlayTest : public testing::Test {
protected:
    void TearDown() override {
        if (m_runner) {
            m_runner->finish(0);
        }
        DataUtil::resetStateForTesting();
    }

    // Starts the program headless, into the map selection or (map, car) straight into a run.
    void launch(int map = 0, int car = 0) {
        m_dir = makeTempDir("gamepad");
        std::vector<std::string> args = {"ridgerun",   "--headless", "--content",    RIDGERUN_CONTENT_DIR,
                                         "--data-dir", m_dir,        "--config-url", ""};
        if (map > 0) {
            args.insert(args.end(), {"--run", std::to_string(map), std::to_string(car)});
        }
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        ASSERT_TRUE(m_launch.parse(static_cast<int>(argv.size()), argv.data(), {}));
        ASSERT_TRUE(m_launch.readRun());
        ASSERT_TRUE(m_launch.applySettings());
        m_runner = std::make_unique<rr::AppRunner>(*ridgerunEntry(), m_launch.options);
        m_launch.bindPlay(*m_runner);
        m_runner->setGamepads(rr::createSdlGamepads());
        ASSERT_EQ(m_runner->start(), -1);
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            int code = 0;
            ASSERT_TRUE(m_runner->step(code)) << "the run ended with " << code;
        }
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s * 60))); }
    void tap(SDL_GameControllerButton button) {
        m_pad.setButton(button, true);
        frames(2);
        m_pad.setButton(button, false);
        frames(2);
    }
    // Frames until the predicate holds, at most `limit`.
    template <class Predicate> bool waitFor(Predicate holds, int limit = 600) {
        for (int i = 0; i < limit && !holds(); ++i) {
            frames(1);
        }
        return holds();
    }
    const rr::Node* focused() const { return m_runner->keyFocus().focused(); }
    // Moves the focus with the D-pad, one press at a time towards the button, until it is on it.
    bool focusOn(const std::string& path) { return focusOn(widget(path)); }
    bool focusOn(const rr::Node* target) {
        if (!target) {
            return false;
        }
        for (int presses = 0; presses < 12 && focused() != target; ++presses) {
            tap(rr::test::dpadTowards(m_runner->keyFocus().hasFocus() ? focused() : nullptr, target));
        }
        return focused() == target;
    }
    // The driver's head against the ground, as the contact listener reports it.
    void crash(GameScene* game) {
        rr::test::touchGroundWithHead(game);
        frames(1);
        game->getContactListener()->m_vecContacts.clear();
    }

    VirtualPad m_pad;
    std::string m_dir;
    Launcher m_launch;
    std::unique_ptr<rr::AppRunner> m_runner;
};

TEST_F(GamepadPlayTest, APadDrivesTheMenusARunAndThePauseAndRumblesOnTheCrash) {
    launch();
    ASSERT_TRUE(waitFor([] { return runningLayer<SelectMapScene>() != nullptr; }));
    // Plugged in once the game is up.
    ASSERT_TRUE(m_pad.attach()) << VirtualPad::error();
    frames(2);
    EXPECT_EQ(focused(), nullptr); // nothing shows before the pad is used

    // The map pages take the focus: right turns to the next map, left back to the first.
    CustomPageView* pages = nullptr;
    for (rr::ui::Widget* w : rr::ui::KeyFocus::reachableButtons()) {
        pages = dynamic_cast<CustomPageView*>(w) ? dynamic_cast<CustomPageView*>(w) : pages;
    }
    ASSERT_NE(pages, nullptr);
    ASSERT_TRUE(focusOn(pages));
    tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(pages->getCurrentIndex(), 1);
    EXPECT_EQ(focused(), pages);
    tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(pages->getCurrentIndex(), 0);
    frames(30);

    ASSERT_TRUE(focusOn("Button_Go"));
    tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(waitFor([] { return runningLayer<SelectCarScene>() != nullptr; }));
    // Back goes back to the maps, and the way on is the same again.
    frames(30);
    tap(SDL_CONTROLLER_BUTTON_BACK);
    ASSERT_TRUE(waitFor([] { return runningLayer<SelectMapScene>() != nullptr; }));
    frames(30);
    ASSERT_TRUE(focusOn("Button_Go"));
    tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(waitFor([] { return runningLayer<SelectCarScene>() != nullptr; }));
    frames(30);
    ASSERT_TRUE(focusOn("Button_Go"));
    tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(waitFor([] { return runningLayer<UpgradeCarScene>() != nullptr; }));
    frames(30);
    ASSERT_TRUE(focusOn("Button_Go"));
    tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(waitFor([] { return runningLayer<GameScene>() != nullptr; }));
    GameScene* game = runningLayer<GameScene>();
    seconds(1);

    // The right trigger is the gas pedal while pulled past half way.
    const float startX = game->getCarBody()->GetPosition().x;
    m_pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
    seconds(3);
    EXPECT_TRUE(game->getRearWheelJoint()->IsMotorEnabled());
    m_pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
    frames(2);
    EXPECT_FALSE(game->getRearWheelJoint()->IsMotorEnabled());
    EXPECT_GT(game->getCarBody()->GetPosition().x, startX + 3);

    // Start pauses; the focus finds the overlay's buttons only, and A resumes.
    tap(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(waitFor([] { return widget("Button_Resume") != nullptr; }, 60));
    EXPECT_TRUE(DataUtil::bIsPaused);
    ASSERT_TRUE(focusOn("Button_Resume"));
    tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(waitFor([] { return !DataUtil::bIsPaused; }, 60));
    // The resumed run's A is the gas again.
    m_pad.setButton(SDL_CONTROLLER_BUTTON_A, true);
    frames(2);
    EXPECT_TRUE(game->getRearWheelJoint()->IsMotorEnabled());
    m_pad.setButton(SDL_CONTROLLER_BUTTON_A, false);
    frames(2);

    EXPECT_EQ(m_pad.strongRumbles(), 0);
    crash(game);
    EXPECT_TRUE(game->isRunOver());
    EXPECT_EQ(m_pad.strongRumbles(), 1);
}

struct HapticsCase {
    const char* label;
    int stored; // -1: never written
    int rumbles;
};

class GamepadHapticsTest : public GamepadPlayTest, public testing::WithParamInterface<HapticsCase> {};

TEST_P(GamepadHapticsTest, TheCrashRumblesUnlessTheSettingIsOff) {
    ASSERT_TRUE(m_pad.attach()) << VirtualPad::error();
    launch(1, 1);
    if (GetParam().stored >= 0) {
        rr::SettingsStore::getInstance()->setBoolForKey(kKeyHaptics, GetParam().stored == 1);
    }
    ASSERT_TRUE(waitFor([] { return runningLayer<GameScene>() != nullptr; }));
    seconds(1);
    crash(runningLayer<GameScene>());
    EXPECT_TRUE(runningLayer<GameScene>()->isRunOver());
    EXPECT_EQ(m_pad.strongRumbles(), GetParam().rumbles);
}

// A drop from high up lands hard: a softer rumble than the crash's, and none while the setting is off.
TEST_P(GamepadHapticsTest, AHardLandingRumblesSofterUnlessTheSettingIsOff) {
    ASSERT_TRUE(m_pad.attach()) << VirtualPad::error();
    launch(1, 1);
    if (GetParam().stored >= 0) {
        rr::SettingsStore::getInstance()->setBoolForKey(kKeyHaptics, GetParam().stored == 1);
    }
    ASSERT_TRUE(waitFor([] { return runningLayer<GameScene>() != nullptr; }));
    GameScene* game = runningLayer<GameScene>();
    seconds(2);
    EXPECT_EQ(m_pad.strongRumbles(), 0) << "the car settling at the start is no landing";
    for (b2Body* body = game->getWorld()->GetBodyList(); body; body = body->GetNext()) {
        if (body->GetType() == b2_dynamicBody) {
            body->SetTransform(body->GetPosition() + b2Vec2(0, 12), body->GetAngle());
        }
    }
    seconds(3);
    ASSERT_FALSE(game->isRunOver());
    ASSERT_EQ(m_pad.strongRumbles(), GetParam().rumbles);
    if (GetParam().rumbles > 0) {
        const auto& asked = m_pad.rumbles();
        const auto strong = std::find_if(asked.begin(), asked.end(), [](const auto& r) { return r.low > 0; });
        ASSERT_NE(strong, asked.end());
        EXPECT_LT(strong->low, 0xFFFF * 0.8f) << "softer than the crash";
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, GamepadHapticsTest,
                         testing::Values(HapticsCase{"default_on", -1, 1}, HapticsCase{"on", 1, 1},
                                         HapticsCase{"off", 0, 0}),
                         [](const testing::TestParamInfo<HapticsCase>& info) {
                             return std::string(info.param.label);
                         });

TEST_F(GamepadPlayTest, APadPulledOutMidRunLetsTheGasGoAndOnePluggedInDrives) {
    launch(1, 1);
    ASSERT_TRUE(waitFor([] { return runningLayer<GameScene>() != nullptr; }));
    GameScene* game = runningLayer<GameScene>();
    seconds(1);
    ASSERT_TRUE(m_pad.attach()) << VirtualPad::error();
    frames(1);
    m_pad.setButton(SDL_CONTROLLER_BUTTON_A, true);
    frames(2);
    ASSERT_TRUE(game->getRearWheelJoint()->IsMotorEnabled());
    m_pad.detach();
    frames(2);
    EXPECT_FALSE(game->getRearWheelJoint()->IsMotorEnabled());

    ASSERT_TRUE(m_pad.attach());
    frames(1);
    m_pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1.0f);
    frames(2);
    EXPECT_TRUE(game->getRearWheelJoint()->IsMotorEnabled()); // the brake drives the wheels backwards
    m_pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f);
    frames(2);
    EXPECT_FALSE(game->getRearWheelJoint()->IsMotorEnabled());
}

} // namespace
