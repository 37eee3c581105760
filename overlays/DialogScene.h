#pragma once

#include "engine/ui/Widget.h"
#include "screenkit/BaseScene.h"

namespace rr::ui {
class Button;
}

// The two-button dialog: not enough coins, unlock the current map or car, rate the app, or quit.
class DialogScene : public BaseScene {
public:
    enum : int {
        kTypeNotEnoughCoins = 1,
        kTypeUnlockMap = 2,
        kTypeUnlockCar = 3,
        kTypeRate = 4,
        kTypeExit = 5
    };

    DialogScene() = default;

    bool init(int type);
    void yesCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);
    void noCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);
    void rateCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);
    void exitCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);

    int getType() const { return m_iType; }

private:
    using BaseScene::init;
    void unlock(const char* keyFormat, int id, size_t priceIndex);

    int32_t m_iType = 0;
};
