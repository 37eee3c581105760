/*
 * Gives screens and overlays their common start and keeps them current while they run. init
 * records the screen sizes, and a derived layer then calls initWithFile, which needs those sizes
 * to fit the layout before it wires the coin label and the sound button. On layouts with a coin
 * panel a timer then looks for finished rewards in the settings store and redraws the total held
 * in DataUtil. A change of the visible area repeats the fitting with the new size.
 */
#include "screenkit/BaseScene.h"

#include "engine/base/Log.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "host/HostCodes.h"
#include "host/PlatfromUtil.h"
#include "state/AudioUtil.h"
#include "state/DataUtil.h"
#include "state/Progress.h"
#include "state/SettingsKeys.h"

#include <algorithm>
#include <string>

using rr::ui::Button;
using rr::ui::Text;
using TouchType = rr::ui::Widget::TouchEventType;
using ResType = rr::ui::TextureResType;

namespace {

constexpr int kRewardCoins = 5000;
constexpr int kLargeTotal = 1000000;
constexpr int kLargeTotalFontSize = 26;
constexpr float kCoinPollInterval = 1.0f;

rr::SettingsStore* store() {
    return rr::SettingsStore::getInstance();
}

} // namespace

// The pointers stay null until initWithFile finds their nodes, and a layout may lack some of them,
// so later code tests them before use.
BaseScene::BaseScene()
    : m_pRootNode(nullptr), m_pMenuPanel(nullptr), m_pSoundButton(nullptr), m_pTotalCoinText(nullptr) {}

BaseScene::~BaseScene() = default;

bool BaseScene::init() {
    if (!rr::Layer::init()) {
        return false;
    }
    rr::Director* director = rr::Director::getInstance();
    m_visibleSize = director->getVisibleSize();
    m_winSize = director->getWinSize();
    DataUtil::bIsInGame = false;
    return true;
}

bool BaseScene::initWithFile(const std::string& path) {
    rr::RefPtr<rr::Node> root = rr::ui::LayoutReader::createNode(path);
    if (!root) {
        // The reader has said why; the screen stays empty.
        return false;
    }
    m_pRootNode = root.get();
    // From here the layer keeps the node alive; the raw pointer is valid only while the node stays
    // its child.
    addChild(m_pRootNode);
    m_pMenuPanel = m_pRootNode->getChildByName("Panel_Menu");
    if (!m_pMenuPanel) {
        rr::Log::error("menus", "layout %s has no \"Panel_Menu\"; nothing wired", path.c_str());
        return false;
    }
    fitMenuPanel();
    fitBackgrounds();

    if (rr::Node* coinPanel = m_pMenuPanel->getChildByName("Panel_Coin")) {
        m_pTotalCoinText = dynamic_cast<Text*>(coinPanel->getChildByName("Text_Coin"));
        // Every screen with a balance tries again to store results that are owed.
        Progress::settleOwed();
        // The balance is read after owed results are settled, so the first total shown can include
        // them.
        Progress::readTotalCoins();
        showTotalCoins();
        // The poll starts even when "Text_Coin" is missing: the label refresh then does nothing,
        // but finished rewards are still credited.
        schedule([this](float dt) { updateCoin(dt); }, kCoinPollInterval, "updateCoin");
    }
    m_pSoundButton = dynamic_cast<Button*>(m_pMenuPanel->getChildByName("Button_Sound"));
    if (m_pSoundButton) {
        m_pSoundButton->addTouchEventListener(
            [this](rr::Ref* sender, TouchType type) { soundCallBack(sender, type); });
        // The stored flag is inverted: true means the sound is off.
        bool soundOff = store()->getBoolForKey(kKeySoundSwitch);
        m_pSoundButton->loadTextureNormal(soundOff ? "sound_off.png" : "sound_on.png", ResType::PLIST);
    }
    return true;
}

void BaseScene::fitMenuPanel() {
    m_pMenuPanel->setContentSize(m_visibleSize);
    // The panel covers exactly the visible area, whatever anchor the layout gave it.
    rr::Vec2 origin = rr::Director::getInstance()->getVisibleOrigin();
    const rr::Vec2& anchor = m_pMenuPanel->getAnchorPoint();
    // A position places the anchor point, so the anchor's share of the size is added to the
    // origin. For a width of 960 and an origin of 0, anchor 0.5 gives x = 480 and anchor 0 gives x
    // = 0.
    m_pMenuPanel->setPosition(origin.x + anchor.x * m_visibleSize.width,
                              origin.y + anchor.y * m_visibleSize.height);
    // The children are laid out last, against the panel's new size.
    rr::ui::Helper::doLayout(m_pMenuPanel);
}

