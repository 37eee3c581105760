#pragma once

#include "engine/ui/Layout.h"

// A row of dots, one per page, the current page's dot highlighted. No factory: the owner allocates it,
// calls init and adds it to its tree.
class PageIndicatorLayout : public rr::ui::Layout {
public:
    PageIndicatorLayout();

    bool init() override;
    // Builds count dots, 10 points apart, and highlights the first.
    void addIndicator(int count);
    // Highlights dot index; an index outside the row leaves every dot plain.
    void changeIndicator(int index);

private:
    float m_fDotSize = 25;
};
