#pragma once

#include "engine/input/EventListener.h"
#include "engine/ui/MenuItemImage.h"

#include <vector>

namespace rr::ui {

// A node holding menu items, placed around its own position (its anchor point is its origin, its
// content size empty). It takes taps with a swallowing listener: a touch that begins on a visible,
// enabled item is claimed, the item shows its selected image while the finger stays on it, and the item
// fires when the touch ends on the item it began on.
class Menu : public Node {
public:
    static RefPtr<Menu> create();
    static RefPtr<Menu> createWithArray(const std::vector<RefPtr<MenuItemImage>>& items);

    void addItem(MenuItemImage* item);
    // Lays the items in one row, padding apart, centred on the menu's origin (x and y).
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVerticallyWithPadding(float padding);
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

protected:
    Menu() = default;
    bool init() override;

private:
    MenuItemImage* itemForTouch(const Vec2& worldPoint) const;
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled();

    RefPtr<EventListenerTouchOneByOne> m_listener;
    RefPtr<MenuItemImage> m_selectedItem;
    bool m_enabled = true;
};

} // namespace rr::ui
