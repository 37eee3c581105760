// Every screen and overlay, built headless with the real content at every phone and tablet shape in
// every language and at both text sizes, with the promotion row present, must pass the layout checks of
// LayoutCheck.h.
#include "LayoutCheck.h"

#include "engine/audio/AudioEngine.h"
#include "engine/audio/recording/RecordingAudio.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/WidgetPath.h"
#include "engine/render/gl/TextRasterizer.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/SolidPng.h"
#include "engine/ui/Text.h"
#include "game/GameScene.h"
#include "game/RunStarter.h"
#include "host/HttpClientUtil.h"
#include "overlays/DialogScene.h"
#include "overlays/SettingsScene.h"
#include "screenkit/MenuHelpers.h"
#include "screens/ScreenTable.h"
#include "state/DataUtil.h"
#include "state/KeyBindings.h"
#include "state/PlayerSettings.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"
#include "support/HeadlessGame.h"
#include "support/RecordingBridge.h"
#include "support/TempDirectory.h"

#include <SDL2/SDL_surface.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using rr::Director;

// The frame size in pixels handed to Director::setFrameSize. The checks themselves work in the
// visible area the director derives from it, so they are not made in these units.
struct Shape {
    int width;
    int height;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Shape.
// Without it a failing parameter is printed as raw bytes.
void PrintTo(const Shape& shape, std::ostream* out) {
    *out << shape.width << "x" << shape.height;
}

// Tablets (4:3, 3:2), the design shape, phones from 2:1 to 20:9, and a phone and a tablet held upright.
constexpr Shape kShapes[] = {{1024, 768},  {1080, 720},  {960, 540}, {1920, 1080}, {2160, 1080},
                             {2340, 1080}, {2400, 1080}, {640, 960}, {768, 1024}};
// Each code is both the device language of a test and a part of its name (see shapeName), so a
// code with a hyphen in it would make an invalid test name.
const char* const kLanguages[] = {"en", "zh", "es", "pt", "fr", "de", "ru", "ja", "ko"};

// The headless renderer with text measured by the real font renderer, so a label's size is the size
// the player sees.
class MeasuringRenderer : public rr::NullRenderer {
public:
    // Returns a texture that has only a size. The size is measured once per font, font size and
    // text, then taken from m_sizes, because the same labels are built again for screen after
    // screen.
    rr::RefPtr<rr::Texture> renderText(const std::string& text, const std::string& fontPath,
                                       int fontSize) override {
        // An empty string has nothing to measure, so it keeps the size the null renderer gives it.
        if (text.empty()) {
            return NullRenderer::renderText(text, fontPath, fontSize);
        }
        // The separator keeps different requests apart: without it, size 1 with the text "2x" and
        // size 12 with the text "x" would both end in "12x" and share one entry.
        std::string key = fontPath + '\x1f' + std::to_string(fontSize) + '\x1f' + text;
        auto found = m_sizes.find(key);
        if (found == m_sizes.end()) {
            // A text the font renderer cannot draw falls back to the null renderer's size. That
            // result is not stored, so the next request for the same text tries the fonts again.
            SDL_Surface* surface = fonts().render(text, fontPath, fontSize);
            if (!surface) {
                return NullRenderer::renderText(text, fontPath, fontSize);
            }
            // Only width and height are kept. They are copied before the surface is freed, and the
            // surface is owned here, so each successful render needs its SDL_FreeSurface.
            found = m_sizes.emplace(key, std::make_pair(surface->w, surface->h)).first;
            SDL_FreeSurface(surface);
        }
        return rr::Texture::create("<text>", found->second.first, found->second.second);
    }

private:
    // One font renderer (and its open fonts) for the whole test program.
    static rr::TextRasterizer& fonts() {
        // Built on the first measured text and kept until the program ends. GoogleTest makes a new
        // fixture, and with it a new renderer, for every test, so a member would open the fonts
        // again each time.
        static rr::TextRasterizer rasterizer;
        return rasterizer;
    }
    // Texture width and height by key. It belongs to one renderer, so it starts empty in each
    // test.
    std::map<std::string, std::pair<int, int>> m_sizes;
};

using Param = std::tuple<Shape, const char*, PlayerSettings::TextSize>;

// Each parameter gets a fresh fixture with its own directory and renderer, while the director, the
// settings store and the statics of DataUtil are shared by the whole process. What a test changes
// there lasts until TearDown undoes it.
class ScreenLayoutTest : public ::testing::TestWithParam<Param> {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override {
        ASSERT_TRUE(rr::test::setUpHeadlessGame(m_renderer, m_dir.path()));
        const Shape shape = std::get<0>(GetParam());
        // Shape, language and text size are set before the first screen is built below, so that no
        // screen is laid out with the values of an earlier test.
        director()->setFrameSize(float(shape.width), float(shape.height));
        DataUtil::setDeviceLanguage(std::get<1>(GetParam()));
        PlayerSettings::setTextSize(std::get<2>(GetParam()));
        HttpClientUtil::setBaseUrl("");
        rr::Audio::set(std::make_unique<rr::RecordingAudio>());
        // The bridge in place before the test is kept, so that TearDown can put it back.
        m_previousBridge = rr::NativeBridge::set(std::make_unique<rr::test::RecordingBridge>());
        writePromotionRow();
        // The first map selection of the process does the first-start work; then the records get the
        // widest numbers a player can reach.
        show(ScreenTable::make(ScreenId::SelectMap));
        store()->setIntegerForKey(kKeyTotalCoins, 1000000);
        ReadFileUtil::setOneValueForKey("map1", 4054, 1);
        ReadFileUtil::setOneValueForKey("car1", 4054, 1);
    }
    void TearDown() override {
        // The scene is dropped first, while the renderer, bridge and audio its nodes may use still
        // stand. The renderer is a member of the fixture, so the director must let go of it before
        // the fixture is destroyed.
        director()->reset();
        director()->setRenderer(nullptr);
        rr::NativeBridge::set(std::move(m_previousBridge));
        rr::Audio::set(nullptr);
        DataUtil::resetStateForTesting();
        store()->close();
    }

