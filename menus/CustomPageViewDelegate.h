#pragma once

#include "engine/base/Geometry.h"

class CustomPageView;

// What a paged view asks of its owner: the size of one page, and a word after every finger-driven move
// of the content (the selectors scale and fade their pages by position there).
class CustomPageViewDelegate {
public:
    virtual ~CustomPageViewDelegate() = default;
    virtual rr::Size sizeForPerPage() = 0;
    virtual void pageViewDidScroll(CustomPageView* view) { (void)view; }
};
