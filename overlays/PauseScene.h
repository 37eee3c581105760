#pragma once

#include "engine/ui/Widget.h"
#include "screenkit/BaseScene.h"

// The pause menu over a run, showing the distance and coins so far: resume it, restart it, or leave for
// the upgrade screen.
class PauseScene : public BaseScene {
public:
    PauseScene() = default;

    bool init() override;
    void resumeCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);
    void restartCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);
    void menuCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);

private:
    void showRunSoFar();
};
