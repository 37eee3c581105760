/*
 * Opens a BaseScene from small JSON layouts written to a temporary folder, then checks what the
 * screen binds, shows, polls and stores. The fixture swaps in a recording audio engine and a
 * recording host bridge, so sounds and analytics can be read back as calls. Tests seed the
 * settings store or DataUtil, call open(), advance the virtual clock by frames, and compare the
 * label, the store and the recordings. Values meant to be read at opening must be stored before
 * open(); later changes reach the screen through the scheduled "updateCoin" poll.
 */
#include "MenuTestSupport.h"

#include "engine/audio/recording/RecordingAudio.h"
#include "engine/platform/NativeBridge.h"
#include "engine/ui/Button.h"
#include "engine/ui/SolidPng.h"
#include "engine/ui/Text.h"
#include "screenkit/BaseScene.h"
#include "state/SettingsKeys.h"
#include "support/LogCapture.h"
#include "support/RecordingBridge.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using menus_test::MenuFixture;
using TouchType = rr::ui::Widget::TouchEventType;

// The value is below 2147483647, so the later cast to int for comparison with the stored video
// time loses nothing.
constexpr int64_t kNow = 1767225600; // 2026-01-01 00:00 UTC

// The analytics events the reward poll sent, as "type id value".
std::vector<std::string> analyticsOf(const rr::test::RecordingBridge& host) {
    std::vector<std::string> events;
    for (const rr::test::RecordingBridge::Call& call : host.callsOf("umengEvent")) {
        // A call with another number of arguments is skipped, not reported, so it shows up as an
        // event absent from the result.
        if (call.args.size() == 3) {
            events.push_back(std::to_string(call.args[0].asInt()) + " " + call.args[1].asString() + " " +
                             call.args[2].asString());
        }
    }
    return events;
}

// The base scene with its members in view.
class ProbeScene : public BaseScene {
public:
    using BaseScene::m_pMenuPanel;
    using BaseScene::m_pRootNode;
    using BaseScene::m_pSoundButton;
    using BaseScene::m_pTotalCoinText;
    using BaseScene::m_visibleSize;
    using BaseScene::m_winSize;
};

// Panel_Menu is centred on the design area, so fitted to the visible size it covers the visible area.
std::string layout(bool coinPanel, bool soundButton, bool menuPanel = true) {
    std::string coin = R"({ "type": "Panel", "name": "Panel_Coin", "size": [200, 50], "left": 20, "top": 20,
        "children": [ { "type": "Text", "name": "Text_Coin", "text": "0", "fontSize": 30, "position": [100, 25] } ] })";
    std::string sound = R"({ "type": "Button", "name": "Button_Sound", "normal": "sound_on.png", "right": 20,
        "top": 20 })";
    std::vector<std::string> children;
    if (coinPanel) {
        children.push_back(coin);
    }
    if (soundButton) {
        children.push_back(sound);
    }
    std::string list;
    for (const std::string& child : children) {
        // The separator goes before every entry but the first, because JSON allows no trailing
        // comma. With no children the list stays empty and the panel gets a valid "[]".
        list += (list.empty() ? "" : ", ") + child;
    }
    // With menuPanel false the panel keeps its children and changes just its name, so a lookup of
    // "Panel_Menu" fails although the coin text and the sound button exist in the layout.
    std::string panel =
        std::string(R"({ "type": "Panel", "name": ")") + (menuPanel ? "Panel_Menu" : "Panel_Other") +
        R"(", "size": [960, 540], "anchor": [0.5, 0.5], "position": [480, 270], "children": [)" + list +
        "] }";
    return R"({ "sheets": ["res/ui.plist"], "root": { "type": "Node", "name": "Root", "size": [960, 540],
        "children": [ )" +
           panel + " ] } }";
}

