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
// 5. no element of the driving HUD covers another (a text or icon on its own panel is held, not covered);
// 6. a text keeps kRoom from every edge of its backdrop: the nearest ancestor that draws a box or is a
//    band, else the front-most box of its layer drawn under its centre (not one that spans the whole
//    visible area: a screen's background is no backdrop). A band is a panel without a background of
//    its own whose parent draws a box: a part of the parent's picture, such as a card's title band;
// 7. items stacked on one backdrop, one above the other (sharing more width than height), keep kRoom
//    between them: texts, touchables,
//    boxes and bands (the backdrop of an item that is no text is found the same way);
// 8. every button, shown enabled or not, and a pulsing promotion icon at its largest scale lie wholly
//    inside the visible area.

// How far inside the box under it a text must stay, in design units.
constexpr float kTextMargin = 3.0f;
// The room kept between a text and the edges of its backdrop, and between stacked items.
constexpr float kRoom = 8.0f;
// How large the pulsing promotion icon grows (menus/BaseScene_ads.cpp).
constexpr float kLargestPulse = 1.2f;

// A text and the backdrop it sits on.
struct Backdrop {
    rr::RefPtr<rr::Node> text;
    rr::RefPtr<rr::Node> box;
};

// The backdrop of every text that has one, as the screen is laid out now.
std::vector<Backdrop> findBackdrops(rr::Node* scene, const rr::Rect& visibleArea);

// A text that no longer lies inside the backdrop it had (found by findBackdrops on the screen's
// first layout), one line each: a resize or a new text must not move a label off its pill.
std::vector<std::string> checkBackdrops(rr::Node* scene, const std::vector<Backdrop>& backdrops);

} // namespace layout_check
