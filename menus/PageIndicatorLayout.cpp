/*
 * Shows the page position as a horizontal row of dot images. addIndicator builds the row and tags
 * each dot with its page index; changeIndicator finds the dots by that tag and swaps their
 * textures. The owner calls init, then addIndicator, before a highlight can show.
 */
#include "menus/PageIndicatorLayout.h"

#include "engine/ui/ImageView.h"

namespace {

const char* const kDotFile = "unselect_dot.png";
const char* const kSelectedDotFile = "select_dot.png";
constexpr float kDotGap = 10;

} // namespace

PageIndicatorLayout::PageIndicatorLayout() = default;

bool PageIndicatorLayout::init() {
    if (!rr::ui::Layout::init()) {
        return false;
    }
    setLayoutType(Type::HORIZONTAL);
    m_fDotSize = 25;
    return true;
}

void PageIndicatorLayout::addIndicator(int count) {
    // Six dots of 25 give a row 150 wide and 25 high. placeSelector centres the row by this width,
    // so it has to be set before the row is placed.
    setContentSize(rr::Size(m_fDotSize * count, m_fDotSize));
    for (int i = 0; i < count; ++i) {
        // Built even when the image is missing, so the row keeps one dot per page.
        rr::RefPtr<rr::ui::ImageView> dot = rr::ui::ImageView::create();
        dot->loadTexture(kDotFile);
        auto parameter = rr::ui::LinearLayoutParameter::create();
        parameter->setGravity(rr::ui::LinearLayoutParameter::LinearGravity::TOP);
        if (i > 0) {
            parameter->setMargin(rr::ui::Margin{kDotGap, 0, 0, 0});
        }
        dot->setLayoutParameter(parameter);
        addChild(dot, 0, i);
    }
    changeIndicator(0);
}

void PageIndicatorLayout::changeIndicator(int index) {
    int count = static_cast<int>(getChildrenCount());
    for (int i = 0; i < count; ++i) {
        auto* dot = dynamic_cast<rr::ui::ImageView*>(getChildByTag(i));
        if (!dot) {
            continue;
        }
        dot->loadTexture(i == index ? kSelectedDotFile : kDotFile);
    }
}
