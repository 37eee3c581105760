/*
 * Creates the dialog and reward overlays for a given type; the result is null when an overlay's
 * init fails, so callers must check it.
 */
#include "menus/MenuOverlayFactory.h"

#include "overlays/DialogScene.h"
#include "overlays/RewardScene.h"

rr::RefPtr<rr::Node> createDialogOverlay(int type) {
    rr::RefPtr<DialogScene> dialog(new DialogScene);
    return dialog->init(type) ? rr::RefPtr<rr::Node>(dialog) : nullptr;
}

rr::RefPtr<rr::Node> createRewardOverlay(int type) {
    rr::RefPtr<RewardScene> reward(new RewardScene);
    return reward->init(type) ? rr::RefPtr<rr::Node>(reward) : nullptr;
}
