#pragma once

#include "engine/input/EventListener.h"
#include "engine/scene/Node.h"
#include "engine/ui/FocusMove.h"
#include "engine/ui/LayoutParameter.h"
#include "engine/ui/RelativePlacement.h"
#include "engine/ui/WidgetImage.h"

#include <functional>
#include <memory>

namespace rr::ui {

// The base of every touchable UI element. A touch-enabled widget holds a swallowing one-by-one listener
// with scene-graph priority; it claims a touch only when the point hits its world rectangle, it and all
// its ancestors are visible and enabled, and the point lies inside every clipping panel above it.
// Events: BEGAN on the claim, MOVED while the finger moves, ENDED when released inside the widget,
// CANCELED when released outside or when the touch is cancelled. Anchored at the centre.
class Widget : public Node, public Placeable {
public:
    using TextureResType = ui::TextureResType;
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    static RefPtr<Widget> create();

    // Replaces any earlier handler. The widget stays alive while its handler runs, so a handler may
    // remove the widget or replace the scene.
    void addTouchEventListener(TouchCallback callback) { m_touchCallback = std::move(callback); }

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchListener != nullptr; }
    // A disabled widget (or one under a disabled widget) takes no touches; it also shows its non-bright look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // The bright look is the normal one; not bright is the look of a disabled button. Touches unaffected.
    virtual void setBright(bool bright);
    bool isBright() const { return m_bright; }
    // True while a claimed touch is held inside the widget.
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    // Widgets that size themselves from their image (buttons, image views) keep a size set from outside
    // only when this is false.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    // Calls visit for every image the widget draws (layouts give them their cap insets).
    virtual void forEachImage(const std::function<void(WidgetImage&)>& visit) { (void)visit; }
    bool isIgnoreContentAdaptWithSize() const { return m_ignoreContentAdapt; }

    // Whether the key focus may rest on this widget though it is no button (a paged view), and whether
    // the widget takes a move of the focus resting on it itself (turning a page); at its end it does not,
    // and the focus moves on.
    virtual bool isKeyFocusable() const { return false; }
    // What the key focus rings and presses, in world coordinates: the content rectangle by default.
    virtual Rect keyFocusRect() const;
    virtual bool takesFocusMove(FocusMove way) {
        (void)way;
        return false;
    }

    // The point (world coordinates) lies inside this widget's content rectangle.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // The point lies outside a clipping panel that holds this widget.
    bool isClippedOut(const Vec2& worldPoint) const;
    // Enabled itself and every widget ancestor enabled.
    bool isEnabledInTree() const;

    // How a linear-layout parent places this widget; null for none.
    void setLayoutParameter(std::shared_ptr<LayoutParameter> parameter);
    LayoutParameter* getLayoutParameter() const { return m_layoutParameter.get(); }

    RelativePlacement& getPlacement() override { return m_placement; }

protected:
    Widget();
    ~Widget() override;

    // Touch stages; the default ones implement the event rules above and may be extended.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    void fireTouchEvent(TouchEventType type);
    // Called when enabled, bright or highlighted change, so subclasses pick their look.
    virtual void onLookChanged() {}

private:
    TouchCallback m_touchCallback;
    RefPtr<EventListenerTouchOneByOne> m_touchListener;
    std::shared_ptr<LayoutParameter> m_layoutParameter;
    RelativePlacement m_placement;
    bool m_enabled = true;
    bool m_bright = true;
    bool m_highlighted = false;
    bool m_ignoreContentAdapt = true;
};

} // namespace rr::ui
