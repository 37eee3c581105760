/*
 * Checks the on-screen layout of a scene tree and returns each problem as a line of text, so an
 * empty list means nothing was found. A Walker flattens the visible nodes into items numbered in
 * drawing order. BackdropFinder then links items to the box or band they sit on, and Rules
 * compares rectangles within and across layers. That order matters, since the spacing rules read
 * the links. A second path records text and backdrop pairs at one moment and later tests, on a
 * fresh walk, whether the same texts still lie on the same boxes.
 */
#include "LayoutCheck.h"

#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/GameScene.h"
#include "game/MapLayer.h"
#include "menus/CustomPageView.h"
#include "screenkit/BaseScene.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace layout_check {
namespace {

// Rounding in the layout pass and in text measuring stays below this.
constexpr float kSlack = 0.5f;

// One node as the rules see it, with its rectangle in world coordinates. The flags are not
// exclusive: a touch-enabled button is box, touchable and button at once. The backdrop is an index
// into the walker's list, so it holds only while that list keeps its order and size.
struct Item {
    rr::Node* node = nullptr;
    std::string name;
    rr::Rect rect;
    int order = 0;             // drawing order
    rr::Node* layer = nullptr; // the screen or overlay it belongs to
    bool text = false;
    bool box = false;
    bool touchable = false;
    bool scrollView = false;
    bool hud = false;    // a direct child of the driving scene's menu panel
    bool band = false;   // a panel without a background of its own on a parent that draws a box
    bool button = false; // shown enabled or not
    int backdrop = -1;   // index of the item it sits on, -1 for none
};

// Builds a path from just below the layer down to the node, for use in messages. An unnamed node
// becomes "title" if it is its button's title renderer, otherwise "#" and its position among its
// siblings. An unnamed text reading Go, third child of a panel named Box, gives: Box/#2 "Go". The
// layer itself gets an empty path.
std::string nameOf(rr::Node* node, rr::Node* layer) {
    std::string name;
    for (rr::Node* n = node; n && n != layer; n = n->getParent()) {
        std::string part = n->getName();
        if (part.empty()) {
            rr::Node* parent = n->getParent();
            auto* button = parent ? dynamic_cast<rr::ui::Button*>(parent) : nullptr;
            if (button && button->getTitleRenderer() == n) {
                part = "title";
            } else {
                // The index stays 0 without a parent; a node its parent does not list gets the
                // number of children instead.
                int index = 0;
                if (parent) {
                    const auto& children = parent->getChildren();
                    index = static_cast<int>(std::find_if(children.begin(), children.end(),
                                                          [n](const auto& c) { return c.get() == n; }) -
                                             children.begin());
                }
                part.assign(1, '#').append(std::to_string(index));
            }
        }
        name = name.empty() ? part : part + "/" + name;
    }
    if (auto* text = dynamic_cast<rr::ui::Text*>(node)) {
        name += " \"" + text->getString() + "\"";
    }
    return name;
}

rr::Rect worldRect(rr::Node* node) {
    const rr::Size& size = node->getContentSize();
    return node->getNodeToWorldTransform().applyToRect(rr::Rect(0, 0, size.width, size.height));
}

// Scroll views are ruled out first, whatever background they have, because their content may reach
// past their edges. A panel counts with a background image, or with a background colour that is
// not fully transparent.
bool drawsBox(rr::Node* node) {
    if (dynamic_cast<rr::ui::ScrollView*>(node)) {
        return false;
    }
    if (auto* panel = dynamic_cast<rr::ui::Layout*>(node)) {
        return panel->hasBackGroundImage() ||
               (panel->hasBackGroundColor() && panel->getBackGroundColor().a > 0);
    }
    return dynamic_cast<rr::ui::ImageView*>(node) || dynamic_cast<rr::ui::Button*>(node) ||
           dynamic_cast<rr::ui::LoadingBar*>(node) || dynamic_cast<rr::ui::MenuItemImage*>(node);
}

// A band is a plain panel that groups content on a drawn parent. It paints nothing, yet it can
// serve as a backdrop and must keep its distance from its neighbours like a box.
bool isBand(rr::Node* node) {
    auto* panel = dynamic_cast<rr::ui::Layout*>(node);
    rr::Node* parent = node->getParent();
    return panel && !dynamic_cast<rr::ui::ScrollView*>(node) && !drawsBox(node) && parent && drawsBox(parent);
}

// The rectangle of a pulsing icon at its largest, grown about its anchor point.
rr::Rect largestRect(rr::Node* node, const rr::Rect& now) {
    const float scale = node->getScale();
    // The rectangle is left alone when no action runs or the scale has already reached the largest
    // value. The test for a scale of zero or less also protects the division below.
    if (node->getNumberOfRunningActions() == 0 || scale <= 0 || scale >= kLargestPulse) {
        return now;
    }
    const float grow = kLargestPulse / scale;
    const rr::Size& size = node->getContentSize();
    const rr::Vec2& anchor = node->getAnchorPoint();
    const rr::Vec2 pivot =
        node->getNodeToWorldTransform().apply(rr::Vec2(anchor.x * size.width, anchor.y * size.height));
    // Each edge's distance from the pivot is multiplied by grow. With a grow of 2, a left edge 10
    // units left of the pivot moves to 20 units left, and a width of 30 becomes 60.
    return rr::Rect(pivot.x + (now.getMinX() - pivot.x) * grow, pivot.y + (now.getMinY() - pivot.y) * grow,
                    now.size.width * grow, now.size.height * grow);
}

// Collects items and layers in one depth-first pass. Items are appended as their order number
// rises, so a later index in the list also means drawn later; hudApart relies on this.
class Walker {
public:
    std::vector<Item> items;
    std::vector<rr::Node*> layers; // in drawing order

