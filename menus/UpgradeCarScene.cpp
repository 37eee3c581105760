/*
 * Sells level upgrades for the current car's four parts. init finds the widgets in the layout once
 * and keeps pointers to them; refreshUI redraws them from the stored car record, the selected part
 * and the coin balance in DataUtil. The part and upgrade handlers change that state first and then
 * call refreshUI, so the widgets only mirror it. Parts are numbered from 1, while the arrays here
 * start at 0. Go and back replace the whole scene through ScreenTable.
 */
#include "menus/UpgradeCarScene.h"

#include "engine/input/EventListener.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "screenkit/MenuHelpers.h"
#include "screens/ScreenTable.h"
#include "state/DataUtil.h"
#include "state/DesignTables.h"
#include "state/Progress.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"

namespace {

const char* const kLayoutFile = "res/UpgradeCarScene.csb";

struct PartTexts {
    const char* name;
    const char* description;
};
// Indexed by part - 1; both strings are keys for localized, not text to show. The rows must stay
// in the order of the part levels in the car record.
constexpr PartTexts kPartTexts[kCarPartCount] = {
    {"upgrade_engine", "upgrade_engine_desc"},
    {"upgrade_tires", "upgrade_tires_desc"},
    {"upgrade_tank", "upgrade_tank_desc"},
    {"upgrade_suspension", "upgrade_suspension_desc"},
};

bool isValidPart(int part) {
    return part >= 1 && part <= kCarPartCount;
}
bool isValidCar(int car) {
    return car >= 1 && car <= kCarCount;
}

// The car record element holding the level of part (1..4).
size_t levelElement(int part) {
    // Elements 0 and 1 are the open flag and the best value, so part 1 is at 2 and part 4 at 5;
    // the unlock price follows at 6.
    return static_cast<size_t>(part + 1);
}

// An invalid car or part gives 0 without reaching Progress, so refreshUI can ask before the car
// has been checked.
int maxLevel(int car, int part) {
    return isValidCar(car) && isValidPart(part) ? Progress::maxPartLevel(car, part) : 0;
}

// Read through ReadFileUtil on each call, so a redraw after a purchase sees the level just stored.
rr::ValueVector currentCarRecord() {
    return ReadFileUtil::getValueVectorByKey(keyWithNumber(kKeyCarFormat, DataUtil::iCurrentCarId));
}

} // namespace

rr::RefPtr<rr::Scene> UpgradeCarScene::createScene() {
    return createSceneWithLayer<UpgradeCarScene>();
}

UpgradeCarScene::UpgradeCarScene() = default;

UpgradeCarScene::~UpgradeCarScene() = default;

bool UpgradeCarScene::init() {
    if (!BaseScene::init()) {
        return false;
    }
    initWithFile(kLayoutFile);
    // refreshUI prints DataUtil::iTotalCoins and upgradeCallBack compares prices with it, so the
    // balance is read before either can run.
    Progress::readTotalCoins();

    listenForKeyReleases([this](rr::KeyCode code, rr::Event* event) { onKeyReleased(code, event); });

    using TouchEventType = rr::ui::Widget::TouchEventType;
    if (auto* go = findWidget<rr::ui::Button>(m_pMenuPanel, "Button_Go")) {
        go->setTitleText(localized("go"));
        go->addTouchEventListener([this](rr::Ref* sender, TouchEventType type) { goCallBack(sender, type); });
    }
    if (auto* back = findWidget<rr::ui::Button>(m_pMenuPanel, "Button_Back")) {
        back->addTouchEventListener(
            [this](rr::Ref* sender, TouchEventType type) { backCallBack(sender, type); });
    }
    if (auto* title = findWidget<rr::ui::Text>(m_pMenuPanel, "Text_Title")) {
        title->setString(localized("upgrade_car"));
    }

    rr::ui::Button** partButtons[kCarPartCount] = {&m_pPartButton1, &m_pPartButton2, &m_pPartButton3,
                                                   &m_pPartButton4};
    rr::ui::Text** levelTexts[kCarPartCount] = {&m_pLevelText1, &m_pLevelText2, &m_pLevelText3,
                                                &m_pLevelText4};
    for (int part = 1; part <= kCarPartCount; ++part) {
        rr::ui::Button* button =
            findWidget<rr::ui::Button>(m_pRootNode, keyWithNumber("Button_Part%d", part).c_str());
        *partButtons[part - 1] = button;
        // A missing button leaves its level text null too, as that text is looked up inside the
        // button; refreshUI tests each pointer before using it.
        if (!button) {
            continue;
        }
        button->addTouchEventListener(
            [this, part](rr::Ref* sender, TouchEventType type) { partCallBack(sender, type, part); });
        *levelTexts[part - 1] = findWidget<rr::ui::Text>(button, "Text_Level");
    }

    rr::Node* descPanel = findWidget<rr::Node>(m_pRootNode, "Panel_Desc");
    m_pPartText = findWidget<rr::ui::Text>(descPanel, "Text_Part");
    m_pDescText = findWidget<rr::ui::Text>(descPanel, "Text_Desc");
    m_pUpgradeButton = findWidget<rr::ui::Button>(descPanel, "Button_Upgrade");
    m_pMaxBadge = descPanel ? descPanel->getChildByName("Image_Max") : nullptr;
    if (m_pUpgradeButton) {
        m_pUpgradeButton->addTouchEventListener(
            [this](rr::Ref* sender, TouchEventType type) { upgradeCallBack(sender, type); });
        // The price is looked up inside the button, so hiding the button at the maximum takes the
        // price with it.
        m_pCostText = findWidget<rr::ui::Text>(m_pUpgradeButton, "Text_Cost");
    }

    addOwnAds();
    refreshUI();
    return true;
}