void BaseScene::fitBackgrounds() {
    if (!m_pRootNode) {
        return;
    }
    // A visible area taller than the design (an upright window) would show bare edges above and below
    // the backdrop: it grows to cover the area, centred. Inside the design it keeps its own size.
    const rr::Director* director = rr::Director::getInstance();
    const rr::Vec2 origin = director->getVisibleOrigin();
    const rr::Size visible = director->getVisibleSize();
    for (const rr::RefPtr<rr::Node>& child : m_pRootNode->getChildren()) {
        const rr::Size size = child->getContentSize();
        // The name only has to begin with "Image_Bg", so "Image_Bg2" is fitted too. The size test
        // prevents a division by zero below.
        if (child->getName().rfind("Image_Bg", 0) != 0 || size.width <= 0 || size.height <= 0) {
            continue;
        }
        // One factor for both axes keeps the picture's proportions, and 1.0 stops it from
        // shrinking. A 960 x 540 backdrop in a 960 x 1200 area gets max(1, 1, 2.22) = 2.22, so it
        // fills the height and runs over the sides.
        child->setScale(std::max({1.0f, visible.width / size.width, visible.height / size.height}));
        child->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
    }
}

void BaseScene::onVisibleAreaChanged() {
    // This must come first, because fitMenuPanel and placeOwnAds work from the stored size;
    // fitBackgrounds asks the director itself. m_winSize keeps its value from init.
    m_visibleSize = rr::Director::getInstance()->getVisibleSize();
    if (m_pMenuPanel) {
        fitMenuPanel();
    }
    fitBackgrounds();
    placeOwnAds();
    rr::Layer::onVisibleAreaChanged();
}

void BaseScene::showTotalCoins() {
    if (!m_pTotalCoinText) {
        return;
    }
    // Exactly 1000000 keeps the layout's font size; 1000001 is the first total shown smaller.
    if (DataUtil::iTotalCoins > kLargeTotal) {
        m_pTotalCoinText->setFontSize(rr::ui::LayoutReader::scaledFontSize(kLargeTotalFontSize));
    }
    m_pTotalCoinText->setString(std::to_string(DataUtil::iTotalCoins));
}

void BaseScene::soundCallBack(rr::Ref*, TouchType type) {
    if (type != TouchType::ENDED || !m_pSoundButton) {
        return;
    }
    if (store()->getBoolForKey(kKeySoundSwitch)) {
        m_pSoundButton->loadTextureNormal("sound_on.png", ResType::PLIST);
        store()->setBoolForKey(kKeySoundSwitch, false);
        // The switch is cleared first, so this click is heard.
        AudioUtil::playSound("sound/button.mp3", false);
    } else {
        m_pSoundButton->loadTextureNormal("sound_off.png", ResType::PLIST);
        store()->setBoolForKey(kKeySoundSwitch, true);
        AudioUtil::stopAllSound();
    }
}

void BaseScene::updateCoin(float) {
    // Crediting comes before the redraw, so a reward shows in the same tick.
    creditRewardIfFinished();
    showTotalCoins();
}

void BaseScene::creditRewardIfFinished() {
    // Both flags must be set. With only one of them nothing is changed, and the next poll looks
    // again.
    if (!store()->getBoolForKey(kKeyGetReward) || !store()->getBoolForKey(kKeyCloseRewardAd)) {
        return;
    }
    // The coins and the cleared flags are one transaction, so a reward is paid exactly once.
    if (!Progress::creditCoins(
            kRewardCoins, {{kKeyVideoLastTime, rr::Value(static_cast<long long>(DataUtil::getTimeStamp()))},
                           {kKeyGetReward, rr::Value(false)},
                           {kKeyCloseRewardAd, rr::Value(false)}})) {
        // Without a stored credit, neither the day's video count nor the analytics event may go
        // ahead.
        return;
    }
    // The count is raised before it is stored and reported, so the third video of the day is
    // reported as "3".
    DataUtil::iTodayVideoTimes += 1;
    DataUtil::updateTodayVideoTimes(DataUtil::iTodayVideoTimes);
    PlatfromUtil::umengEvent(kAnalyticsEventType, "reward_coin", std::to_string(DataUtil::iTodayVideoTimes));
}

void BaseScene::listenForKeyReleases(std::function<void(rr::KeyCode, rr::Event*)> handler) {
    // Each call adds another listener, so a layer that calls this twice has both handlers run.
    rr::RefPtr<rr::EventListenerKeyboard> keys = rr::EventListenerKeyboard::create();
    keys->onKeyReleased = std::move(handler);
    rr::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
}
