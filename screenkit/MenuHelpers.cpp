/*
 * Helpers the menus share for texts, the back key and the click sound, and for the step from a
 * selector to the next screen or to a dialog.
 */
#include "screenkit/MenuHelpers.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "screens/ScreenTable.h"
#include "state/AudioUtil.h"
#include "state/DataUtil.h"
#include "state/Progress.h"
#include "state/ReadFileUtil.h"
#include "state/TextFormat.h"

#include <cstdio>

std::string keyWithNumber(const char* format, int number) {
    return textWithNumber(format, number);
}

std::string localized(const std::string& key) {
    return DataUtil::getInstance()->getStringByKey(key);
}

bool isMenuBackKey(rr::KeyCode code) {
    return code == rr::KeyCode::Back || code == rr::KeyCode::Backspace || code == rr::KeyCode::Return;
}

void playButtonSound() {
    AudioUtil::playSound("sound/button.mp3", false);
}

void goOnOrOfferUnlock(rr::Node* layer, const std::string& recordKey, size_t priceIndex, int unlockDialogType,
                       const std::function<rr::RefPtr<rr::Scene>()>& nextScene) {
    rr::ValueVector record = ReadFileUtil::getValueVectorByKey(recordKey);
    // nextScene runs only on this path, so a locked item does not build the next scene.
    if (ReadFileUtil::intAt(record, 0) == 1) {
        rr::Director::getInstance()->replaceScene(nextScene());
        return;
    }
    int price = Progress::clampCoins(ReadFileUtil::intAt(record, priceIndex));
    // A price equal to the balance is affordable: with 5000 coins held, 5000 offers the unlock and
    // 5001 opens the not-enough-coins dialog.
    int type = price > DataUtil::iTotalCoins ? kNotEnoughCoinsDialog : unlockDialogType;
    if (rr::RefPtr<rr::Node> dialog = ScreenTable::make(OverlayId::Dialog, type)) {
        layer->addChild(dialog, 1);
    }
}
