#pragma once

#include "engine/scene/Node.h"

#include <string>

namespace rr::ui {

// Builds a node tree from a layout file ("res/*.csb", JSON text; the format is in docs/layout-format.md).
// The file's sprite sheets are loaded into the sprite-frame cache first (a missing sheet is logged and
// the tree still loads), then the tree is built and its relative placement applied once.
class LayoutReader {
public:
    // Null, with one log line naming the file and the offending field, when the file is missing or is
    // not valid JSON, or has an unknown widget type, an unknown field or a field of the wrong type.
    static RefPtr<Node> createNode(const std::string& path);
    // The same from text already read (path is only used in messages).
    static RefPtr<Node> createNodeFromString(const std::string& json, const std::string& path);

    // The font sizes of the trees built from now on (texts and button titles) below `ceiling` grow by
    // `scale`, rounded, to `ceiling` at most: a player's larger text enlarges the small reading text and
    // leaves what is already large (titles, the HUD's figures, glyph buttons) as it is. Scale 1 by default.
    static void setTextScale(float scale, int ceiling);
    static float textScale();
    // A font size as the trees are built now.
    static int scaledFontSize(int size);
};

} // namespace rr::ui
