/*
 * Scrolls by moving one inner container inside a clipping layout. Resizing either the view or the
 * container goes through setInnerContainerSize, which keeps the container at least as large as the
 * view, and the drag limits depend on that.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>

namespace rr::ui {

RefPtr<ScrollView> ScrollView::create() {
    RefPtr<ScrollView> view(new ScrollView);
    return view->init() ? view : nullptr;
}

ScrollView::ScrollView() = default;

bool ScrollView::init() {
    if (!Layout::init()) {
        return false;
    }
    RefPtr<Layout> container = Layout::create();
    if (!container) {
        return false;
    }
    m_innerContainer = container.get();
    // The child list takes over ownership here; m_innerContainer is a plain pointer, and the local
    // reference ends with this function.
    addChild(m_innerContainer);
    setClippingEnabled(true);
    setTouchEnabled(true);
    return true;
}

void ScrollView::setContentSize(const Size& size) {
    Layout::setContentSize(size);
    // The container does not exist until init has made it, so a size set earlier reaches only the
    // view. Later calls can grow the container to fit but do not shrink it.
    if (m_innerContainer) {
        setInnerContainerSize(m_innerContainer->getContentSize());
    }
}

void ScrollView::setInnerContainerSize(const Size& size) {
    const Size& view = getContentSize();
    // A 300x200 view asked for 250x800 gets a container of 300x800.
    m_innerContainer->setContentSize(
        Size(std::max(size.width, view.width), std::max(size.height, view.height)));
}

const Size& ScrollView::getInnerContainerSize() const {
    return m_innerContainer->getContentSize();
}

void ScrollView::setInnerContainerPosition(const Vec2& position) {
    // No limits are applied here; only dragging goes through clampedOffset.
    m_innerContainer->setPosition(position);
}

Vec2 ScrollView::getInnerContainerPosition() const {
    return m_innerContainer->getPosition();
}

Vec2 ScrollView::clampedOffset(const Vec2& offset) const {
    const Size& view = getContentSize();
    const Size& inner = getInnerContainerSize();
    // With a view 200 high and content 800 high, y runs from -600 to 0. The lower bound must not
    // exceed 0, or std::clamp is undefined.
    return {std::clamp(offset.x, view.width - inner.width, 0.0f),
            std::clamp(offset.y, view.height - inner.height, 0.0f)};
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    if (!Layout::onTouchBegan(touch, event)) {
        return false;
    }
    // A finger takes over from any animated scroll.
    m_innerContainer->stopAllActions();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    Vec2 delta = touch->getDelta();
    bool alongX = m_direction == Direction::HORIZONTAL || m_direction == Direction::BOTH;
    bool alongY = m_direction == Direction::VERTICAL || m_direction == Direction::BOTH;
    Vec2 offset = getInnerContainerPosition() + Vec2(alongX ? delta.x : 0, alongY ? delta.y : 0);
    setInnerContainerPosition(clampedOffset(offset));
}

} // namespace rr::ui