class BaseSceneTest : public MenuFixture {
protected:
    // The base SetUp must run first: it resets the test clock and installs its own audio, which
    // would undo the fixed time and the recorder set here. The scene is run for one frame so that
    // open() adds its layer to a scene that is already running.
    void SetUp() override {
        MenuFixture::SetUp();
        m_content = dir().path() + "content/";
        rr::FileUtils::getInstance()->setResourceRoot(m_content);
        // 128 x 64 pixels hold the two 64 x 60 frames of the sheet side by side, at x 0 and x 64.
        writePng("res/ui.png", 128, 64);
        writeFile("res/ui.plist", sheet());
        writeFile("res/Full.csb", layout(true, true));
        writeFile("res/NoCoin.csb", layout(false, true));
        writeFile("res/NoSound.csb", layout(true, false));
        writeFile("res/NoMenu.csb", layout(true, true, false));
        auto audio = std::make_unique<rr::RecordingAudio>();
        m_audio = audio.get();
        rr::Audio::set(std::move(audio));
        auto host = std::make_unique<rr::test::RecordingBridge>();
        m_host = host.get();
        m_previousHost = rr::NativeBridge::set(std::move(host));
        DataUtil::setClockForTesting([] { return kNow; });
        m_scene = rr::Scene::create();
        director()->runWithScene(m_scene);
        frames(1);
    }
    // The layer and scene references are dropped before the base resets the director. Left to the
    // fixture's destructor, they would outlive that reset. The earlier bridge goes back in the
    // same place, so the recording one does not leak into other tests.
    void TearDown() override {
        m_layer.reset();
        m_scene.reset();
        rr::NativeBridge::set(std::move(m_previousHost));
        rr::Audio::set(std::make_unique<rr::RecordingAudio>());
        MenuFixture::TearDown();
    }

    void writeFile(const std::string& name, const std::string& text) const {
        std::filesystem::path path = m_content + name;
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps the PNG bytes unchanged on platforms that translate line ends. The
        // temporary stream closes at the end of the statement, so the file is complete before
        // anything loads it.
        std::ofstream(path, std::ios::binary) << text;
    }
    void writePng(const std::string& name, int width, int height) const {
        std::vector<unsigned char> png = rr::ui::encodeSolidPng(width, height, rr::Color4B{});
        writeFile(name, std::string(png.begin(), png.end()));
    }
    static std::string sheet() {
        auto frame = [](const char* name, int x) {
            return std::string("<key>") + name + "</key><dict><key>x</key><integer>" + std::to_string(x) +
                   "</integer><key>y</key><integer>0</integer><key>width</key><integer>64</integer>"
                   "<key>height</key><integer>60</integer></dict>";
        };
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
               "version=\"1.0\"><dict><key>frames</key><dict>" +
               frame("sound_on.png", 0) + frame("sound_off.png", 64) +
               "</dict><key>metadata</key><dict><key>texture</key><string>ui.png</string></dict></dict></"
               "plist>\n";
    }

    // A screen made the way every subclass makes itself: init, then initWithFile.
    bool open(const std::string& path) {
        m_layer = rr::RefPtr<ProbeScene>(new ProbeScene);
        EXPECT_TRUE(m_layer->init());
        // The result is kept and returned after the layer is attached, so a screen whose layout
        // failed to load still joins the scene and can be run for some frames.
        bool loaded = m_layer->initWithFile(path);
        m_scene->addChild(m_layer.get());
        return loaded;
    }
    // Needs a layout with a coin panel; the text pointer is null without one.
    std::string coinLabel() const { return m_layer->m_pTotalCoinText->getString(); }
    int coinFontSize() const { return m_layer->m_pTotalCoinText->getFontSize(); }
    void tapSoundButton() {
        rr::ui::Button* button = m_layer->m_pSoundButton;
        const rr::Size& size = button->getContentSize();
        // The button's centre is taken in its own space and converted to world space, so the tap
        // lands on it wherever the layout has pinned it.
        tap(button->convertToWorldSpace(rr::Vec2(size.width / 2, size.height / 2)));
    }

