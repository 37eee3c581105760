#pragma once

#include "engine/ui/Widget.h"
#include "screenkit/BaseScene.h"

// The reward button's offer: watch a video for coins (type 1), or, while the next video cools down,
// rate the app instead (any other type).
class RewardScene : public BaseScene {
public:
    static constexpr int kCoinsPerVideo = 5000;
    static constexpr int kVideosPerDay = 10;

    RewardScene() = default;

    bool init(int type);
    void yesCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);
    void rateCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);
    void noCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);

private:
    using BaseScene::init;
};
