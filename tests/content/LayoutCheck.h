#pragma once

// Geometry checks of a running scene after its layout pass, in design units. The scene graph is walked
// in drawing order; what is looked at:
// - touchables: touch-enabled, enabled widgets and the items of a promotion row;
// - texts: labels and button titles with something to show;
// - boxes: what draws a rectangle a text can sit on (images, buttons, bars, panels with a background).
// The contents of a paged view count only on its current page (the neighbours peek in from the edges).
#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

#include <string>
#include <vector>

namespace layout_check {

// Every rule broken, one line each naming the widgets involved.
std::vector<std::string> checkScene(rr::Node* scene, const rr::Rect& visibleArea);

// The rules, one by one (checkScene runs them all):
// 1. every touchable and every text lies wholly inside the visible area;
// 2. no two touchables of the front-most layer overlap;
// 3. a text lies wholly inside or wholly outside every box of its layer (a box under it holds it with
//    a small margin, so a text never sits on a rim or runs across an edge), and a box of an overlay laid
//    over the driving HUD covers a HUD text wholly or not at all, unless the box spans the whole
//    visible area (a backdrop): the HUD stays readable around a pause or result card;
// 4. a touchable of the front-most layer lies wholly inside or wholly outside every box of its layer;
// 5. no element of the driving HUD covers another (a text or icon on its own panel is held, not covered).

// How far inside the box under it a text must stay, in design units.
constexpr float kTextMargin = 3.0f;

} // namespace layout_check