    std::string m_content;
    // Not owned: the audio slot holds the recorder, and this pointer is good until TearDown
    // replaces it.
    rr::RecordingAudio* m_audio = nullptr;
    rr::test::RecordingBridge* m_host = nullptr;
    // Owns the bridge that was installed before SetUp, until TearDown hands it back.
    std::unique_ptr<rr::NativeBridge> m_previousHost;
    rr::RefPtr<rr::Scene> m_scene;
    rr::RefPtr<ProbeScene> m_layer;
};

TEST_F(BaseSceneTest, InitCapturesTheScreenAndLeavesTheRun) {
    // Set to true first, so the false expected below can come from nothing but opening the screen.
    DataUtil::bIsInGame = true;
    director()->setFrameSize(2160, 1080);
    director()->setDesignResolutionSize(960, 540);
    ASSERT_TRUE(open("res/Full.csb"));
    EXPECT_FALSE(DataUtil::bIsInGame);
    // The larger of the two scales wins: 2160 / 960 = 2.25 against 1080 / 540 = 2. The visible
    // height is then 1080 / 2.25 = 480, while the window size stays at the design's 540.
    EXPECT_EQ(m_layer->m_visibleSize, rr::Size(960, 480));
    EXPECT_EQ(m_layer->m_winSize, rr::Size(960, 540));
    EXPECT_EQ(m_layer->m_pRootNode->getParent(), m_layer.get());
    EXPECT_EQ(m_layer->m_pMenuPanel->getContentSize(), rr::Size(960, 480));
}

TEST_F(BaseSceneTest, TheMenuPanelFillsTheVisibleAreaOfA4To3Screen) {
    director()->setFrameSize(1024, 768);
    director()->setDesignResolutionSize(960, 540);
    ASSERT_TRUE(open("res/Full.csb"));
    rr::Node* menu = m_layer->m_pMenuPanel;
    // Here the height sets the scale: 768 / 540 is about 1.422, above 1024 / 960, so the visible
    // width is 1024 / 1.422 = 720.
    EXPECT_EQ(menu->getContentSize(), rr::Size(720, 540));
    // Visible x runs from 120 to 840: the pinned widgets sit 20 inside its corners.
    rr::Rect sound = m_layer->m_pSoundButton->getBoundingBox();
    EXPECT_FLOAT_EQ(menu->convertToWorldSpace({sound.getMaxX(), sound.getMaxY()}).x, 820);
    EXPECT_FLOAT_EQ(menu->convertToWorldSpace({sound.getMaxX(), sound.getMaxY()}).y, 520);
    rr::Node* coin = menu->getChildByName("Panel_Coin");
    // The left pin of 20 counts from the visible edge at 120, not from the design's edge at 0.
    EXPECT_FLOAT_EQ(coin->convertToWorldSpace({0, 0}).x, 140);
}