    static Director* director() { return Director::getInstance(); }
    static rr::SettingsStore* store() { return rr::SettingsStore::getInstance(); }

    // Three promoted apps, the first featured (it pulses), with icons of the sample size.
    void writePromotionRow() {
        // The ids 1 to 3 tie the files together: each appears in both lists and names its icon, as
        // in "1.png". An app added to one file has to be added to the others.
        rr::FileUtils* files = rr::FileUtils::getInstance();
        ASSERT_TRUE(files->writeStringToFile("[0, [1, 1], [2, 0], [3, 0]]", m_dir.file("ad_conf.json")));
        ASSERT_TRUE(files->writeStringToFile(
            R"([0, [1, "org.example.one"], [2, "org.example.two"], [3, "org.example.three"]])",
            m_dir.file("game_url.json")));
        for (int id = 1; id <= 3; ++id) {
            ASSERT_TRUE(files->writeDataToFile(rr::ui::encodeSolidPng(96, 96, rr::Color4B{200, 80, 40, 255}),
                                               m_dir.file(std::to_string(id) + ".png")));
        }
    }

    // Steps the game by a fixed time instead of the clock: frames(60) is one second of game time,
    // however long it takes to run.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            director()->mainLoop(kFrame);
        }
    }
    // A fresh screen, settled: page changes done, the promotion icon at the top of its pulse.
    void show(rr::RefPtr<rr::Scene> scene) {
        // Removes the previous screen together with any overlay on it, so nothing carries over
        // except the settings store and the statics.
        director()->reset();
        director()->runWithScene(std::move(scene));
        frames(60);
    }
    // The running scene's screen layer.
    static rr::Node* screen() {
        // Relies on the screen being the scene's first child. Null when no scene runs or the scene
        // is empty.
        rr::Scene* scene = director()->getRunningScene();
        return scene && !scene->getChildren().empty() ? scene->getChildren().front().get() : nullptr;
    }
    // Null unless the driving scene is up. It still finds that scene under a pause or result card,
    // as those are not the scene's first child.
    static GameScene* run() { return dynamic_cast<GameScene*>(screen()); }
    void openOver(rr::RefPtr<rr::Node> overlay) {
        ASSERT_TRUE(overlay);
        // The overlay becomes a child of the screen layer, not of the scene, so screen() keeps
        // returning the screen beneath it.
        screen()->addChild(overlay.get(), 1);
        frames(60);
    }
    // Half a tap at the centre of a widget. Press and release both use touch id 1, so a call with
    // true needs a later one with false before another touch starts. The event goes through the
    // dispatcher and not straight to the widget.
    void touch(const std::string& path, bool down) {
        rr::Node* widget = rr::findWidgetByPath(director()->getRunningScene(), path);
        ASSERT_NE(widget, nullptr) << path;
        rr::EventDispatcher* events = director()->getEventDispatcher();
        rr::Vec2 at = rr::worldCentreOf(widget);
        down ? events->dispatchTouchBegan(1, at) : events->dispatchTouchEnded(1, at);
    }

    // The driving scene a few seconds into a run on the longest map, its texts at their widest.
    void showRun() {
        // The ids are statics that earlier entries of the table may have changed, so they are set
        // anew for each run.
        DataUtil::iCurrentMapId = 1;
        DataUtil::iCurrentCarId = 1;
        director()->reset();
        startRun(6, 1);
        touch("Panel_Menu/Button_Gas", true);
        // The pedal is held for two seconds, enough to get the car moving, and then released.
        frames(120);
        touch("Panel_Menu/Button_Gas", false);
        frames(1);
        const std::string metre = localized("m");
        DataUtil::iCurrentCoins = 9999;
        DataUtil::iCurrentMapBest = 4054;
        // One frame lets the HUD take up the coins and the best distance set above.
        frames(1);
        // Written straight into the label after the last frame. For the plain driving HUD no frame
        // runs between this and the first check, so that check sees the wide text.
        setText("Panel_Menu/Text_Distance", "4054" + metre + "/4500" + metre);
    }
    // The run ends as the game ends it; its result card follows 1.5 s later.
    void showResult(int code) {
        showRun();
        ASSERT_NE(run(), nullptr);
        run()->gameOver(code);
        // 150 frames are 2.5 s: the 1.5 s before the card appears and one more second for it to
        // settle.
        frames(150);
    }
    // Swipes the paged view to the page, one page a swipe, as a finger would.
    void swipeToPage(int page) {
        rr::EventDispatcher* events = director()->getEventDispatcher();
        const rr::Vec2 centre =
            director()->getVisibleOrigin() +
            rr::Vec2(director()->getVisibleSize().width * 0.5f, director()->getVisibleSize().height * 0.5f);
        // Each pass drags four steps of 60 units to the left, 240 in all, and lets go there. The
        // count is of swipes from the page the view opens on, so swipeToPage(5) moves five pages
        // on from it.
        for (int i = 0; i < page; ++i) {
            events->dispatchTouchBegan(1, centre);
            frames(1);
            for (int step = 1; step <= 4; ++step) {
                events->dispatchTouchMoved(1, centre - rr::Vec2(60.0f * step, 0));
                // A frame after each move lets the view follow the finger, instead of seeing one
                // jump at the release.
                frames(1);
            }
            events->dispatchTouchEnded(1, centre - rr::Vec2(240, 0));
            // Half a second for the page to come to rest before the next swipe starts at the
            // centre again.
            frames(30);
        }
    }
    // Does nothing when the path leads to no Text, so it does not itself check that the label
    // exists.
    static void setText(const std::string& path, const std::string& text) {
        if (auto* label =
                dynamic_cast<rr::ui::Text*>(rr::findWidgetByPath(director()->getRunningScene(), path))) {
            label->setString(text);
        }
    }

    // The settings over the map selection, on one tab.
    SettingsScene* showSettings(SettingsScene::Tab tab) {
        showMapSelection(false, false, 0);
        rr::RefPtr<rr::Node> overlay = ScreenTable::make(OverlayId::Settings);
        auto* settings = dynamic_cast<SettingsScene*>(overlay.get());
        openOver(overlay);
        if (settings) {
            settings->showTab(tab);
            frames(2);
        }
        // The pointer is not owning: the overlay lives as a child of the screen and is gone once
        // the next screen is shown.
        return settings;
    }

    void showMapSelection(bool videoReady, bool coolingDown, int showRate) {
        // The store is filled before the screen is made, so that the reward area is built from
        // these values. A last video time of now means cooling down, and 0 puts it far in the
        // past.
        store()->setBoolForKey(kKeyChartboostVideoLoad, videoReady);
        store()->setIntegerForKey(kKeyShowRate, showRate);
        store()->setIntegerForKey(kKeyVideoLastTime,
                                  coolingDown ? static_cast<int>(DataUtil::getTimeStamp()) : 0);
        show(ScreenTable::make(ScreenId::SelectMap));
    }

    // One entry of the table: a name for the failure messages and the steps that bring the screen
    // up. The steps get the fixture as an argument and capture nothing, so one static table serves
    // every test.
    struct Screen {
        const char* name;
        std::function<void(ScreenLayoutTest&)> build;
    };
    static const std::vector<Screen>& screens();

    rr::test::TempDirectory m_dir;
    MeasuringRenderer m_renderer;
    std::unique_ptr<rr::NativeBridge> m_previousBridge;
};

