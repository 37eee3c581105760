/*
 * Pages a scroll view by moving its inner container, with its own touch listener in place of the
 * base class's scrolling. A touch stores the starting offset, moves shift the container from
 * there, and the release passes the total shift to adjust, which picks the page and starts the
 * snap. Key focus moves use adjust too, with a made-up drag. Offsets run negative: page i is shown
 * when the container sits at minus i page lengths on the paging axis, and the helpers on that axis
 * let one code path serve both directions.
 */
#include "menus/CustomPageView.h"

#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float kSnapDuration = 0.15f;
// Releases within this many whole points of the start snap back instead of paging.
constexpr int kSnapBackLimit = 49;
// Marks the snap action so that a new snap or a new touch can stop it alone, leaving other actions
// on the container running.
constexpr int kAnimatedScrollTag = 0x5C011;
const char* const kAnimatedScrollKey = "performedAnimatedScroll";

} // namespace

CustomPageView::CustomPageView() = default;

rr::RefPtr<CustomPageView> CustomPageView::create(const rr::Size& viewSize,
                                                  CustomPageViewDelegate* delegate) {
    rr::RefPtr<CustomPageView> view(new CustomPageView());
    view->m_pageChangedCallback = nullptr;
    view->m_pageTappedCallback = nullptr;
    view->m_pageSize = rr::Size();
    if (!view->init(viewSize, delegate)) {
        return nullptr;
    }
    return view;
}

bool CustomPageView::init(const rr::Size& viewSize, CustomPageViewDelegate* delegate) {
    if (!rr::ui::ScrollView::init()) {
        return false;
    }
    setContentSize(viewSize);
    m_nPageCount = 0;
    m_nCurrentIndex = 0;
    setDelegate(delegate);
    // The page size is read once, here; a delegate set later does not change it.
    if (m_pDelegate) {
        m_pageSize = m_pDelegate->sizeForPerPage();
    }
    // The view pages by its own listener; it does not swallow, so the buttons beside the pages still
    // hear the touches that start over the row of pages.
    setTouchEnabled(false);
    rr::RefPtr<rr::EventListenerTouchOneByOne> listener = rr::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](rr::Touch* touch, rr::Event* event) {
        return onTouchBegan(touch, event);
    };
    listener->onTouchMoved = [this](rr::Touch* touch, rr::Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](rr::Touch* touch, rr::Event* event) { onTouchEnded(touch, event); };
    rr::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

bool CustomPageView::isHorizontal() const {
    return getDirection() == Direction::HORIZONTAL;
}

float CustomPageView::alongAxis(const rr::Vec2& point) const {
    return isHorizontal() ? point.x : point.y;
}

float CustomPageView::pageLength() const {
    return isHorizontal() ? m_pageSize.width : m_pageSize.height;
}

rr::Vec2 CustomPageView::offsetOnAxis(float along) const {
    return isHorizontal() ? rr::Vec2(along, 0) : rr::Vec2(0, along);
}

rr::Vec2 CustomPageView::getContentOffset() const {
    return getInnerContainer()->getPosition();
}

void CustomPageView::setContentOffset(const rr::Vec2& offset) {
    getInnerContainer()->setPosition(offset);
    if (m_pDelegate) {
        m_pDelegate->pageViewDidScroll(this);
    }
}

void CustomPageView::setContentOffsetInDuration(const rr::Vec2& offset, float duration) {
    rr::Node* container = getInnerContainer();
    container->stopActionByTag(kAnimatedScrollTag);
    rr::RefPtr<rr::MoveTo> move = rr::MoveTo::create(duration, offset);
    move->setTag(kAnimatedScrollTag);
    container->runAction(move);
    schedule([this](float dt) { performedAnimatedScroll(dt); }, 0, kAnimatedScrollKey);
}

// Reports the moving offset to the delegate during an animated move. Once a release has set
// m_bTouchEnded, the next call removes the schedule and reports nothing.
void CustomPageView::performedAnimatedScroll(float dt) {
    (void)dt;
    if (m_bTouchEnded) {
        unschedule(kAnimatedScrollKey);
        return;
    }
    if (m_pDelegate) {
        m_pDelegate->pageViewDidScroll(this);
    }
}

// Position, container size and tag all use the count before it is raised. With two pages of width
// 300 present, the third moves right by 600, the container becomes 900 wide and the tag is
// kPageTagBase + 2.
void CustomPageView::addPage(rr::Node* node) {
    if (!node) {
        rr::Log::warning("menus", "page view: no page to add");
        return;
    }
    rr::Vec2 position = node->getPosition();
    if (isHorizontal()) {
        position.x += m_nPageCount * m_pageSize.width;
        setInnerContainerSize(rr::Size((m_nPageCount + 1) * m_pageSize.width, m_pageSize.height));
    } else {
        position.y += m_nPageCount * m_pageSize.height;
        setInnerContainerSize(rr::Size(m_pageSize.width, (m_nPageCount + 1) * m_pageSize.height));
    }
    node->setPosition(position);
    node->setTag(kPageTagBase + m_nPageCount);
    getInnerContainer()->addChild(node);
    ++m_nPageCount;
}

