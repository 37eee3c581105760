#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "screens/RunOutcome.h"
#include "screens/WorldBoardView.h"

#include <functional>

// The screens and overlays the game opens. A screen opens another only by naming it here, so no screen
// includes another: app/Screens.cpp fills the table at launch (it is the one place that says which class
// makes which screen), and a test fills it with what it needs.
enum class ScreenId { SelectMap, SelectCar, UpgradeCar, Driving };
enum class OverlayId { Pause, Dialog, Reward, Settings, Name };

namespace ScreenTable {

using SceneMaker = std::function<rr::RefPtr<rr::Scene>()>;
// `type`: the dialog or reward type; Pause and Settings ignore it. The overlay is added as a child with
// z-order 1 of the layer that opens it.
using OverlayMaker = std::function<rr::RefPtr<rr::Node>(int type)>;
// The result overlay, made from the run's outcome and added as the other overlays are.
using ResultMaker = std::function<rr::RefPtr<rr::Node>(const RunOutcome& outcome)>;

void set(ScreenId screen, SceneMaker maker);
void set(OverlayId overlay, OverlayMaker maker);
void setResult(ResultMaker maker);
// What the screens see of the world board (not owned; null: the base view, which knows no board).
void setWorldBoard(WorldBoardView* view);
WorldBoardView& worldBoard();
// Forgets every maker and the board.
void clear();

// A new scene of the screen, or a new overlay; null (with a log line for a missing maker) when the table
// has no maker for it or the maker gives none.
rr::RefPtr<rr::Scene> make(ScreenId screen);
rr::RefPtr<rr::Node> make(OverlayId overlay, int type = 0);
rr::RefPtr<rr::Node> makeResult(const RunOutcome& outcome);

} // namespace ScreenTable
