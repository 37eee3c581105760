#pragma once

#include "engine/scene/Scene.h"
#include "screens/ScreenTable.h"

#include <vector>

namespace menus_test {

// The menus open overlays through the screen table; these tests put a recording stand-in there in place
// of the overlay classes, so each test sees which overlay opened with which type.
struct OpenedOverlay {
    enum class Kind { Dialog, Reward } kind;
    int type;
    bool operator==(const OpenedOverlay&) const = default;
};

inline std::vector<OpenedOverlay>& openedOverlays() {
    static std::vector<OpenedOverlay> opened;
    return opened;
}

inline OpenedOverlay dialog(int type) {
    return {OpenedOverlay::Kind::Dialog, type};
}
inline OpenedOverlay reward(int type) {
    return {OpenedOverlay::Kind::Reward, type};
}

// Dialog and reward overlays become empty layers named "DialogOverlay" and "RewardOverlay", tagged with
// their type, and are recorded in openedOverlays().
inline void useRecordingOverlays() {
    openedOverlays().clear();
    auto recorder = [](OpenedOverlay::Kind kind, const char* name) {
        return [kind, name](int type) -> rr::RefPtr<rr::Node> {
            openedOverlays().push_back({kind, type});
            rr::RefPtr<rr::Layer> layer = rr::Layer::create();
            layer->setName(name);
            layer->setTag(type);
            return layer;
        };
    };
    ScreenTable::set(OverlayId::Dialog, recorder(OpenedOverlay::Kind::Dialog, "DialogOverlay"));
    ScreenTable::set(OverlayId::Reward, recorder(OpenedOverlay::Kind::Reward, "RewardOverlay"));
}

} // namespace menus_test
