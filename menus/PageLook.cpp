#include "menus/PageLook.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "menus/CustomPageView.h"
#include "menus/PageIndicatorLayout.h"

#include <algorithm>

namespace {

constexpr float kSmallScale = 0.6f;
constexpr int kFadedOpacity = 76;
constexpr float kPageChangeDuration = 0.15f;
constexpr float kIndicatorY = 100;
constexpr float kIndicatorHeight = 25;
// A page's card (the picture a player sees) from 86 units under the page's centre to 140 above it.
constexpr float kCardBelowCentre = 86;
constexpr float kCardAboveCentre = 140;
// The card keeps 8 units from the title ribbon (its bottom 78 units under the top) and from the dots.
constexpr float kRoomUnderTop = 86;
constexpr float kRoomOverBottom = kIndicatorY + kIndicatorHeight + 8;

// How large the pages are drawn: whole where the card fits between ribbon and dots, smaller on
// screens as short as a 20:9 phone's.
float pageFit(float visibleHeight) {
    const float room = visibleHeight - kRoomUnderTop - kRoomOverBottom;
    return std::clamp(room / (kCardBelowCentre + kCardAboveCentre), 0.5f, 1.0f);
}

float currentPageFit() {
    return pageFit(rr::Director::getInstance()->getVisibleSize().height);
}

rr::RefPtr<rr::Action> lookAction(float scale, int opacity) {
    return rr::Spawn::create({rr::FadeTo::create(kPageChangeDuration, static_cast<uint8_t>(opacity)),
                              rr::ScaleTo::create(kPageChangeDuration, scale)});
}

} // namespace

// The ratio rises from 0 at either edge to 1 in the middle. On a screen 800 wide, a centre at 200
// or at 600 gives 0.5, hence scale 0.8 and opacity 165.
PageLook pageLookAt(float centre, float visibleWidth) {
    float half = visibleWidth * 0.5f;
    float ratio;
    if (centre > 0 && centre <= half) {
        ratio = centre / half;
    } else if (centre > half && centre < visibleWidth) {
        ratio = (half - (centre - half)) / half;
    } else {
        return {kSmallScale, kFadedOpacity};
    }
    return {kSmallScale + 0.4f * ratio, static_cast<int>(255 * (0.3f + 0.7f * ratio))};
}

CustomPageView* addSelectorPageView(rr::Node* panel, CustomPageViewDelegate* delegate,
                                    const rr::Size& visibleSize) {
    if (!panel) {
        return nullptr;
    }
    rr::RefPtr<CustomPageView> view =
        CustomPageView::create(rr::Size(visibleSize.width, kSelectorPageHeight), delegate);
    if (!view) {
        rr::Log::error("menus", "page view could not be created");
        return nullptr;
    }
    view->setDirection(rr::ui::ScrollView::Direction::HORIZONTAL);
    placeSelector(view.get(), nullptr, visibleSize);
    view->setClippingEnabled(false);
    panel->addChild(view, 0);
    return view;
}

void applyPageLook(CustomPageView* view, float visibleWidth) {
    float half = visibleWidth * 0.5f;
    float offset = view->getContentOffset().x;
    const float fit = currentPageFit();
    for (int i = 0; i < view->getPageCount(); ++i) {
        rr::Node* page = view->getPageAtIndex(i);
        if (!page) {
            continue;
        }
        // The view's left edge sits at half - 225 on screen.
        PageLook look = pageLookAt(offset + page->getPositionX() + half - 225, visibleWidth);
        page->setScale(look.scale * fit);
        page->setOpacity(static_cast<uint8_t>(look.opacity));
    }
}

void animatePageChange(CustomPageView* view, PageIndicatorLayout* indicator) {
    if (!view) {
        return;
    }
    int current = view->getCurrentIndex();
    const float fit = currentPageFit();
    if (rr::Node* page = view->getPageAtIndex(current)) {
        page->runAction(lookAction(fit, 255));
    }
    for (int neighbour : {current - 1, current + 1}) {
        if (rr::Node* page = view->getPageAtIndex(neighbour)) {
            page->runAction(lookAction(kSmallScale * fit, kFadedOpacity));
        }
    }
    if (indicator) {
        indicator->changeIndicator(current);
    }
}

PageIndicatorLayout* addSelectorIndicator(rr::Node* panel, int count, const rr::Size& visibleSize) {
    if (!panel) {
        return nullptr;
    }
    rr::RefPtr<PageIndicatorLayout> indicator(new PageIndicatorLayout());
    if (!indicator->init()) {
        return nullptr;
    }
    // The dots are built before the placing, which needs the width set here.
    indicator->addIndicator(count);
    placeSelector(nullptr, indicator.get(), visibleSize);
    panel->addChild(indicator, 1);
    return indicator;
}

void placeSelector(CustomPageView* view, PageIndicatorLayout* indicator, const rr::Size& visibleSize) {
    if (view) {
        view->setContentSize(rr::Size(visibleSize.width, kSelectorPageHeight));
        // The card sits in the middle of the room between the ribbon and the dots.
        const float fit = pageFit(visibleSize.height);
        const float cardMiddle = (kRoomOverBottom + visibleSize.height - kRoomUnderTop) * 0.5f;
        const float pageCentre = cardMiddle - (kCardAboveCentre - kCardBelowCentre) * 0.5f * fit;
        view->setPosition((visibleSize.width - 450) * 0.5f, pageCentre - kSelectorPageCentre.y);
    }
    if (indicator) {
        indicator->setPosition((visibleSize.width - indicator->getContentSize().width) * 0.5f, kIndicatorY);
    }
}
