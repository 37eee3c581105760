#pragma once

#include "engine/base/Value.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "menus/CustomPageView.h"
#include "menus/CustomPageViewDelegate.h"
#include "menus/PageIndicatorLayout.h"
#include "screenkit/BaseScene.h"

#include <string>
#include <utility>
#include <vector>

class WorldRecordLine;

// The first screen and hub of the menus: six swipeable map pages, the reward offer or the rating
// button, and the exit dialog on the back key. The first one of a process also does the start-up work
// (default records and their migration, language, animations, remote configuration).
class SelectMapScene : public BaseScene, public CustomPageViewDelegate {
public:
    // A scene holding a new map selection (an empty scene when its set-up fails).
    static rr::RefPtr<rr::Scene> createScene();

    SelectMapScene();
    ~SelectMapScene() override;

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
    void rateCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);
    // "Button_Settings": opens the player's settings over this screen.
    void settingsCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);
    // Starts today's daily challenge (SelectMapScene_daily.cpp).
    void dailyCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);
    void rewardCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type, int rewardType);
    void downTime(float dt);

    // The record migrations of the first start: each runs when its data version is not the current one,
    // keeps earned progress (unlocks, best distances, part levels above 1), takes everything else and
    // every price from the design tables, and stores the current version, all in one transaction.
    static void migrateMapRecords();
    static void migrateCarRecords();

    CustomPageView* getPageView() const { return m_pPageView; }
    PageIndicatorLayout* getIndicator() const { return m_pIndicator; }

private:
    using SettingsWrites = std::vector<std::pair<std::string, rr::Value>>;

    void runFirstStart();
    // The writes of a migration, appended to writes (none when the stored version is current).
    static void addMapRecordMigration(SettingsWrites& writes);
    static void addCarRecordMigration(SettingsWrites& writes);
    void setUpRewardOffer();
    void setUpDailyButton();
    void showRewardCountdown();
    void showRateButton();

    rr::ui::Button* m_pRateButton = nullptr;
    rr::ui::Button* m_pRewardButton = nullptr;
    rr::ui::Text* m_pRewardText = nullptr;
    float m_fRewardCountdown = 0;
    CustomPageView* m_pPageView = nullptr;
    PageIndicatorLayout* m_pIndicator = nullptr;
    WorldRecordLine* m_pWorldRecord = nullptr; // null without a board
};
