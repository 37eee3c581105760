#include "app/Entry.h"
#include "app/GameApplication.h"
#include "app/Launcher.h"
#include "engine/input/KeyTable.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/AppRunner.h"
#include "engine/platform/WidgetPath.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "game/ContactListener.h"
#include "game/GameScene.h"
#include "game/MapLayer.h"
#include "menus/SelectMapScene.h"
#include "overlays/DialogScene.h"
#include "overlays/SettingsScene.h"
#include "screenkit/MenuHelpers.h"
#include "state/DataUtil.h"
#include "state/KeyBindings.h"
#include "state/PlayerSettings.h"
#include "state/SettingsKeys.h"
#include "support/RunPokes.h"
#include "support/RunRidgerun.h"
#include "support/RunningLayer.h"
#include "support/VirtualPad.h"

#include <box2d/box2d.h>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The settings screen as a player meets it: opened from the map selection of a headless run of the real
// program's start-up, driven by touches, the keyboard (through the key table, as the window's keys come)
// and a virtual pad's D-pad and A; what it stores is read back by the next start from the same folder.

using namespace testsupport;
using rr::test::runningLayer;
using rr::test::VirtualPad;

namespace {

rr::Node* widget(const std::string& path) {
    return rr::findWidgetByPath(rr::Director::getInstance()->getRunningScene(), path);
}

SettingsScene* settingsOverlay() {
    rr::Scene* scene = rr::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) {
        return nullptr;
    }
    for (const auto& child : scene->getChildren().front()->getChildren()) {
        if (auto* settings = dynamic_cast<SettingsScene*>(child.get())) {
            return settings;
        }
    }
    return nullptr;
}

bool hasDialog() {
    rr::Scene* scene = rr::Director::getInstance()->getRunningScene();
    for (const auto& child : scene->getChildren().front()->getChildren()) {
        if (dynamic_cast<DialogScene*>(child.get())) {
            return true;
        }
    }
    return false;
}

std::string shownText(const std::string& path) {
    auto* text = dynamic_cast<rr::ui::Text*>(widget(path));
    return text ? text->getString() : "<none>";
}

std::string buttonTitle(const std::string& path) {
    auto* button = dynamic_cast<rr::ui::Button*>(widget(path));
    return button ? button->getTitleText() : "<none>";
}

class SettingsPlayTest : public testing::Test {
protected:
    void SetUp() override { m_dir = makeTempDir("settings"); }
    void TearDown() override {
        stop();
        DataUtil::resetStateForTesting();
    }

    // Starts the program headless in the test's folder, into the map selection or (map, car) a run.
    void launch(int map = 0, int car = 0) {
        std::vector<std::string> args = {"ridgerun",   "--headless", "--content",    RIDGERUN_CONTENT_DIR,
                                         "--data-dir", m_dir,        "--config-url", ""};
        if (map > 0) {
            args.insert(args.end(), {"--run", std::to_string(map), std::to_string(car)});
        }
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        m_launch = std::make_unique<Launcher>();
        ASSERT_TRUE(m_launch->parse(static_cast<int>(argv.size()), argv.data(), {}));
        ASSERT_TRUE(m_launch->readRun());
        ASSERT_TRUE(m_launch->applySettings());
        m_runner = std::make_unique<rr::AppRunner>(*ridgerunEntry(), m_launch->options);
        m_launch->bindPlay(*m_runner);
        m_runner->setGamepads(rr::createSdlGamepads());
        ASSERT_EQ(m_runner->start(), -1);
    }
    // The program ends as at its end; the next launch is a new start on the same folder.
    void stop() {
        if (m_runner) {
            m_runner->finish(0);
            m_runner.reset();
        }
        DataUtil::resetStateForTesting();
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            int code = 0;
            ASSERT_TRUE(m_runner->step(code)) << "the run ended with " << code;
        }
    }
    template <class Predicate> bool waitFor(Predicate holds, int limit = 600) {
        for (int i = 0; i < limit && !holds(); ++i) {
            frames(1);
        }
        return holds();
    }
    void tapWidget(const std::string& path) {
        rr::Node* node = widget(path);
        ASSERT_NE(node, nullptr) << path;
        rr::EventDispatcher* events = rr::Director::getInstance()->getEventDispatcher();
        events->dispatchTouchBegan(1, rr::worldCentreOf(node));
        frames(1);
        events->dispatchTouchEnded(1, rr::worldCentreOf(node));
        frames(1);
    }
    // A keyboard key as the window delivers it: through the key table, then to the runner.
    void keyDown(const std::string& name) {
        if (rr::KeyCode code = rr::KeyTable::shared().keyDown(name); code != rr::KeyCode::None) {
            sink().keyPressed(code);
        }
        frames(1);
    }
    void keyUp(const std::string& name) {
        if (rr::KeyCode code = rr::KeyTable::shared().keyUp(name); code != rr::KeyCode::None) {
            sink().keyReleased(code);
        }
        frames(1);
    }
    void key(const std::string& name) {
        keyDown(name);
        keyUp(name);
    }
    rr::InputSink& sink() { return *m_runner; }

    void padTap(SDL_GameControllerButton button) {
        m_pad.setButton(button, true);
        frames(2);
        m_pad.setButton(button, false);
        frames(2);
    }
    const rr::Node* focused() const { return m_runner->keyFocus().focused(); }
    // The D-pad towards the button, a press at a time, until the focus is on it.
    bool padFocusOn(const std::string& path) {
        const rr::Node* target = widget(path);
        for (int presses = 0; target && presses < 16 && focused() != target; ++presses) {
            padTap(rr::test::dpadTowards(m_runner->keyFocus().hasFocus() ? focused() : nullptr, target));
        }
        return target && focused() == target;
    }
    bool gasHeld() { return runningLayer<GameScene>()->getRearWheelJoint()->IsMotorEnabled(); }

    void openSettings() {
        ASSERT_TRUE(waitFor([] { return runningLayer<SelectMapScene>() != nullptr; }));
        frames(30);
        tapWidget("Panel_Menu/Button_Settings");
        ASSERT_NE(settingsOverlay(), nullptr);
    }

    std::string m_dir;
    VirtualPad m_pad;
    std::unique_ptr<Launcher> m_launch;
    std::unique_ptr<rr::AppRunner> m_runner;
};

