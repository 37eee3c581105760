#include "menus/SelectCarScene.h"

#include "engine/input/EventListener.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "host/HostCodes.h"
#include "host/PlatfromUtil.h"
#include "menus/PageLook.h"
#include "screenkit/MenuHelpers.h"
#include "screens/ScreenTable.h"
#include "state/DataUtil.h"
#include "state/DesignTables.h"
#include "state/Progress.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"

namespace {

const char* const kLayoutFile = "res/SelectCarScene.csb";
const char* const kPageLayoutFile = "res/CarNode.csb";
const char* const kCarSheet = "physics/car_images.plist";

} // namespace

rr::RefPtr<rr::Scene> SelectCarScene::createScene() {
    return createSceneWithLayer<SelectCarScene>();
}

SelectCarScene::SelectCarScene() = default;

SelectCarScene::~SelectCarScene() = default;

bool SelectCarScene::init() {
    if (!BaseScene::init()) {
        return false;
    }
    initWithFile(kLayoutFile);
    Progress::readTotalCoins();

    listenForKeyReleases([this](rr::KeyCode code, rr::Event* event) { onKeyReleased(code, event); });

    if (auto* go = findWidget<rr::ui::Button>(m_pMenuPanel, "Button_Go")) {
        go->setTitleText(localized("go"));
        go->addTouchEventListener(
            [this](rr::Ref* sender, rr::ui::Widget::TouchEventType type) { goCallBack(sender, type); });
    }
    if (auto* back = findWidget<rr::ui::Button>(m_pMenuPanel, "Button_Back")) {
        back->addTouchEventListener(
            [this](rr::Ref* sender, rr::ui::Widget::TouchEventType type) { backCallBack(sender, type); });
    }

    m_pPageView = addSelectorPageView(m_pMenuPanel, this, m_visibleSize);
    if (m_pPageView) {
        m_pPageView->m_pageChangedCallback = [this](CustomPageView* view) { adjustCallback(view); };
        m_pPageView->m_pageTappedCallback = [this](CustomPageView* view) { selectItemCallback(view); };
    }
    if (auto* title = findWidget<rr::ui::Text>(m_pMenuPanel, "Text_Title")) {
        title->setString(localized("select_car"));
    }

    addPages();
    addOwnAds();
    PlatfromUtil::goSpecificPlatfrom(kRequestSceneStarted);
    return true;
}

// The pages are added without a scale or opacity of their own; this first call fades the
// neighbours and brings the current page to the full look without waiting for a swipe.
void SelectCarScene::onEnter() {
    BaseScene::onEnter();
    if (m_pPageView) {
        adjustCallback(m_pPageView);
    }
}

void SelectCarScene::onVisibleAreaChanged() {
    BaseScene::onVisibleAreaChanged();
    // Only positions and the view's size are renewed. The pages and dots stay as built, so the
    // current page is kept, and its look is then animated again.
    placeSelector(m_pPageView, m_pIndicator, m_visibleSize);
    if (m_pPageView) {
        adjustCallback(m_pPageView);
    }
}

void SelectCarScene::addPages() {
    rr::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kCarSheet);
    for (int n = 1; n <= kCarCount; ++n) {
        rr::RefPtr<rr::Node> page =
            m_pPageView ? rr::ui::LayoutReader::createNode(kPageLayoutFile) : rr::RefPtr<rr::Node>();
        if (!page) {
            continue;
        }
        page->setPosition(kSelectorPageCentre);
        m_pPageView->addPage(page);

        if (auto* picture = findWidget<rr::ui::ImageView>(page, "Image_Car")) {
            picture->loadTexture(keyWithNumber("car%d.png", n), rr::ui::TextureResType::PLIST);
        }
        if (auto* name = findWidget<rr::ui::Text>(page, "Text_Name")) {
            name->setString(localized(keyWithNumber("car%d", n)));
        }
        // A damaged record shows what can be read: missing elements as 0, so an unreadable flag as locked.
        rr::ValueVector record = ReadFileUtil::getValueVectorByKey(keyWithNumber(kKeyCarFormat, n));
        auto* desc = findWidget<rr::ui::Text>(page, "Text_Desc");
        if (ReadFileUtil::intAt(record, 0) == 1) {
            if (rr::Node* lock = findWidget<rr::Node>(page, "Panel_Lock")) {
                lock->setVisible(false);
            }
            if (desc) {
                desc->setString(localized("best") + localized("colon") +
                                std::to_string(ReadFileUtil::intAt(record, 1)) + localized("m"));
            }
        } else if (desc) {
            desc->setString(localized("cost") + localized("colon") +
                            std::to_string(ReadFileUtil::intAt(record, 6)) + localized("coin"));
        }
    }
    m_pIndicator = addSelectorIndicator(m_pMenuPanel, kCarCount, m_visibleSize);
}

rr::Size SelectCarScene::sizeForPerPage() {
    return rr::Size(kSelectorPageWidth, kSelectorPageHeight);
}

void SelectCarScene::pageViewDidScroll(CustomPageView* view) {
    applyPageLook(view, m_visibleSize.width);
}

void SelectCarScene::adjustCallback(CustomPageView* view) {
    // m_pIndicator is still null until the end of addPages; animatePageChange accepts that and
    // then leaves out the dots.
    animatePageChange(view, m_pIndicator);
}

// The tap leads on with the view's current page, whatever point was touched.
void SelectCarScene::selectItemCallback(CustomPageView* view) {
    (void)view;
    goNextScene();
}

void SelectCarScene::goCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type) {
    (void)sender;
    if (type == rr::ui::Widget::TouchEventType::ENDED) {
        goNextScene();
    }
}

void SelectCarScene::goNextScene() {
    playButtonSound();
    // Without a page view the first car is taken. Index 1 gives car 2, both as the stored id and
    // in the record key.
    int index = m_pPageView ? m_pPageView->getCurrentIndex() : 0;
    // Written before the unlock test, so the id names the chosen car when the unlock dialog opens
    // as well as when the upgrade screen follows.
    DataUtil::iCurrentCarId = index + 1;
    goOnOrOfferUnlock(this, keyWithNumber(kKeyCarFormat, index + 1), 6, kUnlockCarDialog,
                      [] { return ScreenTable::make(ScreenId::UpgradeCar); });
}

void SelectCarScene::backCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type) {
    (void)sender;
    // One press reports several event types; acting on ENDED alone makes the scene change once, on
    // release inside the button.
    if (type != rr::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    playButtonSound();
    rr::Director::getInstance()->replaceScene(ScreenTable::make(ScreenId::SelectMap));
}

// Leads to the same screen as the back button, but without the click sound.
void SelectCarScene::onKeyReleased(rr::KeyCode keyCode, rr::Event* event) {
    (void)event;
    if (isMenuBackKey(keyCode)) {
        rr::Director::getInstance()->replaceScene(ScreenTable::make(ScreenId::SelectMap));
    }
}
