#pragma once

#include "engine/base/Geometry.h"

#include <string>

namespace rr {

class Node;
class Scene;

// Resolves a chain of widget names ("Panel_Menu/Button_Go"), one level at a time, to the front-most
// match in the scene that is visible (itself and all ancestors). The first name may be anywhere in the
// tree; each later name is a direct child of the previous one. Null when nothing matches.
Node* findWidgetByPath(Scene* scene, const std::string& path);

// The centre of a node's content in world (design) coordinates.
Vec2 worldCentreOf(const Node* node);

} // namespace rr