const char* const kCard = "Panel_Menu/Panel_Settings/";

TEST_F(SettingsPlayTest, ARebindingMadeOnTheScreenRefusesConflictsAndSurvivesARestart) {
    launch();
    openSettings();
    tapWidget(std::string(kCard) + "Button_TabKeys");
    EXPECT_EQ(settingsOverlay()->currentTab(), SettingsScene::Tab::Keys);
    const std::string keys = std::string(kCard) + "Node_Keys/";
    EXPECT_EQ(buttonTitle(keys + "Button_KeyGas"), "Right / D");

    // The brake asks for D, the gas's: refused, said in the header, nothing changed.
    tapWidget(keys + "Button_KeyBrake");
    EXPECT_EQ(shownText(std::string(kCard) + "Text_Message"),
              localized("press_a_key") + localized("key_brake"));
    key("D");
    EXPECT_EQ(shownText(std::string(kCard) + "Text_Message"), localized("key_taken") + localized("key_gas"));
    EXPECT_EQ(widget(std::string(kCard) + "Text_Title"), nullptr)
        << "the message stands in the title's place";
    EXPECT_EQ(buttonTitle(keys + "Button_KeyBrake"), "Left / A");
    // F11 is the window's: refused too.
    tapWidget(keys + "Button_KeyBrake");
    key("F11");
    EXPECT_EQ(shownText(std::string(kCard) + "Text_Message"), localized("key_kept"));

    // The gas takes W; the title comes back.
    tapWidget(keys + "Button_KeyGas");
    key("W");
    EXPECT_EQ(buttonTitle(keys + "Button_KeyGas"), "W");
    EXPECT_EQ(shownText(std::string(kCard) + "Text_Title"), localized("settings"));

    // Escape (still back) closes the screen, and only the screen: no exit dialog behind it.
    key("Escape");
    EXPECT_EQ(settingsOverlay(), nullptr);
    frames(2);
    EXPECT_FALSE(hasDialog());
    EXPECT_FALSE(DataUtil::bIsShowExitDialog);

    // A new start on the same folder: W is the gas, Right no longer, P still pauses.
    stop();
    ASSERT_EQ(rr::KeyTable::shared().codeOf("W"), rr::KeyCode::None);
    launch(1, 1);
    ASSERT_TRUE(waitFor([] { return runningLayer<GameScene>() != nullptr; }));
    frames(60);
    keyDown("Right");
    EXPECT_FALSE(gasHeld());
    keyUp("Right");
    keyDown("W");
    frames(1);
    EXPECT_TRUE(gasHeld());
    keyUp("W");
    frames(1);
    EXPECT_FALSE(gasHeld());
    key("P");
    EXPECT_TRUE(waitFor([] { return DataUtil::bIsPaused; }, 30));
}

