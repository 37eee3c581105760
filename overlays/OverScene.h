#pragma once

#include "engine/ui/Widget.h"
#include "screenkit/BaseScene.h"
#include "screens/RunOutcome.h"

namespace rr::ui {
class Button;
class Text;
} // namespace rr::ui

// The result of a run, laid over the frozen driving scene: why it ended, its distance, coins and the
// map's best; it stores the run's results, counts the game, offers the rating dialog on every fifth
// game and leads on to the upgrade screen.
class OverScene : public BaseScene {
public:
    OverScene() = default;

    // Stores the run's results as it shows them. False only when the base layer fails.
    bool init(const RunOutcome& outcome);
    void touchCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);

    // The language key of the title for a run-end code: 2 driver down, 3 map complete, else no fuel.
    static const char* titleKeyForCode(int code);

private:
    using BaseScene::init;
    // stored: false when the results are owed (the card says they are not yet saved).
    void showTexts(const RunOutcome& outcome, bool stored);
    // The new game count, or 0 when the results could not be stored.
    static int storeResults(const RunOutcome& outcome);
    void offerRating(int gameCount);
    // The world board's line (OverScene_board.cpp): the player's world rank on this map with this car once
    // the board knows it, the button that renames the player, and the name dialog after a first upload.
    void showWorldStanding(const RunOutcome& outcome);
    void refreshWorldStanding();
    void nameCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);

    int m_iMapId = 0;
    int m_iCarId = 0;
    int m_iShownRank = 0;
    rr::ui::Text* m_pRankText = nullptr;     // owned by the card
    rr::ui::Button* m_pNameButton = nullptr; // owned by the card
};
