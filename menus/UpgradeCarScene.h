#pragma once

#include "engine/input/KeyCode.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "screenkit/BaseScene.h"

// The upgrade screen of the chosen car: the four parts with their levels, the selected part's name,
// description and next-level price, the purchase, and "Button_Go" into a run.
class UpgradeCarScene : public BaseScene {
public:
    // A scene holding a new upgrade screen (an empty scene when its set-up fails).
    static rr::RefPtr<rr::Scene> createScene();

    UpgradeCarScene();
    ~UpgradeCarScene() override;

    bool init() override;
    virtual void onKeyReleased(rr::KeyCode keyCode, rr::Event* event);

    // Redraws levels, the selected part and the upgrade button from the car record and the balance.
    void refreshUI();
    void partCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type, int part);
    void upgradeCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);
    void goCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);
    void backCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);

private:
    rr::ui::Button* m_pPartButton1 = nullptr;
    rr::ui::Button* m_pPartButton2 = nullptr;
    rr::ui::Button* m_pPartButton3 = nullptr;
    rr::ui::Button* m_pPartButton4 = nullptr;
    rr::ui::Button* m_pUpgradeButton = nullptr;
    // Shown instead of the price button when the chosen part is at its maximum.
    rr::Node* m_pMaxBadge = nullptr;
    rr::ui::Text* m_pLevelText1 = nullptr;
    rr::ui::Text* m_pLevelText2 = nullptr;
    rr::ui::Text* m_pLevelText3 = nullptr;
    rr::ui::Text* m_pLevelText4 = nullptr;
    rr::ui::Text* m_pPartText = nullptr;
    rr::ui::Text* m_pDescText = nullptr;
    rr::ui::Text* m_pCostText = nullptr;
};