// The screen's other rows, by touch: each tap stores its setting at once.
TEST_F(SettingsPlayTest, EveryRowStoresItsSettingAtOnce) {
    launch();
    openSettings();
    const std::string sound = std::string(kCard) + "Node_Sound/";
    auto fontSize = [](const std::string& path) {
        auto* text = dynamic_cast<rr::ui::Text*>(widget(path));
        return text ? text->getFontSize() : 0;
    };
    const int before = fontSize(sound + "Text_Effects");
    ASSERT_GT(before, 0);
    tapWidget(sound + "Button_EffectsDown");
    tapWidget(sound + "Button_EffectsDown");
    tapWidget(sound + "Button_EngineDown");
    tapWidget(sound + "Button_EngineUp");
    tapWidget(sound + "Button_EngineUp");
    tapWidget(sound + "Button_Haptics");
    EXPECT_EQ(shownText(sound + "Text_EffectsValue"), "80%");
    EXPECT_EQ(shownText(sound + "Text_EngineValue"), "100%");
    tapWidget(std::string(kCard) + "Button_TabDisplay");
    const std::string display = std::string(kCard) + "Node_Display/";
    tapWidget(display + "Button_ReducedMotion");
    tapWidget(display + "Button_ColourSafeFuel");
    EXPECT_EQ(buttonTitle(display + "Button_ReducedMotion"), localized("on"));
    rr::SettingsStore* store = rr::SettingsStore::getInstance();
    EXPECT_EQ(store->getIntegerForKey(kKeyEffectsVolume, -1), 80);
    EXPECT_EQ(store->getIntegerForKey(kKeyEngineVolume, -1), 100);
    EXPECT_FALSE(store->getBoolForKey(kKeyHaptics, true));
    EXPECT_TRUE(store->getBoolForKey(kKeyReducedMotion));
    EXPECT_TRUE(store->getBoolForKey(kKeyColourSafeFuel));

    // Large text: closing rebuilds the map selection, and the screens built from then on have their small
    // texts larger (the settings' labels among them), their titles as they were.
    const int title = fontSize("Panel_Menu/Text_Title");
    tapWidget(display + "Button_TextSize");
    EXPECT_EQ(buttonTitle(display + "Button_TextSize"), localized("text_large"));
    tapWidget(std::string(kCard) + "Button_Close");
    frames(2);
    EXPECT_EQ(settingsOverlay(), nullptr);
    EXPECT_EQ(fontSize("Panel_Menu/Text_Title"), title);
    tapWidget("Panel_Menu/Button_Settings");
    EXPECT_EQ(fontSize(sound + "Text_Effects"),
              static_cast<int>(std::lround(before * PlayerSettings::kLargeTextScale)));
    EXPECT_GT(fontSize(sound + "Text_Effects"), before);
    EXPECT_EQ(store->getIntegerForKey(kKeyTextSize), 1);

    // The colour-safe gauge and warning in the next run.
    stop();
    launch(1, 1);
    ASSERT_TRUE(waitFor([] { return runningLayer<GameScene>() != nullptr; }));
    std::string barImage;
    if (auto* bar = dynamic_cast<rr::ui::LoadingBar*>(widget("Panel_Menu/LoadingBar_Fuel"))) {
        bar->forEachImage([&barImage](rr::ui::WidgetImage& image) { barImage = image.getName(); });
    }
    EXPECT_EQ(barImage, "fuel_bar_safe.png");
}

TEST_F(SettingsPlayTest, APadsDpadAndAWorkTheScreen) {
    launch();
    ASSERT_TRUE(waitFor([] { return runningLayer<SelectMapScene>() != nullptr; }));
    ASSERT_TRUE(m_pad.attach()) << VirtualPad::error();
    frames(30);
    ASSERT_TRUE(padFocusOn("Panel_Menu/Button_Settings"));
    padTap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_NE(settingsOverlay(), nullptr);
    ASSERT_TRUE(padFocusOn(std::string(kCard) + "Button_TabDisplay"));
    padTap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(settingsOverlay()->currentTab(), SettingsScene::Tab::Display);
    ASSERT_TRUE(padFocusOn(std::string(kCard) + "Node_Display/Button_ReducedMotion"));
    padTap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(PlayerSettings::reducedMotion());
    padTap(SDL_CONTROLLER_BUTTON_BACK);
    EXPECT_EQ(settingsOverlay(), nullptr);
    EXPECT_FALSE(hasDialog());
}

// Reduced motion: the crash's camera shake stays off; without it the world swings.
class ReducedMotionTest : public SettingsPlayTest, public testing::WithParamInterface<bool> {};

TEST_P(ReducedMotionTest, TheCrashShakesTheWorldUnlessMotionIsReduced) {
    launch(1, 1);
    rr::SettingsStore::getInstance()->setBoolForKey(kKeyReducedMotion, GetParam());
    PlayerSettings::load();
    ASSERT_TRUE(waitFor([] { return runningLayer<GameScene>() != nullptr; }));
    frames(60);
    GameScene* game = runningLayer<GameScene>();
    rr::test::touchGroundWithHead(game);
    frames(1);
    game->getContactListener()->m_vecContacts.clear();
    ASSERT_TRUE(game->isRunOver());
    // The shake is the world layer's one action (the camera follows the car by hand, not by actions).
    EXPECT_EQ(game->getMapLayer()->getNumberOfRunningActions(), GetParam() ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Motion, ReducedMotionTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "reduced" : "full");
                         });

} // namespace
