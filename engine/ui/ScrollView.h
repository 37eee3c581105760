#pragma once

#include "engine/ui/Layout.h"

namespace rr::ui {

// A clipping view of a fixed size (its content size) over one inner container that holds the content;
// the content offset is the container's position in the view. Its own dragging (on by default) moves
// the container with the finger along the scroll direction, kept within the content's bounds; owners
// that scroll it themselves switch it off with setTouchEnabled(false). Add content to
// getInnerContainer(), not to the view.
class ScrollView : public Layout {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };

    static RefPtr<ScrollView> create();

    void setDirection(Direction direction) { m_direction = direction; }
    Direction getDirection() const { return m_direction; }
    // The container's size; never smaller than the view.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    Layout* getInnerContainer() const { return m_innerContainer; }
    void setInnerContainerPosition(const Vec2& position);
    Vec2 getInnerContainerPosition() const;

    void setContentSize(const Size& size) override;

protected:
    ScrollView();
    bool init() override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;

private:
    Vec2 clampedOffset(const Vec2& offset) const;

    Direction m_direction = Direction::VERTICAL;
    Layout* m_innerContainer = nullptr; // child
};

} // namespace rr::ui