    void walk(rr::Node* node, rr::Node* layer, bool onPage, bool hud) {
        // Returning here drops the whole subtree, so children of a hidden node are never recorded,
        // even if they are visible themselves.
        if (!node->isVisible() || dynamic_cast<MapLayer*>(node)) {
            return; // the terrain and what rides on it are not layout
        }
        // A scene nested in another starts a layer of its own. Everything below it belongs to the
        // inner layer, and so most rules do not compare it with items of the outer one.
        if (dynamic_cast<BaseScene*>(node)) {
            layer = node;
            layers.push_back(node);
        }
        const auto& children = node->getChildren();
        size_t i = 0;
        // Children with a negative z order are drawn behind their parent, so they are visited
        // before it is recorded and the rest after. The loop stops at the first child that is not
        // negative, which needs the list to be sorted by z order.
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
            visitChild(node, children[i].get(), layer, onPage);
        }
        record(node, layer, onPage, hud);
        for (; i < children.size(); ++i) {
            visitChild(node, children[i].get(), layer, onPage);
        }
    }

private:
    void visitChild(rr::Node* parent, rr::Node* child, rr::Node* layer, bool onPage) {
        // Only the current page of a paged view is looked at.
        if (auto* view = dynamic_cast<CustomPageView*>(parent->getParent());
            view && parent == view->getInnerContainer()) {
            // The flag can only go from true to false on the way down, so a paged view inside a
            // page that is turned away stays off as well.
            onPage = onPage && child == view->getPageAtIndex(view->getCurrentIndex());
        }
        // Worked out afresh for each child and not inherited: only direct children of the panel
        // qualify, and the panel itself must lie exactly two levels below the layer.
        bool hud = parent->getName() == "Panel_Menu" && dynamic_cast<GameScene*>(layer) &&
                   parent->getParent() && parent->getParent()->getParent() == layer;
        walk(child, layer, onPage, hud);
    }

