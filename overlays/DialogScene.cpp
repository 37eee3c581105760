#include "overlays/DialogScene.h"

#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "host/HostCodes.h"
#include "host/PlatfromUtil.h"
#include "overlays/ModalTouchBlocker.h"
#include "overlays/OverlayButtons.h"
#include "screenkit/MenuHelpers.h"
#include "screens/ScreenTable.h"
#include "state/DataUtil.h"
#include "state/Progress.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"

#include <algorithm>

using rr::ui::Button;
using rr::ui::Text;
using TouchType = rr::ui::Widget::TouchEventType;

namespace {

// The gap kept between the header band under the title and the tops of the buttons.
constexpr float kCompactGap = 24;
// From the title's centre down to the bottom of the header band it sits in.
constexpr float kHeaderBelowTitle = 46;

// Without a message the card keeps its header and its buttons and drops the empty body between them:
// the panel shrinks about its centre, what lies above the buttons moves down with the top edge.
void fitToTitle(rr::Node* panel, rr::Node* title) {
    if (!panel || !title) {
        return;
    }
    float buttonsTop = 0;
    for (const auto& child : panel->getChildren()) {
        if (dynamic_cast<Button*>(child.get()) && child->isVisible()) {
            buttonsTop = std::max(buttonsTop, child->getBoundingBox().getMaxY());
        }
    }
    float removed = title->getPositionY() - kHeaderBelowTitle - buttonsTop - kCompactGap;
    if (removed <= 0) {
        return;
    }
    for (const auto& child : panel->getChildren()) {
        if (child->getPositionY() > buttonsTop) {
            child->setPositionY(child->getPositionY() - removed);
        }
    }
    rr::Size size = panel->getContentSize();
    panel->setContentSize(rr::Size(size.width, size.height - removed));
}

} // namespace

bool DialogScene::init(int type) {
    if (!BaseScene::init()) {
        return false;
    }
    m_iType = type;
    blockTouchesBelow(this);
    initWithFile("res/DialogScene.csb");
    rr::Node* message = findWidget<rr::Node>(m_pMenuPanel, "Panel_Message");
    auto* ok = findWidget<Button>(message, "Button_Ok");
    auto* cancel = findWidget<Button>(message, "Button_Cancel");
    auto* title = findWidget<Text>(message, "Text_Title");
    auto* text = findWidget<Text>(message, "Text_Message");

    bindHandler(ok, this, &DialogScene::yesCallBack);
    bindHandler(cancel, this, &DialogScene::noCallBack);
    if (ok) {
        ok->setTitleText(localized("ok"));
    }
    if (cancel) {
        cancel->setTitleText(localized("cancel"));
    }
    std::string titleText;
    bool showMessage = false;
    switch (type) {
    case kTypeNotEnoughCoins:
        titleText = localized("not_enough_coin");
        if (ok) {
            ok->setVisible(false);
        }
        // Alone, the cancel button stands in the middle of the panel.
        if (cancel && message) {
            cancel->setPositionX(message->getContentSize().width * 0.5f);
        }
        break;
    case kTypeUnlockMap:
        titleText = localized("unlock") + localized(keyWithNumber("map%d", DataUtil::iCurrentMapId));
        break;
    case kTypeUnlockCar:
        titleText = localized("unlock") + localized(keyWithNumber("car%d", DataUtil::iCurrentCarId));
        break;
    case kTypeRate:
        titleText = localized("rate_title");
        showMessage = true;
        if (text) {
            text->setString(localized("rate_content"));
        }
        bindHandler(ok, this, &DialogScene::rateCallBack);
        break;
    case kTypeExit:
        titleText = localized("exit_title");
        bindHandler(ok, this, &DialogScene::exitCallBack);
        break;
    default:
        break;
    }
    if (title) {
        title->setString(titleText);
    }
    if (text) {
        text->setVisible(showMessage);
    }
    if (!showMessage) {
        fitToTitle(message, title);
    }
    return true;
}

void DialogScene::unlock(const char* keyFormat, int id, size_t priceIndex) {
    // The flag and the coins are one transaction, stored before the rebuilt screen reads them.
    Progress::unlockRecord(keyWithNumber(keyFormat, id), priceIndex);
}

void DialogScene::yesCallBack(rr::Ref*, TouchType type) {
    if (type != TouchType::ENDED) {
        return;
    }
    playButtonSound();
    if (m_iType == kTypeUnlockMap) {
        unlock(kKeyMapFormat, DataUtil::iCurrentMapId, 2);
        removeFromParent();
        rr::Director::getInstance()->replaceScene(ScreenTable::make(ScreenId::SelectMap));
    } else if (m_iType == kTypeUnlockCar) {
        unlock(kKeyCarFormat, DataUtil::iCurrentCarId, 6);
        removeFromParent();
        rr::Director::getInstance()->replaceScene(ScreenTable::make(ScreenId::SelectCar));
    }
}

void DialogScene::noCallBack(rr::Ref*, TouchType type) {
    if (type != TouchType::ENDED) {
        return;
    }
    playButtonSound();
    removeFromParent();
    DataUtil::bIsShowExitDialog = false;
}

void DialogScene::rateCallBack(rr::Ref*, TouchType type) {
    if (type != TouchType::ENDED) {
        return;
    }
    playButtonSound();
    removeFromParent();
    PlatfromUtil::goSpecificPlatfrom(kRequestRatePage);
    // Paid once: the coins and the flag that stops the offer are stored together.
    Progress::creditCoins(10000, {{kKeyClickRate, rr::Value(true)}});
}

void DialogScene::exitCallBack(rr::Ref*, TouchType type) {
    if (type != TouchType::ENDED) {
        return;
    }
    playButtonSound();
    rr::Director::getInstance()->end();
}
