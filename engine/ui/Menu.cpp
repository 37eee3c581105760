/*
 * Arranges child items around the node's origin and turns one touch at a time into a tap on one of
 * them. A touch passes through began, moved and ended or cancelled, and m_selectedItem carries the
 * pressed item from one stage to the next. Hit testing walks the current children afresh at each
 * stage that needs it, so an item hidden, disabled or removed during a touch no longer counts as
 * hit.
 */
#include "engine/ui/Menu.h"

#include "engine/scene/Director.h"

#include <cmath>

namespace rr::ui {

RefPtr<Menu> Menu::create() {
    RefPtr<Menu> menu(new Menu);
    return menu->init() ? menu : nullptr;
}

RefPtr<Menu> Menu::createWithArray(const std::vector<RefPtr<MenuItemImage>>& items) {
    RefPtr<Menu> menu = create();
    if (menu) {
        for (const RefPtr<MenuItemImage>& item : items) {
            menu->addItem(item.get());
        }
    }
    return menu;
}

bool Menu::init() {
    // The menu owns the listener, so the callbacks capture a bare this; a counted pointer stored
    // in them would form a cycle and keep both alive.
    m_listener = EventListenerTouchOneByOne::create();
    m_listener->setSwallowTouches(true);
    // Each stage holds the menu: an item's callback may remove it or replace the scene.
    m_listener->onTouchBegan = [this](Touch* touch, Event*) {
        RefPtr<Menu> keep(this);
        return onTouchBegan(touch);
    };
    m_listener->onTouchMoved = [this](Touch* touch, Event*) {
        RefPtr<Menu> keep(this);
        onTouchMoved(touch);
    };
    m_listener->onTouchEnded = [this](Touch* touch, Event*) {
        RefPtr<Menu> keep(this);
        onTouchEnded(touch);
    };
    m_listener->onTouchCancelled = [this](Touch*, Event*) {
        RefPtr<Menu> keep(this);
        onTouchCancelled();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_listener, this);
    return true;
}

void Menu::addItem(MenuItemImage* item) {
    addChild(item);
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    // Starting at minus one padding cancels the extra one added after the last child. Three
    // children 100 wide with padding 10 give 320, so the row starts at x = -160. Hidden children
    // take up room too.
    float width = -padding;
    for (const RefPtr<Node>& child : getChildren()) {
        width += child->getContentSize().width * std::fabs(child->getScaleX()) + padding;
    }
    float x = -width * 0.5f;
    for (const RefPtr<Node>& child : getChildren()) {
        Size size = child->getContentSize();
        float w = size.width * std::fabs(child->getScaleX()), h = size.height * std::fabs(child->getScaleY());
        const Vec2& anchor = child->getAnchorPoint();
        // x is the child's left edge, while a position places its anchor point, hence the shift by
        // anchor.x * w. The y term centres the child on the axis whatever its anchor is.
        child->setPosition(x + anchor.x * w, (anchor.y - 0.5f) * h);
        x += w + padding;
    }
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    float height = -padding;
    for (const RefPtr<Node>& child : getChildren()) {
        height += child->getContentSize().height * std::fabs(child->getScaleY()) + padding;
    }
    // The column is filled from the top down: y is the upper edge of the next child and falls by
    // its height plus the padding.
    float y = height * 0.5f;
    for (const RefPtr<Node>& child : getChildren()) {
        Size size = child->getContentSize();
        float w = size.width * std::fabs(child->getScaleX()), h = size.height * std::fabs(child->getScaleY());
        const Vec2& anchor = child->getAnchorPoint();
        child->setPosition((anchor.x - 0.5f) * w, y - (1 - anchor.y) * h);
        y -= h + padding;
    }
}

MenuItemImage* Menu::itemForTouch(const Vec2& worldPoint) const {
    const auto& children = getChildren();
    // Later children are tested first, so where items overlap the last one added wins.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItemImage*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) {
            continue;
        }
        const Size& size = item->getContentSize();
        // The point is converted into the item's own space, so its scale and position need no
        // handling here.
        if (Rect(0, 0, size.width, size.height).containsPoint(item->convertToNodeSpace(worldPoint))) {
            return item;
        }
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // A pressed item means a touch is already being followed, so a second finger is refused until
    // that one ends or is cancelled.
    if (!m_enabled || !isVisibleInTree() || m_selectedItem) {
        return false;
    }
    m_selectedItem = itemForTouch(touch->getLocation());
    if (!m_selectedItem) {
        return false;
    }
    m_selectedItem->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!m_selectedItem) {
        return;
    }
    // Sliding off only removes the highlight; the item stays remembered, so sliding back on lights
    // it again.
    if (itemForTouch(touch->getLocation()) == m_selectedItem.get()) {
        m_selectedItem->selected();
    } else {
        m_selectedItem->unselected();
    }
}

void Menu::onTouchEnded(Touch* touch) {
    // The selection is cleared before the callback runs, so the menu is ready for a new touch by
    // then, and the local pointer keeps the item alive if the callback removes it.
    RefPtr<MenuItemImage> item = std::move(m_selectedItem);
    m_selectedItem = nullptr;
    if (!item) {
        return;
    }
    item->unselected();
    if (itemForTouch(touch->getLocation()) == item.get()) {
        item->activate();
    }
}

void Menu::onTouchCancelled() {
    RefPtr<MenuItemImage> item = std::move(m_selectedItem);
    m_selectedItem = nullptr;
    if (item) {
        item->unselected();
    }
}

} // namespace rr::ui
