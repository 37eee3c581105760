/*
 * Builds the full-screen notice and puts a localized title on its card; the touch block comes
 * first, so it is in place even if the layout fails to load.
 */
#include "overlays/TurnPhoneScene.h"

#include "engine/ui/Text.h"
#include "overlays/ModalTouchBlocker.h"
#include "screenkit/MenuHelpers.h"

bool TurnPhoneScene::init() {
    if (!BaseScene::init()) {
        return false;
    }
    blockTouchesBelow(this);
    initWithFile("res/TurnPhoneScene.csb");
    rr::Node* card = m_pMenuPanel ? m_pMenuPanel->getChildByName("Panel_Message") : nullptr;
    if (auto* title = card ? findWidget<rr::ui::Text>(card, "Text_Title") : nullptr) {
        title->setString(localized("turn_your_phone"));
    }
    return true;
}
