#pragma once

#include "engine/base/Geometry.h"

#include <optional>

namespace rr::ui {

// A node's position and size relative to its parent, re-applied by the layout pass (Helper::doLayout)
// whenever the parent's content size changes. Edge pins measure from the parent's edges to the node's
// edges (its scaled content rectangle, wherever its anchor point is); a text's pins measure to its
// anchor point, as its size follows its string. A pin overrides the percentage
// position on its axis; with both pins of an axis and stretch on, the node takes the room between them,
// without stretch the left (bottom) pin wins.
struct RelativePlacement {
    std::optional<Vec2> percentPosition; // position = fraction of the parent's size
    std::optional<Vec2> percentSize;     // content size = fraction of the parent's size
    std::optional<float> left, right, top, bottom;
    bool stretchWidth = false;
    bool stretchHeight = false;

    bool isEmpty() const { return !percentPosition && !percentSize && !left && !right && !top && !bottom; }
};

// A node that carries a relative placement (widgets, and the plain nodes and sprites of layout files).
class Placeable {
public:
    virtual RelativePlacement& getPlacement() = 0;

protected:
    ~Placeable() = default;
};

} // namespace rr::ui
