/*
 * Swaps in the colour-safe fuel pictures when that setting is on; a child that is missing or of
 * another type is skipped, and with the setting off nothing is touched.
 */
#include "game/FuelGaugeLook.h"

#include "engine/scene/Sprite.h"
#include "engine/ui/LoadingBar.h"
#include "state/PlayerSettings.h"

void FuelGaugeLook::apply(rr::Node* menuPanel) {
    if (!menuPanel || !PlayerSettings::colourSafeFuel()) {
        return; // the layout's own pictures
    }
    if (auto* bar = dynamic_cast<rr::ui::LoadingBar*>(menuPanel->getChildByName("LoadingBar_Fuel"))) {
        bar->loadTexture("fuel_bar_safe.png", rr::ui::TextureResType::PLIST);
    }
    if (auto* warning = dynamic_cast<rr::Sprite*>(menuPanel->getChildByName("Sprite_FuelWarning"))) {
        warning->setSpriteFrame("fuel_warning_safe.png");
    }
}