// The entries run in this order within one test, and their effects on statics and the store are
// not undone between them. An entry that depends on such a value sets it itself, before it builds
// its screen; a new entry should do the same.
const std::vector<ScreenLayoutTest::Screen>& ScreenLayoutTest::screens() {
    using T = ScreenLayoutTest;
    static const std::vector<Screen> table = {
        {"map selection, video offered", [](T& t) { t.showMapSelection(true, false, 1); }},
        {"map selection, video cooling down", [](T& t) { t.showMapSelection(true, true, 1); }},
        {"map selection, rating button", [](T& t) { t.showMapSelection(false, false, 1); }},
        {"map selection, empty reward area", [](T& t) { t.showMapSelection(false, false, 0); }},
        {"map selection, a locked map",
         [](T& t) {
             t.showMapSelection(false, false, 0);
             t.swipeToPage(5);
         }},
        {"car selection", [](T& t) { t.show(ScreenTable::make(ScreenId::SelectCar)); }},
        {"car selection, a locked car",
         [](T& t) {
             t.show(ScreenTable::make(ScreenId::SelectCar));
             t.swipeToPage(2);
         }},
        {"upgrades", [](T& t) { t.show(ScreenTable::make(ScreenId::UpgradeCar)); }},
        {"driving HUD", [](T& t) { t.showRun(); }},
        {"driving HUD at low fuel",
         [](T& t) {
             t.showRun();
             // The warning is switched on by hand, which spares the run from burning its fuel
             // down.
             if (rr::Node* warning =
                     rr::findWidgetByPath(director()->getRunningScene(), "Panel_Menu/Sprite_FuelWarning")) {
                 warning->setVisible(true);
             }
         }},
        {"pause",
         [](T& t) {
             t.showRun();
             // Press and release make the tap that pauses the game; the second that follows lets
             // the card settle.
             t.touch("Panel_Menu/Button_Pause", true);
             t.touch("Panel_Menu/Button_Pause", false);
             t.frames(60);
         }},
        {"result, out of fuel", [](T& t) { t.showResult(1); }},
        {"result, crash", [](T& t) { t.showResult(2); }},
        {"result, end of the map", [](T& t) { t.showResult(3); }},
        {"dialog, not enough coins",
         [](T& t) {
             t.showMapSelection(false, false, 0);
             t.openOver(ScreenTable::make(OverlayId::Dialog, DialogScene::kTypeNotEnoughCoins));
         }},
        {"dialog, unlock map",
         [](T& t) {
             // Set before the screen and the dialog are made, and not put back afterwards.
             DataUtil::iCurrentMapId = 6;
             t.showMapSelection(false, false, 0);
             t.openOver(ScreenTable::make(OverlayId::Dialog, DialogScene::kTypeUnlockMap));
         }},
        {"dialog, unlock car",
         [](T& t) {
             DataUtil::iCurrentCarId = 3;
             t.show(ScreenTable::make(ScreenId::SelectCar));
             t.openOver(ScreenTable::make(OverlayId::Dialog, DialogScene::kTypeUnlockCar));
         }},
        {"dialog, rating",
         [](T& t) {
             t.showMapSelection(false, false, 0);
             t.openOver(ScreenTable::make(OverlayId::Dialog, DialogScene::kTypeRate));
         }},
        {"dialog, exit",
         [](T& t) {
             t.showMapSelection(false, false, 0);
             t.openOver(ScreenTable::make(OverlayId::Dialog, DialogScene::kTypeExit));
         }},
        {"reward offer, video",
         [](T& t) {
             t.showMapSelection(true, false, 1);
             t.openOver(ScreenTable::make(OverlayId::Reward, 1));
         }},
        {"reward offer, rating while cooling down",
         [](T& t) {
             t.showMapSelection(true, true, 1);
             t.openOver(ScreenTable::make(OverlayId::Reward, 2));
         }},
        {"settings, sound", [](T& t) { t.showSettings(SettingsScene::Tab::Sound); }},
        {"settings, keys", [](T& t) { t.showSettings(SettingsScene::Tab::Keys); }},
        {"settings, waiting for a key",
         [](T& t) {
             SettingsScene* settings = t.showSettings(SettingsScene::Tab::Keys);
             // Leaves the tab waiting for a key, so that its prompt is what gets measured.
             settings->startBinding(KeyAction::Brake);
             t.frames(2);
         }},
        {"settings, a key refused",
         [](T& t) {
             SettingsScene* settings = t.showSettings(SettingsScene::Tab::Keys);
             // The key name is handed to the scene directly, with no keyboard event; the frames
             // after it lay out the message.
             settings->takeKey(KeyAction::Pause, "Left");
             t.frames(2);
         }},
        {"settings, a key kept for the game",
         [](T& t) {
             SettingsScene* settings = t.showSettings(SettingsScene::Tab::Keys);
             settings->takeKey(KeyAction::Pause, "F11");
             t.frames(2);
         }},
        {"settings, display", [](T& t) { t.showSettings(SettingsScene::Tab::Display); }},
        {"settings, keys rebound to long names (last: the bindings stay)",
         [](T& t) {
             // Bound before the settings open, so the tab is built with the long names.
             KeyBindings::bind(KeyAction::Gas, "Right Shift");
             KeyBindings::bind(KeyAction::Brake, "Left Ctrl");
             KeyBindings::bind(KeyAction::Back, "Backspace");
             t.showSettings(SettingsScene::Tab::Keys);
         }},
    };
    return table;
}

