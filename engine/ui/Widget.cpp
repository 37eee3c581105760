/*
 * Gives UI nodes their touch handling, enabled and highlighted states, and hit tests. Switching
 * touch on registers a listener whose four callbacks forward to the virtual onTouch methods; those
 * test the point, update the highlight and then report to the owner's handler through
 * fireTouchEvent. State changes call onLookChanged so that subclasses can switch their appearance.
 */
#include "engine/ui/Widget.h"

#include "engine/scene/Director.h"
#include "engine/ui/Layout.h"

namespace rr::ui {

RefPtr<Widget> Widget::create() {
    RefPtr<Widget> widget(new Widget);
    return widget->init() ? widget : nullptr;
}

Widget::Widget() {
    setAnchorPoint({0.5f, 0.5f});
}

Widget::~Widget() = default;

void Widget::setTouchEnabled(bool enabled) {
    // The listener's existence is the enabled state, so this check also keeps a second listener
    // from being registered.
    if (enabled == isTouchEnabled()) {
        return;
    }
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!enabled) {
        dispatcher->removeEventListener(m_touchListener.get());
        m_touchListener = nullptr;
        m_highlighted = false;
        return;
    }
    m_touchListener = EventListenerTouchOneByOne::create();
    m_touchListener->setSwallowTouches(true);
    // Each stage holds the widget, so a handler that removes it finishes on a live object.
    m_touchListener->onTouchBegan = [this](Touch* touch, Event* event) {
        RefPtr<Widget> keep(this);
        return onTouchBegan(touch, event);
    };
    m_touchListener->onTouchMoved = [this](Touch* touch, Event* event) {
        RefPtr<Widget> keep(this);
        onTouchMoved(touch, event);
    };
    m_touchListener->onTouchEnded = [this](Touch* touch, Event* event) {
        RefPtr<Widget> keep(this);
        onTouchEnded(touch, event);
    };
    m_touchListener->onTouchCancelled = [this](Touch* touch, Event* event) {
        RefPtr<Widget> keep(this);
        onTouchCancelled(touch, event);
    };
    dispatcher->addEventListenerWithSceneGraphPriority(m_touchListener, this);
}

Rect Widget::keyFocusRect() const {
    const Size& size = getContentSize();
    return getNodeToWorldTransform().applyToRect(Rect(0, 0, size.width, size.height));
}

// Calls onLookChanged even when the value stays the same, so overrides must tolerate repeated
// calls.
void Widget::setEnabled(bool enabled) {
    assignDrawn(m_enabled, enabled);
    onLookChanged();
}

void Widget::setBright(bool bright) {
    assignDrawn(m_bright, bright);
    onLookChanged();
}

// Touch moves call this continually; the check limits look updates to the moments the finger
// crosses the edge.
void Widget::setHighlighted(bool highlighted) {
    if (highlighted != m_highlighted) {
        assignDrawn(m_highlighted, highlighted);
        onLookChanged();
    }
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    m_ignoreContentAdapt = ignore;
}

// Tests in the widget's own space, so its scale and its ancestors' transforms are accounted for:
// on a 100 wide widget scaled by 2, a point 150 from the left edge converts to 75 and hits.
bool Widget::hitTest(const Vec2& worldPoint) const {
    const Size& size = getContentSize();
    return Rect(0, 0, size.width, size.height).containsPoint(convertToNodeSpace(worldPoint));
}

// The walk starts at the parent, so a panel's own clipping does not count against itself. One
// clipping ancestor that excludes the point is enough.
bool Widget::isClippedOut(const Vec2& worldPoint) const {
    for (const Node* n = getParent(); n; n = n->getParent()) {
        auto* panel = dynamic_cast<const Layout*>(n);
        if (panel && panel->isClippingEnabled() && !panel->getClippingRect().containsPoint(worldPoint)) {
            return true;
        }
    }
    return false;
}

// Starts at the widget itself; ancestors that are plain nodes have no enabled flag and are passed
// over.
bool Widget::isEnabledInTree() const {
    for (const Node* n = this; n; n = n->getParent()) {
        auto* widget = dynamic_cast<const Widget*>(n);
        if (widget && !widget->m_enabled) {
            return false;
        }
    }
    return true;
}

// The parent is asked for a new layout only if it is a Layout; otherwise, or with no parent yet,
// the parameter is just stored.
void Widget::setLayoutParameter(std::shared_ptr<LayoutParameter> parameter) {
    m_layoutParameter = std::move(parameter);
    if (auto* panel = dynamic_cast<Layout*>(getParent())) {
        panel->requestDoLayout();
    }
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    Vec2 point = touch->getLocation();
    // Returning false leaves the touch unclaimed, so this widget gets none of its later stages.
    if (!isVisibleInTree() || !isEnabledInTree() || !hitTest(point) || isClippedOut(point)) {
        return false;
    }
    setHighlighted(true);
    fireTouchEvent(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    Vec2 point = touch->getLocation();
    // Sliding out drops the highlight and sliding back in restores it, while the claim lasts
    // throughout.
    setHighlighted(hitTest(point) && !isClippedOut(point));
    fireTouchEvent(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    Vec2 point = touch->getLocation();
    // Decided before the handler runs, since that may move or remove the widget. Only the release
    // point counts, so a finger that left and came back still gives ENDED.
    bool inside = hitTest(point) && !isClippedOut(point);
    // Cleared before the event, so the handler already sees the widget unhighlighted.
    setHighlighted(false);
    fireTouchEvent(inside ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

void Widget::onTouchCancelled(Touch*, Event*) {
    setHighlighted(false);
    fireTouchEvent(TouchEventType::CANCELED);
}

void Widget::fireTouchEvent(TouchEventType type) {
    // A copy: the handler may install another handler while it runs.
    TouchCallback callback = m_touchCallback;
    if (callback) {
        callback(this, type);
    }
}

} // namespace rr::ui