    void record(rr::Node* node, rr::Node* layer, bool onPage, bool hud) {
        // Counted before the early return, so nodes on other pages use up numbers too. Rules
        // compare only which number is larger, so gaps do no harm.
        ++m_order;
        // Nodes above the first scene have no layer and are left out, so a tree without any
        // BaseScene yields no items and no failures.
        if (!onPage || !layer) {
            return;
        }
        // This has to come before worldRect, which reads the content size that rendering the text
        // brings up to date.
        if (auto* text = dynamic_cast<rr::ui::Text*>(node)) {
            text->getTexture(); // its size is the rendered text's
        }
        Item item;
        item.node = node;
        item.layer = layer;
        item.order = m_order;
        item.rect = worldRect(node);
        // A HUD item must be something the player can see: one with no width or full transparency
        // is dropped, and so is a text with an empty string.
        item.hud = hud && node->getContentSize().width > 0 && node->getDisplayedOpacity() > 0;
        if (auto* text = dynamic_cast<rr::ui::Text*>(node)) {
            item.text = !text->getString().empty() && node->getDisplayedOpacity() > 0;
            item.hud = item.hud && item.text;
        }
        item.box = drawsBox(node);
        if (auto* widget = dynamic_cast<rr::ui::Widget*>(node)) {
            item.touchable = widget->isTouchEnabled() && widget->isEnabledInTree();
            item.scrollView = dynamic_cast<rr::ui::ScrollView*>(node) != nullptr;
        } else if (auto* entry = dynamic_cast<rr::ui::MenuItemImage*>(node)) {
            // A menu entry is measured at the peak of its pulse, so the result of a check does not
            // depend on the moment in the animation at which it runs.
            item.touchable = entry->isEnabled();
            item.rect = largestRect(node, item.rect);
        }
        item.band = isBand(node);
        item.button = dynamic_cast<rr::ui::Button*>(node) != nullptr;
        // Nodes that no rule can use, such as plain containers, are left out. The path is built
        // only for those that are kept.
        if (item.text || item.box || item.touchable || item.hud || item.band) {
            item.name = nameOf(node, layer);
            items.push_back(std::move(item));
        }
    }

    int m_order = 0;
};

bool inside(const rr::Rect& inner, const rr::Rect& outer, float margin) {
    return inner.getMinX() >= outer.getMinX() + margin - kSlack &&
           inner.getMaxX() <= outer.getMaxX() - margin + kSlack &&
           inner.getMinY() >= outer.getMinY() + margin - kSlack &&
           inner.getMaxY() <= outer.getMaxY() - margin + kSlack;
}

// Gives every item the backdrop it sits on (see rule 6 in LayoutCheck.h).
class BackdropFinder {
public:
    BackdropFinder(std::vector<Item>& items, const rr::Rect& visible) : m_items(items), m_visible(visible) {
        for (size_t i = 0; i < items.size(); ++i) {
            // The map stores positions in the list, so items must not be added, removed or
            // reordered between construction and run.
            m_index.emplace(items[i].node, static_cast<int>(i));
        }
    }

    void run() {
        // An enclosing parent wins over a box that merely lies beneath, so the search by position
        // runs only for items without a suitable ancestor.
        for (Item& item : m_items) {
            item.backdrop = ancestorBackdrop(item);
            if (item.backdrop < 0) {
                item.backdrop = boxUnder(item);
            }
        }
    }

private:
    // A box that covers the whole visible area is a screen background, not a backdrop, and its
    // items are treated as sitting on none.
    bool canHold(const Item& box) const { return (box.box || box.band) && !inside(m_visible, box.rect, 0); }

    // Climbs from the parent and stops at the layer, so the nearest suitable ancestor is taken.
    // Ancestors that were not recorded, or cannot hold anything, are stepped over.
    int ancestorBackdrop(const Item& item) const {
        for (rr::Node* n = item.node->getParent(); n && n != item.layer; n = n->getParent()) {
            auto found = m_index.find(n);
            if (found != m_index.end() && canHold(m_items[size_t(found->second)])) {
                return found->second;
            }
        }
        return -1;
    }

    // The front-most box drawn before the item, under its centre.
    int boxUnder(const Item& item) const {
        const rr::Vec2 centre(item.rect.getMidX(), item.rect.getMidY());
        int best = -1;
        for (size_t j = 0; j < m_items.size(); ++j) {
            const Item& box = m_items[j];
            // Bands are not accepted here, because they paint nothing that could lie under an
            // unrelated item. The item's own descendants are excluded, since a child with a
            // negative z order is drawn before it and would otherwise pass for its backdrop.
            if (box.layer == item.layer && box.box && canHold(box) && box.order < item.order &&
                !isDescendant(box.node, item.node) && box.rect.containsPoint(centre) &&
                (best < 0 || box.order > m_items[size_t(best)].order)) {
                best = static_cast<int>(j);
            }
        }
        return best;
    }

    static bool isDescendant(rr::Node* node, rr::Node* ancestor) {
        for (rr::Node* n = node; n; n = n->getParent()) {
            if (n == ancestor) {
                return true;
            }
        }
        return false;
    }

