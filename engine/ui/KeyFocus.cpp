/*
 * Moves a key focus among the widgets that touches could reach and turns key presses into touches.
 * The candidates are gathered afresh from the event dispatcher's touch targets at each move, press
 * and ring draw, so a widget that gets disabled or covered drops out by itself. move() picks a
 * widget and hands it to focus(), which keeps it in m_focused and brings the ring into the running
 * scene; press() and release() then send a touch at its centre, paired through m_pressing.
 */
#include "engine/ui/KeyFocus.h"

#include "engine/base/FrameDirty.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/WidgetImage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rr::ui {
namespace {

// Below the runner's key touches (900 up) and far above fingers.
constexpr int kFocusTouchId = 850;
// In front of every overlay.
constexpr int kRingZOrder = 100000;
// The ring: a dark rim round a warm yellow band, clear of the button's edge.
constexpr float kGap = 3;
constexpr float kBand = 5;
constexpr float kRim = 2;
constexpr Color4B kBandColour{255, 206, 40, 255};
constexpr Color4B kRimColour{40, 24, 8, 200};

Rect worldRectOf(const Widget* widget) {
    return widget->keyFocusRect();
}

Vec2 centreOf(const Rect& rect) {
    return {rect.getMidX(), rect.getMidY()};
}

// A listener that takes touches everywhere: one on a plain node (a modal overlay's), or a widget as
// large as the screen.
bool takesEveryTouch(Node* node) {
    auto* widget = dynamic_cast<Widget*>(node);
    if (!widget) {
        return true;
    }
    const Size visible = Director::getInstance()->getVisibleSize();
    // The qualified call skips any override, so the widget is measured by the base rectangle and
    // not by a special focus area. Only the size is compared, not where the widget lies.
    const Rect rect = widget->Widget::keyFocusRect();
    return rect.size.width >= visible.width && rect.size.height >= visible.height;
}

// How far `to` is from `from` going that way, the sideways distance counting double; infinite when it
// does not lie that way.
float distanceThatWay(const Vec2& from, const Vec2& to, FocusMove way) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    float along = 0, across = 0;
    switch (way) {
    case FocusMove::Right:
        along = dx, across = dy;
        break;
    case FocusMove::Left:
        along = -dx, across = dy;
        break;
    case FocusMove::Up:
        along = dy, across = dx;
        break;
    case FocusMove::Down:
        along = -dy, across = dx;
        break;
    }
    // The focused widget itself, at distance 0, is ruled out here, as is anything level with it or
    // behind.
    if (along < 1) {
        return std::numeric_limits<float>::infinity();
    }
    // A button 100 to the right and 30 up scores 100 + 2 * 30 = 160 for Right, and so beats one
    // straight ahead at 170.
    return along + 2 * std::fabs(across);
}

} // namespace

// Drawn around the focused button while that button can be pressed; nothing otherwise.
class FocusRing : public Node {
public:
    static RefPtr<FocusRing> create() { return RefPtr(new FocusRing); }
    void setTarget(Widget* target) {
        m_target = target;
        FrameDirty::mark();
    }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t) override {
        // Checked at each draw, because the target can be hidden, disabled or covered after it was
        // focused.
        if (!m_target || !m_target->isVisibleInTree() || !KeyFocus::isReachable(m_target.get())) {
            return;
        }
        Texture* white = whiteTexture(renderer);
        if (!white) {
            return;
        }
        // The ring is worked out in world coordinates but drawn through this node's transform; the
        // inverse cancels that out.
        const AffineTransform toNode = transform.inverse();
        const Rect outer = ringRect(worldRectOf(m_target.get()));
        // Four bars inside `rect`, `width` thick.
        auto frame = [&](const Rect& rect, float width, const Color4B& colour) {
            const float x0 = rect.getMinX(), y0 = rect.getMinY(), x1 = rect.getMaxX(), y1 = rect.getMaxY();
            // The side bars stop short of the top and bottom ones, so the translucent rim colour
            // is not blended twice in the corners.
            const Rect bars[] = {Rect(x0, y0, x1 - x0, width), Rect(x0, y1 - width, x1 - x0, width),
                                 Rect(x0, y0 + width, width, y1 - y0 - 2 * width),
                                 Rect(x1 - width, y0 + width, width, y1 - y0 - 2 * width)};
            for (const Rect& bar : bars) {
                drawTextureRect(renderer, transform, white, Rect(0, 0, 1, 1), toNode.applyToRect(bar), colour,
                                getGlobalZOrder());
            }
        };
        // The rim goes first, 5 + 2 * 2 = 9 thick; the band, inset by 2 and 5 thick, covers its
        // middle and leaves 2 of rim showing on both sides.
        frame(outer, kBand + 2 * kRim, kRimColour);
        frame(Rect(outer.getMinX() + kRim, outer.getMinY() + kRim, outer.size.width - 2 * kRim,
                   outer.size.height - 2 * kRim),
              kBand, kBandColour);
    }