rr::Node* CustomPageView::getPageAtIndex(int index) const {
    if (index < 0 || index >= m_nPageCount) {
        return nullptr;
    }
    return getInnerContainer()->getChildByTag(kPageTagBase + index);
}

bool CustomPageView::onTouchBegan(rr::Touch* touch, rr::Event* event) {
    (void)event;
    m_bTouchEnded = false;
    m_fTouchStartOffset = alongAxis(getContentOffset());
    rr::Vec2 local = convertToNodeSpace(touch->getLocation());
    rr::Size extent = getInnerContainerSize();
    bool claimed = rr::Rect(0, 0, extent.width, extent.height).containsPoint(local);
    if (claimed) {
        // A snap still running would fight the finger for the content.
        getInnerContainer()->stopActionByTag(kAnimatedScrollTag);
    }
    return claimed;
}

void CustomPageView::onTouchMoved(rr::Touch* touch, rr::Event* event) {
    (void)event;
    // Measured from where the touch began, not from the last move, so rounding does not add up. A
    // start offset of -300 and a finger 40 points to the left give -340.
    float delta = alongAxis(touch->getLocation()) - alongAxis(touch->getStartLocation());
    setContentOffset(offsetOnAxis(m_fTouchStartOffset + delta));
}

void CustomPageView::onTouchEnded(rr::Touch* touch, rr::Event* event) {
    (void)touch;
    (void)event;
    adjust(alongAxis(getContentOffset()) - m_fTouchStartOffset);
    m_bTouchEnded = true;
}

bool CustomPageView::takesFocusMove(rr::ui::FocusMove way) {
    using rr::ui::FocusMove;
    const bool forward = way == (isHorizontal() ? FocusMove::Right : FocusMove::Down);
    const bool backward = way == (isHorizontal() ? FocusMove::Left : FocusMove::Up);
    const int index = m_nCurrentIndex + (forward ? 1 : backward ? -1 : 0);
    // Refusing a move across the axis or past either end lets the caller use it otherwise; on page
    // 0 a backward move gives index -1 and is not taken.
    if (index == m_nCurrentIndex || index < 0 || index >= m_nPageCount) {
        return false;
    }
    // As a drag of one page's worth past the snap-back limit would.
    adjust(forward ? -float(kSnapBackLimit + 1) : float(kSnapBackLimit + 1));
    return true;
}

rr::Rect CustomPageView::keyFocusRect() const {
    const rr::Node* page = getPageAtIndex(m_nCurrentIndex);
    if (!page) {
        return ScrollView::keyFocusRect();
    }
    const rr::Size& size = page->getContentSize();
    return page->getNodeToWorldTransform().applyToRect(rr::Rect(0, 0, size.width, size.height));
}

void CustomPageView::snapToCurrentPage() {
    // Page 2 with a length of 300 snaps to -600.
    setContentOffsetInDuration(offsetOnAxis(-(m_nCurrentIndex * pageLength())), kSnapDuration);
}

void CustomPageView::adjust(float delta) {
    // The cast drops the fraction, so a shift of 0.9 counts as a tap and one of 49.9 still snaps
    // back. Without a tap callback, a zero shift goes on to the snap below.
    int whole = static_cast<int>(delta);
    if (whole == 0 && m_pageTappedCallback) {
        m_pageTappedCallback(this);
        return;
    }
    float length = pageLength();
    // Without a page size (no delegate) no page change can be computed.
    if (std::abs(whole) <= kSnapBackLimit || length <= 0) {
        snapToCurrentPage();
        return;
    }
    // Bounded before the conversion: any drag past the last page lands on it anyway.
    int pages = static_cast<int>(std::min(std::fabs(delta / length), 1.0e6f)) + 1;
    int index = delta < 0 ? m_nCurrentIndex + pages : m_nCurrentIndex - pages;
    if (index < 0) {
        index = 0;
    }
    if (index >= m_nPageCount) {
        index = m_nPageCount - 1;
    }
    m_nCurrentIndex = index < 0 ? 0 : index; // no pages at all
    // The callback already sees the new index, but the container has not moved yet: the snap
    // starts after it returns.
    if (m_pageChangedCallback) {
        m_pageChangedCallback(this);
    }
    snapToCurrentPage();
}