    std::vector<Item>& m_items;
    rr::Rect m_visible;
    std::map<rr::Node*, int> m_index;
};

// Overlap by more than the rounding slack on both axes.
bool overlap(const rr::Rect& a, const rr::Rect& b) {
    // Rectangles that are apart give a negative width or height. Spans 0..10 and 9.8..20 share
    // only 0.2, which is within the slack and counts as touching, not overlapping.
    float w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    float h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    return w > kSlack && h > kSlack;
}

rr::Rect intersection(const rr::Rect& a, const rr::Rect& b) {
    float x0 = std::max(a.getMinX(), b.getMinX());
    float y0 = std::max(a.getMinY(), b.getMinY());
    float x1 = std::min(a.getMaxX(), b.getMaxX());
    float y1 = std::min(a.getMaxY(), b.getMaxY());
    // Rectangles that do not meet give a size of zero rather than a negative one, and overlap then
    // rejects the result.
    return rr::Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

bool isAncestor(rr::Node* ancestor, rr::Node* node) {
    for (rr::Node* n = node->getParent(); n; n = n->getParent()) {
        if (n == ancestor) {
            return true;
        }
    }
    return false;
}

// Tells whether two items are the same node or one contains the other. Such pairs overlap by
// design, so rules that look for collisions skip them.
bool related(const Item& a, const Item& b) {
    return a.node == b.node || isAncestor(a.node, b.node) || isAncestor(b.node, a.node);
}

// Edges are rounded to whole units, so a small violation can print as equal numbers: 100.4 against
// a limit of 99.8 fails by 0.6, yet both read 100.
std::string describe(const rr::Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.0f..%.0f x %.0f..%.0f)", r.getMinX(), r.getMaxX(), r.getMinY(),
                  r.getMaxY());
    return text;
}

std::string layerName(rr::Node* layer) {
    // Dereferencing gives typeid the object's actual class, not the type of the pointer.
    const auto& n = *layer;
    std::string name = typeid(n).name();
    // Itanium names carry their length first.
    size_t digits = name.find_first_not_of("0123456789");
    // "9GameScene" becomes "GameScene". A name that does not start with a digit, as for a class in
    // a namespace, is returned whole.
    return digits == std::string::npos ? name : name.substr(digits);
}

// Runs the rules over a finished walk and gathers their messages. It keeps a reference to the
// walker, which must outlive it and have its backdrops filled in beforehand.
class Rules {
public:
    Rules(const Walker& walk, const rr::Rect& visible) : m_walk(walk), m_visible(visible) {
        // The scene entered last is taken as the front one, and the touch rules look at that layer
        // alone. Without layers there are no items either, so the null is never matched.
        m_front = walk.layers.empty() ? nullptr : walk.layers.back();
    }

    std::vector<std::string> run() {
        insideVisibleArea();
        touchablesApart();
        textsOnTheirBoxes();
        touchablesOnTheirBoxes();
        hudApart();
        roomOnBackdrops();
        stackedApart();
        buttonsInsideVisibleArea();
        return m_failures;
    }

private:
    void fail(const std::string& line) { m_failures.push_back(line); }
    std::string who(const Item& item) const {
        return layerName(item.layer) + " " + item.name + " " + describe(item.rect);
    }

    void insideVisibleArea() {
        for (const Item& item : m_walk.items) {
            // Scroll views are exempt because they may be wider than the screen; the texts and
            // buttons on their current page are still tested one by one.
            if ((item.text || (item.touchable && !item.scrollView)) && !inside(item.rect, m_visible, 0)) {
                fail(who(item) + " is not wholly inside the visible area " + describe(m_visible));
            }
        }
    }

    // A paged view takes touches over its whole width, but only on screen.
    rr::Rect touchArea(const Item& item) const {
        return item.scrollView ? intersection(item.rect, m_visible) : item.rect;
    }

    void touchablesApart() {
        const auto& items = m_walk.items;
        for (size_t i = 0; i < items.size(); ++i) {
            if (!items[i].touchable || items[i].layer != m_front) {
                continue;
            }
            // Starting at i + 1 reports each pair once and never compares an item with itself.
            for (size_t j = i + 1; j < items.size(); ++j) {
                if (items[j].touchable && items[j].layer == m_front && !related(items[i], items[j]) &&
                    overlap(touchArea(items[i]), touchArea(items[j]))) {
                    fail(who(items[i]) + " and " + who(items[j]) + " overlap (both touchable)");
                }
            }
        }
    }

