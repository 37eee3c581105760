/*
 * Keeps one process-wide slot for each screen's and overlay's factory, one for the result overlay
 * and one for the board pointer. The set functions fill the slots, a later call replacing the
 * earlier entry, and the make functions run the matching factory, so registration has to come
 * before the first make. Nothing here is locked.
 */
#include "screens/ScreenTable.h"

#include "engine/base/Log.h"

#include <map>

namespace ScreenTable {
namespace {

constexpr const char* kTag = "screens";

// A function-local static is built on its first use, so makers can be registered even from another
// file's static initialiser.
std::map<ScreenId, SceneMaker>& sceneMakers() {
    static std::map<ScreenId, SceneMaker> makers;
    return makers;
}

std::map<OverlayId, OverlayMaker>& overlayMakers() {
    static std::map<OverlayId, OverlayMaker> makers;
    return makers;
}

ResultMaker& resultMaker() {
    static ResultMaker maker;
    return maker;
}

// Gives a reference to the pointer itself, so that setWorldBoard and clear can assign through it.
WorldBoardView*& boardView() {
    static WorldBoardView* view = nullptr;
    return view;
}

} // namespace

void setWorldBoard(WorldBoardView* view) {
    boardView() = view;
}

// The shared base object stands in while no board is set, so callers need no null check. A
// reference taken earlier does not follow a later setWorldBoard.
WorldBoardView& worldBoard() {
    static WorldBoardView none;
    return boardView() ? *boardView() : none;
}

void set(ScreenId screen, SceneMaker maker) {
    sceneMakers()[screen] = std::move(maker);
}

void set(OverlayId overlay, OverlayMaker maker) {
    overlayMakers()[overlay] = std::move(maker);
}

void setResult(ResultMaker maker) {
    resultMaker() = std::move(maker);
}

void clear() {
    sceneMakers().clear();
    overlayMakers().clear();
    resultMaker() = nullptr;
    boardView() = nullptr;
}

rr::RefPtr<rr::Scene> make(ScreenId screen) {
    auto found = sceneMakers().find(screen);
    // An entry may exist and still hold an empty function; calling that would throw
    // std::bad_function_call, so both cases are tested.
    if (found == sceneMakers().end() || !found->second) {
        rr::Log::error(kTag, "no maker for screen %d", static_cast<int>(screen));
        return nullptr;
    }
    return found->second();
}

rr::RefPtr<rr::Node> make(OverlayId overlay, int type) {
    auto found = overlayMakers().find(overlay);
    if (found == overlayMakers().end() || !found->second) {
        rr::Log::error(kTag, "no maker for overlay %d", static_cast<int>(overlay));
        return nullptr;
    }
    return found->second(type);
}

rr::RefPtr<rr::Node> makeResult(const RunOutcome& outcome) {
    if (!resultMaker()) {
        rr::Log::error(kTag, "no maker for the result overlay");
        return nullptr;
    }
    return resultMaker()(outcome);
}

} // namespace ScreenTable
