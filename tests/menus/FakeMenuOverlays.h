#pragma once

#include <vector>

namespace menus_test {

// The menus open overlays through the factory of menus/MenuOverlayFactory.h; these tests link a recording
// stand-in instead of the overlay classes, so each test sees which overlay opened with which type.
struct OpenedOverlay {
    enum class Kind { Dialog, Reward } kind;
    int type;
    bool operator==(const OpenedOverlay&) const = default;
};

std::vector<OpenedOverlay>& openedOverlays();

inline OpenedOverlay dialog(int type) {
    return {OpenedOverlay::Kind::Dialog, type};
}
inline OpenedOverlay reward(int type) {
    return {OpenedOverlay::Kind::Reward, type};
}

} // namespace menus_test