    // A box of an overlay that hides the text whole (a card over it), not a backdrop.
    bool hiddenByOverlay(const Item& text) const {
        return std::any_of(m_walk.items.begin(), m_walk.items.end(), [&](const Item& box) {
            return box.box && box.layer != text.layer && box.order > text.order &&
                   !inside(m_visible, box.rect, 0) && inside(text.rect, box.rect, 0);
        });
    }

    void textsOnTheirBoxes() {
        for (const Item& text : m_walk.items) {
            if (!text.text) {
                continue;
            }
            const bool hidden = text.hud && hiddenByOverlay(text);
            for (const Item& box : m_walk.items) {
                // Boxes nested in the text are skipped, as are those that do not really overlap
                // it. Every remaining box is tested, not just the backdrop, so a text that spills
                // from one box onto its neighbour is reported too.
                if (!box.box || box.node == text.node || isAncestor(text.node, box.node) ||
                    !overlap(text.rect, box.rect)) {
                    continue;
                }
                if (box.layer == text.layer) {
                    // A box under the text holds it with a margin; one over it may veil it whole.
                    float margin = box.order < text.order ? kTextMargin : 0;
                    if (!inside(text.rect, box.rect, margin)) {
                        fail(who(text) + " runs outside " + who(box));
                    }
                } else if (text.hud && !hidden && box.order > text.order && !inside(m_visible, box.rect, 0)) {
                    fail(who(box) + " covers part of " + who(text));
                }
            }
        }
    }

    void touchablesOnTheirBoxes() {
        for (const Item& touch : m_walk.items) {
            if (!touch.touchable || touch.scrollView || touch.layer != m_front) {
                continue;
            }
            for (const Item& box : m_walk.items) {
                // Two touchables that overlap are reported once, as overlapping touchables.
                if (box.box && !box.touchable && box.layer == touch.layer && !related(box, touch) &&
                    overlap(touch.rect, box.rect) && !inside(touch.rect, box.rect, 0) &&
                    !inside(box.rect, touch.rect, 0)) {
                    fail(who(touch) + " straddles the edge of " + who(box));
                }
            }
        }
    }

    void hudApart() {
        const auto& items = m_walk.items;
        for (size_t i = 0; i < items.size(); ++i) {
            for (size_t j = i + 1; j < items.size(); ++j) {
                const Item& under = items[i];
                const Item& over = items[j];
                if (!under.hud || !over.hud || !overlap(under.rect, over.rect)) {
                    continue;
                }
                // The one overlap allowed is an item lying wholly on a plain box drawn before it.
                // If the lower item is a text or takes touches, any overlap is reported.
                bool held = !under.text && !under.touchable && under.box && inside(over.rect, under.rect, 0);
                if (!held) {
                    fail(who(over) + " covers " + who(under) + " (driving HUD)");
                }
            }
        }
    }

    void roomOnBackdrops() {
        for (const Item& text : m_walk.items) {
            // Stricter in scope than the text margin rule: it looks at the one backdrop found for
            // the text, which may also be a band, and asks for kRoom on all four sides.
            if (text.text && text.backdrop >= 0 && !inside(text.rect, backdropOf(text).rect, kRoom)) {
                fail(who(text) + " keeps less than " + std::to_string(int(kRoom)) +
                     " units from the edges of " + who(backdropOf(text)));
            }
        }
    }

    const Item& backdropOf(const Item& item) const { return m_walk.items[size_t(item.backdrop)]; }

    static bool stackable(const Item& item, const rr::Rect& visible) {
        return (item.text || item.band || item.box || (item.touchable && !item.scrollView)) &&
               !inside(visible, item.rect, 0);
    }

    // Gap between two rectangles one above the other; negative where they overlap.
    static float verticalGap(const rr::Rect& a, const rr::Rect& b) {
        // For spans 0..10 and 14..20 the two differences are -20 and 4, so the gap is 4. If the
        // second starts at 8, the larger difference is -2: they share 2 units of height.
        return std::max(a.getMinY() - b.getMaxY(), b.getMinY() - a.getMaxY());
    }

