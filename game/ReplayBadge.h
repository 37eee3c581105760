#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/ui/Text.h"

// What a watched replay shows over the run: a "Replay" badge at the top (with the speed or the pause
// while they are changed), and at the end the verdict, kept on screen until a tap.
class ReplayBadge : public rr::Node {
public:
    static rr::RefPtr<ReplayBadge> create();

    // The badge's line for the replay's state: paused, at double speed, or neither.
    void showState(bool paused, bool fast);
    // The verdict in the middle of the screen; from now on a tap anywhere is taken and recorded.
    void showVerdict(bool matched);
    bool isVerdictShown() const { return m_bVerdictShown; }
    bool wasTapped() const { return m_bTapped; }

protected:
    ReplayBadge() = default;
    bool initBadge();

private:
    rr::ui::Text* m_pBadgeText = nullptr;
    rr::ui::Text* m_pVerdictText = nullptr;
    rr::Node* m_pVerdictPanel = nullptr;
    bool m_bVerdictShown = false;
    bool m_bTapped = false;
};