// The two flags are the stored input; credited is the expected outcome, and what names the case in
// failure messages.
struct RewardFlags {
    const char* what;
    bool getReward;
    bool closeRewardAd;
    bool credited;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing parameter would print as raw bytes.
void PrintTo(const RewardFlags& value, std::ostream* out) {
    *out << value.what;
}

class RewardPollTest : public BaseSceneTest, public ::testing::WithParamInterface<RewardFlags> {};

TEST_P(RewardPollTest, CreditsAFinishedVideoOnceBothFlagsAreSet) {
    const RewardFlags& flags = GetParam();
    store()->setIntegerForKey(kKeyTotalCoins, 1200);
    store()->setBoolForKey(kKeyGetReward, flags.getReward);
    store()->setBoolForKey(kKeyCloseRewardAd, flags.closeRewardAd);
    DataUtil::iTodayVideoTimes = 2;
    ASSERT_TRUE(open("res/Full.csb"));
    // Even with both flags already stored, opening shows the old balance; the credit waits for the
    // first poll.
    EXPECT_EQ(coinLabel(), "1200");

    seconds(1.0);
    // One video is worth 5000 coins: 1200 + 5000 = 6200.
    int expectedTotal = flags.credited ? 6200 : 1200;
    EXPECT_EQ(DataUtil::iTotalCoins, expectedTotal) << flags.what;
    EXPECT_EQ(store()->getIntegerForKey(kKeyTotalCoins), expectedTotal);
    EXPECT_EQ(coinLabel(), std::to_string(expectedTotal));
    EXPECT_EQ(DataUtil::iTodayVideoTimes, flags.credited ? 3 : 2);
    // Crediting clears both flags, which is what stops the next poll from paying again. An
    // incomplete pair is left as it was, so the missing flag can still arrive later.
    EXPECT_EQ(store()->getBoolForKey(kKeyGetReward), flags.credited ? false : flags.getReward);
    EXPECT_EQ(store()->getBoolForKey(kKeyCloseRewardAd), flags.credited ? false : flags.closeRewardAd);
    if (flags.credited) {
        EXPECT_EQ(store()->getIntegerForKey(kKeyVideoLastTime), static_cast<int>(kNow));
        EXPECT_EQ(store()->getStringForKey(kKeyTodayVideoTimes),
                  std::to_string(DataUtil::getNowData()) + "|3|");
        EXPECT_EQ(analyticsOf(*m_host), (std::vector<std::string>{"10 reward_coin 3"}));
    } else {
        // The default of -1 tells a key that was not written from a stored 0.
        EXPECT_EQ(store()->getIntegerForKey(kKeyVideoLastTime, -1), -1);
        EXPECT_TRUE(analyticsOf(*m_host).empty());
    }

    // The next polls credit nothing more.
    seconds(3.0);
    EXPECT_EQ(DataUtil::iTotalCoins, expectedTotal);
    EXPECT_EQ(analyticsOf(*m_host).size(), flags.credited ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Flags, RewardPollTest,
                         ::testing::Values(RewardFlags{"both", true, true, true},
                                           RewardFlags{"video not closed yet", true, false, false},
                                           RewardFlags{"closed without reward", false, true, false},
                                           RewardFlags{"neither", false, false, false}));

TEST_F(BaseSceneTest, APollSeesFlagsTheHostWritesWhileTheScreenIsOpen) {
    ASSERT_TRUE(open("res/Full.csb"));
    seconds(2.0);
    store()->setBoolForKey(kKeyGetReward, true);
    // Long enough for polls to meet the reward flag alone, which must neither pay nor use it up.
    seconds(2.0);
    EXPECT_EQ(DataUtil::iTotalCoins, 0);
    store()->setBoolForKey(kKeyCloseRewardAd, true);
    seconds(1.0);
    EXPECT_EQ(DataUtil::iTotalCoins, 5000);
    EXPECT_EQ(coinLabel(), "5000");
}

TEST_F(BaseSceneTest, TheLabelShowsCoinsAddedElsewhereWithinASecond) {
    ASSERT_TRUE(open("res/Full.csb"));
    DataUtil::iTotalCoins = 777;
    // Assigning the total does not touch the label; the text follows at the next poll.
    EXPECT_EQ(coinLabel(), "0");
    seconds(1.0);
    EXPECT_EQ(coinLabel(), "777");
}

TEST_F(BaseSceneTest, TheLabelShrinksAboveAMillionAndStaysSmall) {
    store()->setIntegerForKey(kKeyTotalCoins, 1000000);
    ASSERT_TRUE(open("res/Full.csb"));
    EXPECT_EQ(coinLabel(), "1000000");
    // The limit itself still counts as small: 1000000 keeps the layout's size of 30, and 1000001
    // is the first total to shrink it.
    EXPECT_EQ(coinFontSize(), 30);

    DataUtil::iTotalCoins = 1000001;
    seconds(1.0);
    EXPECT_EQ(coinLabel(), "1000001");
    EXPECT_EQ(coinFontSize(), 26);

    DataUtil::iTotalCoins = 10;
    seconds(1.0);
    EXPECT_EQ(coinLabel(), "10");
    // Shrinking is one-way for an open screen: a short number does not bring back size 30.
    EXPECT_EQ(coinFontSize(), 26);
}

TEST_F(BaseSceneTest, ALargeStoredTotalShrinksTheLabelAtOnce) {
    store()->setIntegerForKey(kKeyTotalCoins, 1000001);
    ASSERT_TRUE(open("res/Full.csb"));
    // No frame has run since open(), so the smaller size comes from opening and not from a poll.
    EXPECT_EQ(coinFontSize(), 26);
}

TEST_F(BaseSceneTest, TheSoundButtonShowsTheStoredSwitch) {
    // The switch is stored inverted: true means the sound is off, and an unset key reads as false,
    // which means on.
    store()->setBoolForKey(kKeySoundSwitch, true);
    ASSERT_TRUE(open("res/Full.csb"));
    EXPECT_EQ(m_layer->m_pSoundButton->getNormalTextureName(), "sound_off.png");
}

TEST_F(BaseSceneTest, TappingWhileSoundIsOnSilencesEverythingWithoutAClick) {
    ASSERT_TRUE(open("res/Full.csb"));
    EXPECT_EQ(m_layer->m_pSoundButton->getNormalTextureName(), "sound_on.png");
    // Music has to be playing beforehand, or the Stopped state checked below would prove nothing.
    // The recording is then cleared so that the calls found later belong to the tap.
    m_audio->playBackgroundMusic("sound/engine.mp3", true);
    m_audio->clear();
    tapSoundButton();
    EXPECT_TRUE(store()->getBoolForKey(kKeySoundSwitch));
    EXPECT_EQ(m_layer->m_pSoundButton->getNormalTextureName(), "sound_off.png");
    EXPECT_EQ(m_audio->effectCount("sound/button.mp3"), 0);
    EXPECT_EQ(m_audio->musicState(), rr::RecordingAudio::MusicState::Stopped);
    bool stoppedEffects = false;
    // Looks for the call at any position, so the order of the stop calls is left open.
    for (const auto& call : m_audio->calls()) {
        stoppedEffects = stoppedEffects || call.what == "stopEffects";
    }
    EXPECT_TRUE(stoppedEffects);
}

TEST_F(BaseSceneTest, TappingWhileSoundIsOffTurnsItOnAndClicks) {
    store()->setBoolForKey(kKeySoundSwitch, true);
    ASSERT_TRUE(open("res/Full.csb"));
    tapSoundButton();
    EXPECT_FALSE(store()->getBoolForKey(kKeySoundSwitch));
    EXPECT_EQ(m_layer->m_pSoundButton->getNormalTextureName(), "sound_on.png");
    // The click is heard because the sound is switched on before it is played; the opposite tap
    // stays silent.
    EXPECT_EQ(m_audio->effectCount("sound/button.mp3"), 1);
}

TEST_F(BaseSceneTest, OnlyAFinishedTapSwitchesTheSound) {
    ASSERT_TRUE(open("res/Full.csb"));
    for (TouchType type : {TouchType::BEGAN, TouchType::MOVED, TouchType::CANCELED}) {
        // Calls the handler directly, since a real touch would also deliver the events around the
        // one being checked.
        m_layer->soundCallBack(m_layer->m_pSoundButton, type);
    }
    rr::ui::Button* button = m_layer->m_pSoundButton;
    // Half of the 64 x 60 frame. The drag moves by 75 and -50 per step, so it is off the button
    // from the first move and is lifted outside it.
    rr::Vec2 centre = button->convertToWorldSpace({32, 30});
    drag(centre, centre + rr::Vec2(300, -200));
    EXPECT_FALSE(store()->getBoolForKey(kKeySoundSwitch));
    EXPECT_TRUE(m_audio->calls().empty());
}

TEST_F(BaseSceneTest, WithoutACoinPanelThereIsNoLabelAndNoPoll) {
    store()->setBoolForKey(kKeyGetReward, true);
    store()->setBoolForKey(kKeyCloseRewardAd, true);
    ASSERT_TRUE(open("res/NoCoin.csb"));
    EXPECT_EQ(m_layer->m_pTotalCoinText, nullptr);
    EXPECT_FALSE(m_layer->isScheduled("updateCoin"));
    seconds(2.0);
    EXPECT_EQ(DataUtil::iTotalCoins, 0);
    // The untouched flag shows that no poll ran; a poll would have paid and cleared it.
    EXPECT_TRUE(store()->getBoolForKey(kKeyGetReward));
    EXPECT_NE(m_layer->m_pSoundButton, nullptr);
}

TEST_F(BaseSceneTest, WithoutASoundButtonTheRestStillWorks) {
    ASSERT_TRUE(open("res/NoSound.csb"));
    EXPECT_EQ(m_layer->m_pSoundButton, nullptr);
    EXPECT_TRUE(m_layer->isScheduled("updateCoin"));
    // The handler must accept a null button, and with no button to act on it leaves the stored
    // switch alone.
    m_layer->soundCallBack(nullptr, TouchType::ENDED);
    EXPECT_FALSE(store()->getBoolForKey(kKeySoundSwitch));
}

TEST_F(BaseSceneTest, RemovingTheScreenStopsThePoll) {
    ASSERT_TRUE(open("res/Full.csb"));
    // m_layer still holds a reference, so the layer lives on. The poll must stop because of the
    // removal, not because the object was destroyed.
    m_layer->removeFromParent();
    store()->setBoolForKey(kKeyGetReward, true);
    store()->setBoolForKey(kKeyCloseRewardAd, true);
    seconds(2.0);
    EXPECT_EQ(DataUtil::iTotalCoins, 0);
}

// logged is a part of the expected message, matched anywhere in the captured log.
struct BrokenLayout {
    const char* what;
    const char* path;
    const char* logged;
};

void PrintTo(const BrokenLayout& value, std::ostream* out) {
    *out << value.what;
}

class BrokenLayoutTest : public BaseSceneTest, public ::testing::WithParamInterface<BrokenLayout> {};

TEST_P(BrokenLayoutTest, LeavesAnEmptyUsableScreen) {
    // JSON cut off after a key. It is written for every case, though just the malformed one opens
    // it.
    writeFile("res/Broken.csb", "{ \"root\": ");
    // Must exist before open(), since the message is logged during loading.
    rr::test::LogCapture log;
    EXPECT_FALSE(open(GetParam().path));
    EXPECT_TRUE(log.contains(GetParam().logged)) << GetParam().what;
    // In the "no menu panel" case the layout does contain a coin text and a sound button, yet both
    // pointers stay null: nothing is bound without the menu panel.
    EXPECT_EQ(m_layer->m_pMenuPanel, nullptr);
    EXPECT_EQ(m_layer->m_pSoundButton, nullptr);
    EXPECT_EQ(m_layer->m_pTotalCoinText, nullptr);
    EXPECT_FALSE(m_layer->isScheduled("updateCoin"));
    seconds(1.0);
    EXPECT_EQ(m_layer->getParent(), m_scene.get());
}

// "res/Absent.csb" must not be added to the files written in SetUp, because that case depends on
// it not existing.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenLayoutTest,
                         ::testing::Values(BrokenLayout{"no menu panel", "res/NoMenu.csb",
                                                        "res/NoMenu.csb has no \"Panel_Menu\""},
                                           BrokenLayout{"missing file", "res/Absent.csb",
                                                        "layout file not found [res/Absent.csb]"},
                                           BrokenLayout{"malformed file", "res/Broken.csb",
                                                        "layout res/Broken.csb: malformed JSON"}));

} // namespace