void UpgradeCarScene::refreshUI() {
    int car = DataUtil::iCurrentCarId;
    int part = DataUtil::iCurrentPartId;
    rr::ValueVector record = currentCarRecord();
    // Each redraw starts from the state in which the part can be bought. Without this reset, the
    // button hidden for a part at its maximum would stay hidden when another part is chosen.
    if (m_pUpgradeButton) {
        m_pUpgradeButton->setVisible(true);
    }
    if (m_pMaxBadge) {
        m_pMaxBadge->setVisible(false);
    }

    rr::ui::Button* partButtons[kCarPartCount] = {m_pPartButton1, m_pPartButton2, m_pPartButton3,
                                                  m_pPartButton4};
    if (isValidPart(part)) {
        for (int k = 1; k <= kCarPartCount; ++k) {
            if (partButtons[k - 1]) {
                partButtons[k - 1]->setBright(k != part);
            }
        }
        if (m_pPartText) {
            m_pPartText->setString(localized(kPartTexts[part - 1].name));
        }
        if (m_pDescText) {
            m_pDescText->setString(localized(kPartTexts[part - 1].description));
        }
        int level = Progress::clampLevel(car, part, ReadFileUtil::intAt(record, levelElement(part)));
        // At (or, in a damaged store, past) the maximum there is nothing more to sell.
        if (level >= maxLevel(car, part)) {
            if (m_pUpgradeButton) {
                m_pUpgradeButton->setVisible(false);
            }
            if (m_pMaxBadge) {
                m_pMaxBadge->setVisible(true);
            }
        } else if (m_pCostText) {
            // The price is for the step up from level. getPartUpgradePrice takes the part first
            // and the car last, unlike the Progress calls, and all three are ints, so a swap would
            // compile.
            m_pCostText->setString(std::to_string(getPartUpgradePrice(part, level, car)));
        }
    }

    rr::ui::Text* levelTexts[kCarPartCount] = {m_pLevelText1, m_pLevelText2, m_pLevelText3, m_pLevelText4};
    for (int k = 1; k <= kCarPartCount; ++k) {
        rr::Node* badge = partButtons[k - 1] ? partButtons[k - 1]->getChildByName("Image_Max") : nullptr;
        if (badge) {
            const int level = Progress::clampLevel(car, k, ReadFileUtil::intAt(record, levelElement(k)));
            badge->setVisible(level >= maxLevel(car, k));
        }
        if (levelTexts[k - 1]) {
            levelTexts[k - 1]->setString(localized("level") + ReadFileUtil::textAt(record, levelElement(k)) +
                                         "/" + std::to_string(maxLevel(car, k)));
        }
    }
    if (m_pTotalCoinText) {
        m_pTotalCoinText->setString(std::to_string(DataUtil::iTotalCoins));
    }
}

void UpgradeCarScene::partCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type, int part) {
    (void)sender;
    if (type != rr::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    playButtonSound();
    if (part != DataUtil::iCurrentPartId) {
        DataUtil::iCurrentPartId = part;
        refreshUI();
    }
}

// Buys one level of the selected part at a price worked out afresh from the stored record, not
// taken from the text shown. It does not test for the maximum itself and relies on refreshUI
// having hidden the button there.
void UpgradeCarScene::upgradeCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type) {
    (void)sender;
    if (type != rr::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    playButtonSound();
    int car = DataUtil::iCurrentCarId;
    int part = DataUtil::iCurrentPartId;
    if (!isValidPart(part) || !isValidCar(car)) {
        return;
    }
    rr::ValueVector record = currentCarRecord();
    int level = Progress::clampLevel(car, part, ReadFileUtil::intAt(record, levelElement(part)));
    int price = getPartUpgradePrice(part, level, car);
    // A balance equal to the price is enough: 500 coins buy a level priced at 500, while 499 open
    // the dialog and leave the record alone.
    if (price > DataUtil::iTotalCoins) {
        if (rr::RefPtr<rr::Node> dialog = ScreenTable::make(OverlayId::Dialog, kNotEnoughCoinsDialog)) {
            addChild(dialog, 1);
        }
        return;
    }
    // The level and the coins are one transaction; a sale the store did not take costs nothing.
    Progress::buyUpgrade(car, part, price);
    // Rereads the record, so the screen shows the new level after a sale and the old one when
    // nothing was stored.
    refreshUI();
}

void UpgradeCarScene::goCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type) {
    (void)sender;
    if (type != rr::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    playButtonSound();
    rr::Director::getInstance()->replaceScene(ScreenTable::make(ScreenId::Driving));
}

void UpgradeCarScene::backCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type) {
    (void)sender;
    if (type != rr::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    playButtonSound();
    rr::Director::getInstance()->replaceScene(ScreenTable::make(ScreenId::SelectCar));
}

// The same way out as backCallBack, without the button sound.
void UpgradeCarScene::onKeyReleased(rr::KeyCode keyCode, rr::Event* event) {
    (void)event;
    if (isMenuBackKey(keyCode)) {
        rr::Director::getInstance()->replaceScene(ScreenTable::make(ScreenId::SelectCar));
    }
}
