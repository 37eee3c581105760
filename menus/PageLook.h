#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"

class CustomPageView;
class CustomPageViewDelegate;
class PageIndicatorLayout;
namespace rr {
class Node;
}

// The look shared by the map and car selectors: pages of 460 x 300 in a view as wide as the screen,
// the centred page at full size and brightness, falling off to 0.6 and 76 at the screen edges.

constexpr float kSelectorPageWidth = 460;
constexpr float kSelectorPageHeight = 300;
// Where a page's centre sits inside its slot; the selectors place every page there before adding it.
const rr::Vec2 kSelectorPageCentre(225, 150);

// Scale and opacity of a page whose centre is at x = centre on a screen visibleWidth wide.
struct PageLook {
    float scale;
    int opacity;
};
PageLook pageLookAt(float centre, float visibleWidth);

// The page view of a selector: horizontal, centred, not clipping (the neighbours show beside the
// current page), added to panel. Null when the view cannot be made or there is no panel.
CustomPageView* addSelectorPageView(rr::Node* panel, CustomPageViewDelegate* delegate,
                                    const rr::Size& visibleSize);

// Gives every page the look of its position on screen.
void applyPageLook(CustomPageView* view, float visibleWidth);
// Animates the current page to the full look and its neighbours to the faded one, and highlights the
// current page's dot.
void animatePageChange(CustomPageView* view, PageIndicatorLayout* indicator);
// A dot row for count pages, centred 100 points above the bottom of panel; null without a panel.
PageIndicatorLayout* addSelectorIndicator(rr::Node* panel, int count, const rr::Size& visibleSize);
// Sizes and places the view and the dot row (either may be null) for the visible area, as the two
// functions above do; the current page stays. The page's card sits in the middle of the room between
// the title ribbon and the dots, keeping 8 units from each: on a screen too short for that (a 20:9
// phone) the pages are drawn smaller, by the same factor in every look.
void placeSelector(CustomPageView* view, PageIndicatorLayout* indicator, const rr::Size& visibleSize);
