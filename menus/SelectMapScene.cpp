#include "menus/SelectMapScene.h"

#include "engine/input/EventListener.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "host/HostCodes.h"
#include "host/PlatfromUtil.h"
#include "menus/PageLook.h"
#include "menus/WorldRecordLine.h"
#include "screenkit/MenuHelpers.h"
#include "screens/ScreenTable.h"
#include "state/DataUtil.h"
#include "state/DesignTables.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"

namespace {

const char* const kLayoutFile = "res/SelectMapScene.csb";
const char* const kPageLayoutFile = "res/MapNode.csb";
// Shares the dialog overlay's numbering with the constants 1 to 3 in MenuHelpers.h, so it must
// differ from them.
constexpr int kExitDialog = 5;

} // namespace

rr::RefPtr<rr::Scene> SelectMapScene::createScene() {
    return createSceneWithLayer<SelectMapScene>();
}

SelectMapScene::SelectMapScene() = default;

SelectMapScene::~SelectMapScene() = default;

bool SelectMapScene::init() {
    if (!BaseScene::init()) {
        return false;
    }
    initWithFile(kLayoutFile);
    if (!DataUtil::bIsStart) {
        runFirstStart();
    }

    listenForKeyReleases([this](rr::KeyCode code, rr::Event* event) { onKeyReleased(code, event); });

    if (auto* go = findWidget<rr::ui::Button>(m_pMenuPanel, "Button_Go")) {
        go->setTitleText(localized("go"));
        go->addTouchEventListener(
            [this](rr::Ref* sender, rr::ui::Widget::TouchEventType type) { goCallBack(sender, type); });
    }
    if (auto* settings = findWidget<rr::ui::Button>(m_pMenuPanel, "Button_Settings")) {
        settings->addTouchEventListener(
            [this](rr::Ref* sender, rr::ui::Widget::TouchEventType type) { settingsCallBack(sender, type); });
    }
    m_pRateButton = findWidget<rr::ui::Button>(m_pMenuPanel, "Button_Rate");
    if (m_pRateButton) {
        m_pRateButton->addTouchEventListener(
            [this](rr::Ref* sender, rr::ui::Widget::TouchEventType type) { rateCallBack(sender, type); });
    }

    m_pPageView = addSelectorPageView(m_pMenuPanel, this, m_visibleSize);
    if (m_pPageView) {
        m_pPageView->m_pageChangedCallback = [this](CustomPageView* view) { adjustCallback(view); };
        m_pPageView->m_pageTappedCallback = [this](CustomPageView* view) { selectItemCallback(view); };
    }
    if (auto* title = findWidget<rr::ui::Text>(m_pMenuPanel, "Text_Title")) {
        title->setString(localized("select_map"));
    }
    m_pRewardButton = findWidget<rr::ui::Button>(m_pMenuPanel, "Button_Reward");
    setUpRewardOffer();
    setUpDailyButton();

    addPages();
    if (rr::RefPtr<WorldRecordLine> line =
            WorldRecordLine::create(findWidget<rr::ui::Button>(m_pMenuPanel, "Button_Go"), m_visibleSize)) {
        m_pWorldRecord = line.get();
        m_pMenuPanel->addChild(line, 1);
    }
    addOwnAds();
    PlatfromUtil::goSpecificPlatfrom(kRequestClearRewardFlags);
    DataUtil::bIsShowExitDialog = false;
    return true;
}

// Gives the current page and its neighbours their looks on entry, before there has been any swipe.
void SelectMapScene::onEnter() {
    BaseScene::onEnter();
    if (m_pPageView) {
        adjustCallback(m_pPageView);
    }
}

void SelectMapScene::onVisibleAreaChanged() {
    BaseScene::onVisibleAreaChanged();
    placeSelector(m_pPageView, m_pIndicator, m_visibleSize);
    if (m_pWorldRecord) {
        m_pWorldRecord->place(m_visibleSize);
    }
    if (m_pPageView) {
        adjustCallback(m_pPageView);
    }
}