private:
    FocusRing() = default;
    // Round the button, clear of its edge, and inside the visible area (a button in a corner keeps its
    // ring whole).
    static Rect ringRect(const Rect& button) {
        // 3 + 5 + 2 = 10. The gap is measured to the band, so the inner rim takes 2 of it and 1
        // stays free next to the button.
        const float outset = kGap + kBand + kRim;
        Director* director = Director::getInstance();
        const Vec2 origin = director->getVisibleOrigin();
        const Size visible = director->getVisibleSize();
        const float x0 = std::max(button.getMinX() - outset, origin.x);
        const float y0 = std::max(button.getMinY() - outset, origin.y);
        const float x1 = std::min(button.getMaxX() + outset, origin.x + visible.width);
        const float y1 = std::min(button.getMaxY() + outset, origin.y + visible.height);
        return Rect(x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f));
    }

    // Holds a reference, so the target outlives its removal from the tree until another is set.
    RefPtr<Widget> m_target;
};

KeyFocus::KeyFocus() : m_ring(FocusRing::create()) {}

KeyFocus::~KeyFocus() {
    if (m_ring) {
        // The scene holds its own reference to the ring and would otherwise keep it after this
        // object is gone.
        m_ring->removeFromParent();
    }
}

std::vector<Widget*> KeyFocus::reachableButtons() {
    std::vector<Widget*> buttons;
    for (const auto& [node, swallows] : Director::getInstance()->getEventDispatcher()->touchTargets()) {
        auto* widget = dynamic_cast<Widget*>(node);
        const bool focusable = widget && (dynamic_cast<Button*>(widget) || widget->isKeyFocusable());
        if (focusable && widget->isEnabledInTree()) {
            // A disabled button is neither collected nor allowed to end the walk; only a
            // swallowing target that is not focusable and takes every touch does that, hiding the
            // targets listed after it.
            buttons.push_back(widget);
        } else if (swallows && !focusable && takesEveryTouch(node)) {
            break;
        }
    }
    return buttons;
}

bool KeyFocus::isReachable(const Widget* widget) {
    if (!widget || !widget->isRunning()) {
        return false;
    }
    const std::vector<Widget*> reachable = reachableButtons();
    return std::find(reachable.begin(), reachable.end(), widget) != reachable.end();
}

bool KeyFocus::hasFocus() const {
    return isReachable(m_focused.get());
}

bool KeyFocus::move(FocusMove way, const std::vector<Node*>& skipped) {
    std::vector<Widget*> buttons = reachableButtons();
    std::erase_if(buttons,
                  [&](Widget* w) { return std::find(skipped.begin(), skipped.end(), w) != skipped.end(); });
    if (buttons.empty()) {
        return false;
    }
    // Searched after the skipped ones are erased, so a focused widget that is skipped counts as no
    // focus and the choice starts again from the middle.
    const bool focused = std::find(buttons.begin(), buttons.end(), m_focused.get()) != buttons.end();
    if (!focused) {
        // The one nearest the middle of the screen: the screen's main choice more often than not.
        Director* director = Director::getInstance();
        const Vec2 middle = director->getVisibleOrigin() + Vec2(director->getVisibleSize().width * 0.5f,
                                                                director->getVisibleSize().height * 0.5f);
        auto first = std::min_element(buttons.begin(), buttons.end(), [&](Widget* a, Widget* b) {
            const Vec2 da = centreOf(worldRectOf(a)) - middle, db = centreOf(worldRectOf(b)) - middle;
            // Squared distances order the same way as real ones, so no root is needed.
            return da.x * da.x + da.y * da.y < db.x * db.x + db.y * db.y;
        });
        focus(*first);
        return true;
    }
    // The widget may use the move itself, in which case the focus stays put.
    if (m_focused->takesFocusMove(way)) {
        return true;
    }
    const Vec2 from = centreOf(worldRectOf(m_focused.get()));
    Widget* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (Widget* button : buttons) {
        const float distance = distanceThatWay(from, centreOf(worldRectOf(button)), way);
        // Strictly less: on a tie the earlier button wins, and an infinite distance is never
        // chosen.
        if (distance < bestDistance) {
            best = button;
            bestDistance = distance;
        }
    }
    if (best) {
        focus(best);
    }
    // True even when nothing lies that way; false only means that there was no button to focus.
    return true;
}

void KeyFocus::focus(Widget* widget) {
    m_focused = widget;
    Scene* scene = Director::getInstance()->getRunningScene();
    // After a scene change the ring still hangs in the old scene, and a node has one parent, so it
    // is taken out before being added.
    if (scene && m_ring->getParent() != scene) {
        m_ring->removeFromParent();
        scene->addChild(m_ring.get(), kRingZOrder);
    }
    m_ring->setTarget(widget);
}

bool KeyFocus::press() {
    if (!hasFocus()) {
        return false;
    }
    // Set before the dispatch, so a release() called from a touch handler already finds the press.
    m_pressing = true;
    Director::getInstance()->getEventDispatcher()->dispatchTouchBegan(kFocusTouchId,
                                                                      centreOf(worldRectOf(m_focused.get())));
    return true;
}

bool KeyFocus::release() {
    if (!m_pressing) {
        return false;
    }
    m_pressing = false;
    // Taken anew, so the touch ends where the focused widget is now, even if it has moved since
    // the press.
    const Vec2 at = m_focused ? centreOf(worldRectOf(m_focused.get())) : Vec2{0, 0};
    // The touch may already be gone with its scene; ending an unknown touch does nothing.
    Director::getInstance()->getEventDispatcher()->dispatchTouchEnded(kFocusTouchId, at);
    return true;
}

} // namespace rr::ui
