#pragma once

#include "engine/scene/Node.h"

#include <string>

namespace rr::ui {

class Helper {
public:
    // The layout pass: re-applies the relative placement (RelativePlacement) of every direct child of
    // node against node's content size, then lays out node's linear panels and descends into every
    // child. Run it after changing a panel's content size (a menu panel fitted to the visible area).
    static void doLayout(Node* node);

    // The first child of root with the name, searching the whole tree depth first; null when none.
    static Node* seekNodeByName(Node* root, const std::string& name);
};

} // namespace rr::ui