    // They share more width than height: side by side items that touch are not stacked.
    static bool oneAboveTheOther(const rr::Rect& a, const rr::Rect& b) {
        float across = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
        // Neighbours sharing 1 unit of width and 20 of height have a gap of -20, and 1 is not
        // above 20, so they count as side by side. With a positive gap, sharing more width than
        // the slack is enough.
        return across > kSlack && across > -verticalGap(a, b);
    }

    void stackedApart() {
        const auto& items = m_walk.items;
        for (size_t i = 0; i < items.size(); ++i) {
            for (size_t j = i + 1; j < items.size(); ++j) {
                const Item& a = items[i];
                const Item& b = items[j];
                // Only items on the same backdrop are compared; two items without one both hold -1
                // and so are compared as well. Pairs where one contains the other are left out, as
                // they are nested and not stacked.
                if (a.layer != b.layer || a.backdrop != b.backdrop || !stackable(a, m_visible) ||
                    !stackable(b, m_visible) || related(a, b) || inside(a.rect, b.rect, 0) ||
                    inside(b.rect, a.rect, 0)) {
                    continue;
                }
                // An overlapping pair has a negative gap and is therefore reported here too, if it
                // shares more width than height.
                if (oneAboveTheOther(a.rect, b.rect) && verticalGap(a.rect, b.rect) < kRoom - kSlack) {
                    fail(who(a) + " and " + who(b) + " are stacked less than " + std::to_string(int(kRoom)) +
                         " units apart");
                }
            }
        }
    }

    void buttonsInsideVisibleArea() {
        for (const Item& item : m_walk.items) {
            // Touchables were looked at by rule 1.
            if (item.button && !item.touchable && !inside(item.rect, m_visible, 0)) {
                fail(who(item) + " is not wholly inside the visible area " + describe(m_visible));
            }
        }
    }

    const Walker& m_walk;
    rr::Rect m_visible;
    rr::Node* m_front = nullptr;
    std::vector<std::string> m_failures;
};

} // namespace

std::vector<std::string> checkScene(rr::Node* scene, const rr::Rect& visibleArea) {
    Walker walker;
    // The walk starts without a layer, on the page and outside the HUD; the scene nodes met on the
    // way down set the rest.
    walker.walk(scene, nullptr, true, false);
    BackdropFinder(walker.items, visibleArea).run();
    return Rules(walker, visibleArea).run();
}

// Takes a snapshot of which box each visible text sits on, to be handed to checkBackdrops later.
// Texts without a backdrop are left out.
std::vector<Backdrop> findBackdrops(rr::Node* scene, const rr::Rect& visibleArea) {
    Walker walker;
    walker.walk(scene, nullptr, true, false);
    BackdropFinder(walker.items, visibleArea).run();
    std::vector<Backdrop> found;
    for (const Item& item : walker.items) {
        if (item.text && item.backdrop >= 0) {
            found.push_back({item.node, walker.items[size_t(item.backdrop)].node});
        }
    }
    return found;
}

// Backdrops are not searched for again: a text that has moved would simply find another box, or
// none, and the change would go unnoticed. Comparing with the stored pair reveals it.
std::vector<std::string> checkBackdrops(rr::Node* scene, const std::vector<Backdrop>& backdrops) {
    Walker walker;
    walker.walk(scene, nullptr, true, false);
    std::map<rr::Node*, const Item*> shown;
    for (const Item& item : walker.items) {
        // The map points into the walker's list, which must stay unchanged from here on.
        shown.emplace(item.node, &item);
    }
    std::vector<std::string> failures;
    for (const Backdrop& pair : backdrops) {
        auto text = shown.find(pair.text.get());
        auto box = shown.find(pair.box.get());
        // A label hidden since, or on a page turned away, is not looked at.
        if (text == shown.end() || box == shown.end() || !text->second->text) {
            continue;
        }
        const Item& label = *text->second;
        const Item& backdrop = *box->second;
        // No margin is asked for here, so a text may come right up to the edge of its box, and
        // half a unit past it, before it is reported.
        if (!inside(label.rect, backdrop.rect, 0)) {
            failures.push_back(layerName(label.layer) + " " + label.name + " " + describe(label.rect) +
                               " has left its backdrop " + backdrop.name + " " + describe(backdrop.rect));
        }
    }
    return failures;
}

} // namespace layout_check