// The screen as it stands, checked at the frame size it was built for or turned to.
void expectLaidOut(const char* screen, Shape shape, const std::string& language,
                   const std::vector<layout_check::Backdrop>& backdrops) {
    // The visible area is read on every call, because the caller changes the frame size between
    // calls.
    rr::Director* director = rr::Director::getInstance();
    const rr::Rect visible(director->getVisibleOrigin(), director->getVisibleSize());
    std::vector<std::string> failures = layout_check::checkScene(director->getRunningScene(), visible);
    for (std::string& line : layout_check::checkBackdrops(director->getRunningScene(), backdrops)) {
        failures.push_back(std::move(line));
    }
    // ADD_FAILURE does not end the test, so one run lists every broken rule of every screen.
    for (const std::string& failure : failures) {
        ADD_FAILURE() << screen << " at " << shape.width << "x" << shape.height << " (" << language
                      << "): " << failure;
    }
}

// Each screen is built once, checked, then checked again after a turn and after the turn back. The
// same nodes live through all three layouts, so a widget that fails to follow a resize shows up
// here as well as one that is placed wrongly at first.
TEST_P(ScreenLayoutTest, EveryScreenFitsAndNothingCollides) {
    const Shape shape = std::get<0>(GetParam());
    const std::string language =
        std::string(std::get<1>(GetParam())) +
        (std::get<2>(GetParam()) == PlayerSettings::TextSize::Large ? ", large text" : "");
    const rr::Vec2 origin = director()->getVisibleOrigin();
    const rr::Size size = director()->getVisibleSize();
    // The area of the starting shape. It stays right for each new entry because the loop below
    // ends with the frame turned back to that shape.
    const rr::Rect visible(origin, size);
    // The device turned a quarter while the screen is up (a window made taller than wide), and back.
    const Shape turned{shape.height, shape.width};
    for (const Screen& entry : screens()) {
        entry.build(*this);
        // A failed ASSERT in a helper leaves only that helper, so the test has to ask before it
        // goes on to a screen that may be missing.
        if (HasFatalFailure()) {
            return;
        }
        // Taken once, before any turn: the later checks compare with these first pairs, so a label
        // that slid onto another box is still noticed.
        const std::vector<layout_check::Backdrop> backdrops =
            layout_check::findBackdrops(director()->getRunningScene(), visible);
        expectLaidOut(entry.name, shape, language, backdrops);
        // The second pass returns to the starting shape, which catches a layout that does not come
        // back from a turn. 1024x768 is checked as 768x1024 and then as 1024x768 again.
        for (const Shape& now : {turned, shape}) {
            director()->setFrameSize(float(now.width), float(now.height));
            frames(30); // page changes and the pulse settle
            expectLaidOut(entry.name, now, language, backdrops);
        }
        // Holds for the driving entries and for the pause and result cards laid over them; for the
        // menus run() is null and this is skipped.
        if (GameScene* game = run(); game && game->getCarSprite()) {
            rr::Node* car = game->getCarSprite();
            const rr::Size& carSize = car->getContentSize();
            // The rectangle starts at 0, 0 in the car's own space; the transform brings in its
            // position and that of its parents.
            rr::Rect carRect =
                car->getNodeToWorldTransform().applyToRect(rr::Rect(0, 0, carSize.width, carSize.height));
            EXPECT_GE(carRect.getMinX(), visible.getMinX())
                << entry.name << " at " << shape.width << "x" << shape.height
                << ": the car starts past the left edge";
        }
    }
}

// Gives names such as "1024x768_en_large". GoogleTest wants each name unique and made of letters,
// digits and underscores, so the text size is written differently here than in the failure
// messages.
std::string shapeName(const ::testing::TestParamInfo<Param>& info) {
    const Shape shape = std::get<0>(info.param);
    const bool large = std::get<2>(info.param) == PlayerSettings::TextSize::Large;
    return std::to_string(shape.width) + "x" + std::to_string(shape.height) + "_" + std::get<1>(info.param) +
           (large ? "_large" : "");
}

// Nine shapes, nine languages and two text sizes make 162 tests, each going through the whole
// table of screens, so one more language adds 18.
INSTANTIATE_TEST_SUITE_P(Shapes, ScreenLayoutTest,
                         ::testing::Combine(::testing::ValuesIn(kShapes), ::testing::ValuesIn(kLanguages),
                                            ::testing::Values(PlayerSettings::TextSize::Normal,
                                                              PlayerSettings::TextSize::Large)),
                         shapeName);

} // namespace
