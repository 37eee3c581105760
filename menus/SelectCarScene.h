#pragma once

#include "engine/input/KeyCode.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "menus/CustomPageView.h"
#include "menus/CustomPageViewDelegate.h"
#include "menus/PageIndicatorLayout.h"
#include "screenkit/BaseScene.h"

// The car selection: three swipeable car pages leading to the upgrade screen for an unlocked car or the
// unlock dialog for a locked one; back returns to the map selection.
class SelectCarScene : public BaseScene, public CustomPageViewDelegate {
public:
    // A scene holding a new car selection (an empty scene when its set-up fails).
    static rr::RefPtr<rr::Scene> createScene();

    SelectCarScene();
    ~SelectCarScene() override;

    bool init() override;
    void onEnter() override;
    void onVisibleAreaChanged() override;
    virtual void onKeyReleased(rr::KeyCode keyCode, rr::Event* event);

    rr::Size sizeForPerPage() override;
    void pageViewDidScroll(CustomPageView* view) override;

    void addPages();
    void adjustCallback(CustomPageView* view);
    void selectItemCallback(CustomPageView* view);
    void goCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);
    void goNextScene();
    void backCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);

    CustomPageView* getPageView() const { return m_pPageView; }
    PageIndicatorLayout* getIndicator() const { return m_pIndicator; }

private:
    CustomPageView* m_pPageView = nullptr;
    PageIndicatorLayout* m_pIndicator = nullptr;
};