void SelectMapScene::addPages() {
    for (int n = 1; n <= kMapCount; ++n) {
        rr::RefPtr<rr::Node> page =
            m_pPageView ? rr::ui::LayoutReader::createNode(kPageLayoutFile) : rr::RefPtr<rr::Node>();
        if (!page) {
            continue;
        }
        page->setPosition(kSelectorPageCentre);
        m_pPageView->addPage(page);

        if (auto* picture = findWidget<rr::ui::ImageView>(page, "Image_Map")) {
            picture->loadTexture(keyWithNumber("map%d.png", n), rr::ui::TextureResType::PLIST);
        }
        if (auto* name = findWidget<rr::ui::Text>(page, "Text_Name")) {
            name->setString(localized(keyWithNumber("map%d", n)));
        }
        // A damaged record shows what can be read: missing elements as 0, so an unreadable flag as locked.
        rr::ValueVector record = ReadFileUtil::getValueVectorByKey(keyWithNumber(kKeyMapFormat, n));
        auto* desc = findWidget<rr::ui::Text>(page, "Text_Desc");
        auto* unlock = findWidget<rr::ui::Text>(page, "Text_Unlock");
        if (ReadFileUtil::intAt(record, 0) == 1) {
            if (desc) {
                desc->setString(localized("best") + localized("colon") +
                                std::to_string(ReadFileUtil::intAt(record, 1)) + localized("m"));
            }
            if (rr::Node* lock = findWidget<rr::Node>(page, "Panel_Lock")) {
                lock->setVisible(false);
            }
            if (unlock) {
                unlock->setVisible(false);
            }
        } else {
            if (desc) {
                desc->setString(localized("cost") + localized("colon") +
                                std::to_string(ReadFileUtil::intAt(record, 2)) + localized("coin"));
            }
            if (unlock) {
                unlock->setString(localized("unlock_map"));
            }
        }
    }
    m_pIndicator = addSelectorIndicator(m_pMenuPanel, kMapCount, m_visibleSize);
}

rr::Size SelectMapScene::sizeForPerPage() {
    return rr::Size(kSelectorPageWidth, kSelectorPageHeight);
}

void SelectMapScene::pageViewDidScroll(CustomPageView* view) {
    applyPageLook(view, m_visibleSize.width);
}

void SelectMapScene::adjustCallback(CustomPageView* view) {
    animatePageChange(view, m_pIndicator);
    if (m_pWorldRecord) {
        m_pWorldRecord->setMap(view->getCurrentIndex() + 1);
    }
}

void SelectMapScene::selectItemCallback(CustomPageView* view) {
    (void)view;
    goNextScene();
}

void SelectMapScene::goCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type) {
    (void)sender;
    if (type == rr::ui::Widget::TouchEventType::ENDED) {
        goNextScene();
    }
}

void SelectMapScene::goNextScene() {
    playButtonSound();
    // Index 0 stands in when there is no page view, which selects map 1. Index 3 gives map 4.
    int index = m_pPageView ? m_pPageView->getCurrentIndex() : 0;
    // Set for a locked map too, since this runs before goOnOrOfferUnlock looks at the record.
    DataUtil::iCurrentMapId = index + 1;
    // The 2 is the price's place in a map record; car records keep theirs at 6, so the index goes
    // with the key.
    goOnOrOfferUnlock(this, keyWithNumber(kKeyMapFormat, index + 1), 2, kUnlockMapDialog,
                      [] { return ScreenTable::make(ScreenId::SelectCar); });
}

void SelectMapScene::rateCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type) {
    (void)sender;
    if (type != rr::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    playButtonSound();
    PlatfromUtil::goSpecificPlatfrom(kRequestRatePage);
}

void SelectMapScene::settingsCallBack(rr::Ref*, rr::ui::Widget::TouchEventType type) {
    if (type != rr::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    playButtonSound();
    if (rr::RefPtr<rr::Node> settings = ScreenTable::make(OverlayId::Settings)) {
        // Its own back key closes it; the exit dialog waits until it has.
        DataUtil::bIsShowExitDialog = true;
        addChild(settings, 1);
    }
}

void SelectMapScene::onKeyReleased(rr::KeyCode keyCode, rr::Event* event) {
    (void)event;
    // While the flag is set, further back keys are ignored, so repeated presses do not stack
    // dialogs. rewardCallBack sets the same flag for its overlay.
    if (!isMenuBackKey(keyCode) || DataUtil::bIsShowExitDialog) {
        return;
    }
    DataUtil::bIsShowExitDialog = true;
    if (rr::RefPtr<rr::Node> dialog = ScreenTable::make(OverlayId::Dialog, kExitDialog)) {
        // Z-order 1 puts the dialog above children of this layer at 0.
        addChild(dialog, 1);
    }
}
