#include "game/OverlayFactory.h"

#include "overlays/OverScene.h"
#include "overlays/PauseScene.h"

// The driving scene does not look at the overlays' init results: a layer that failed to set up is
// still added, as an empty screen.
rr::RefPtr<rr::Node> createPauseOverlay() {
    rr::RefPtr<PauseScene> pause(new PauseScene);
    pause->init();
    return pause;
}

rr::RefPtr<rr::Node> createOverOverlay(int code) {
    rr::RefPtr<OverScene> over(new OverScene);
    over->init(code);
    return over;
}
