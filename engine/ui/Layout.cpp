/*
 * Places a panel's children in a row or column, draws its background and clips what it contains.
 * Changes to the type or size only mark the placement stale, and visit redoes it before anything
 * of the panel is drawn. With clipping on, visit wraps the normal widget visit in two commands
 * owned by the panel, whose callbacks push and pop a rectangle on the renderer.
 */
#include "engine/ui/Layout.h"

#include "engine/scene/Director.h"

#include <cmath>

namespace rr::ui {
namespace {

// Null when the renderer does not implement ClipTarget; both callbacks then do nothing, so pushes
// and pops stay paired.
ClipTarget* clipTarget() {
    return dynamic_cast<ClipTarget*>(Director::getInstance()->getRenderer());
}

struct Extent {
    float width;
    float height;
};

Extent scaledExtent(const Node* node) {
    const Size& size = node->getContentSize();
    return {size.width * std::fabs(node->getScaleX()), size.height * std::fabs(node->getScaleY())};
}

// Also fills margin. A child that is no widget, or has no linear parameter, gets gravity NONE and
// zero margins, so it is still placed in line.
LinearLayoutParameter::LinearGravity gravityOf(const Node* node, Margin& margin) {
    auto* widget = dynamic_cast<const Widget*>(node);
    auto* linear =
        widget ? dynamic_cast<const LinearLayoutParameter*>(widget->getLayoutParameter()) : nullptr;
    margin = linear ? linear->getMargin() : Margin{};
    return linear ? linear->getGravity() : LinearLayoutParameter::LinearGravity::NONE;
}

} // namespace

RefPtr<Layout> Layout::create() {
    RefPtr<Layout> layout(new Layout);
    return layout->init() ? layout : nullptr;
}

Layout::Layout() {
    setAnchorPoint({0, 0});
}

bool Layout::init() {
    m_clipBegin.comparable = m_clipEnd.comparable = true;
    m_clipBegin.callback = [this](const AffineTransform& transform) {
        if (ClipTarget* target = clipTarget()) {
            // The size is read when the command runs, not when it is queued.
            const Size& size = getContentSize();
            target->pushClip(transform.applyToRect(Rect(0, 0, size.width, size.height)));
        }
    };
    m_clipEnd.callback = [](const AffineTransform&) {
        if (ClipTarget* target = clipTarget()) {
            target->popClip();
        }
    };
    return Widget::init();
}

void Layout::setLayoutType(Type type) {
    m_layoutType = type;
    requestDoLayout();
}

void Layout::setContentSize(const Size& size) {
    if (!(size == getContentSize())) {
        // The clipping rectangle follows the size, which the commands' transform does not show.
        ++m_clipBegin.revision;
    }
    Widget::setContentSize(size);
    requestDoLayout();
}

void Layout::setBackGroundColor(const Color4B& color) {
    assignDrawn(m_hasBackGroundColor, true);
    assignDrawn(m_backGroundColor, color);
}

void Layout::setBackGroundColorOpacity(uint8_t opacity) {
    assignDrawn(m_backGroundColor.a, opacity);
}

void Layout::requestDoLayout() {
    m_layoutDirty = true;
    // The placement is redone in the next drawn frame; a panel without one has nothing to place.
    if (m_layoutType != Type::ABSOLUTE) {
        // Without the mark a stale row or column could wait for some other change to cause a
        // frame.
        FrameDirty::mark();
    }
}

void Layout::setBackGroundImage(const std::string& name, TextureResType type) {
    m_backGroundImage.load(name, type);
}

Rect Layout::getClippingRect() const {
    const Size& size = getContentSize();
    return getNodeToWorldTransform().applyToRect(Rect(0, 0, size.width, size.height));
}

void Layout::doLayout() {
    m_layoutDirty = false;
    if (m_layoutType != Type::ABSOLUTE) {
        layoutLinear(m_layoutType == Type::HORIZONTAL);
    }
}

void Layout::layoutLinear(bool horizontal) {
    using Gravity = LinearLayoutParameter::LinearGravity;
    const Size& panel = getContentSize();
    // The cursor runs left to right along a row, top to bottom down a column.
    float cursor = horizontal ? 0 : panel.height;
    // Children take their places in getChildren() order. Visibility is not tested, so a hidden
    // child keeps its space.
    for (const RefPtr<Node>& child : getChildren()) {
        Margin margin;
        Gravity gravity = gravityOf(child.get(), margin);
        Extent extent = scaledExtent(child.get());
        const Vec2& anchor = child->getAnchorPoint();
        Vec2 position;
        if (horizontal) {
            // With cursor 0, margins left 10 and right 5, width 100 and anchor 0.5: left is 10, x
            // is 60 and the next cursor is 115.
            float left = cursor + margin.left;
            position.x = left + anchor.x * extent.width;
            if (gravity == Gravity::BOTTOM) {
                position.y = margin.bottom + anchor.y * extent.height;
            } else if (gravity == Gravity::CENTER_VERTICAL) {
                // Margins shift the centred child by their difference, so equal ones cancel out.
                // Panel height 200, child 50, anchor 0.5, bottom margin 10 gives 75 + 25 + 10 =
                // 110.
                position.y = (panel.height - extent.height) * 0.5f + anchor.y * extent.height +
                             margin.bottom - margin.top;
            } else {
                // Every other gravity, NONE and LEFT included, aligns to the top edge in a row.
                position.y = panel.height - margin.top - (1 - anchor.y) * extent.height;
            }
            cursor = left + extent.width + margin.right;
        } else {
            // y grows upwards, so a column counts down. Panel height 300, top margin 10, bottom 5,
            // child 50, anchor 0.5: top is 290, y is 265 and the next cursor is 235.
            float top = cursor - margin.top;
            position.y = top - (1 - anchor.y) * extent.height;
            if (gravity == Gravity::RIGHT) {
                position.x = panel.width - margin.right - (1 - anchor.x) * extent.width;
            } else if (gravity == Gravity::CENTER_HORIZONTAL) {
                position.x = (panel.width - extent.width) * 0.5f + anchor.x * extent.width + margin.left -
                             margin.right;
            } else {
                // Every other gravity, NONE and TOP included, aligns to the left edge in a column.
                position.x = margin.left + anchor.x * extent.width;
            }
            cursor = top - extent.height - margin.bottom;
        }
        child->setPosition(position);
    }
}

void Layout::visit(Renderer* renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) {
    if (!isVisible()) {
        return;
    }
    // Has to precede the children's visit, which uses their positions.
    if (m_layoutDirty) {
        doLayout();
    }
    if (!m_clipping || !renderer) {
        Widget::visit(renderer, parentTransform, parentOpacity);
        return;
    }
    // Same product as for the panel itself, so the rectangle, given in the panel's own
    // coordinates, lands where the panel is drawn.
    AffineTransform transform = parentTransform * getNodeToParentTransform();
    m_clipBegin.globalZOrder = m_clipEnd.globalZOrder = getGlobalZOrder();
    m_clipBegin.transform = m_clipEnd.transform = transform;
    // Queued before the panel's own drawing and its children, with the pop after them; the
    // background is therefore inside the clip too.
    renderer->addCommand(&m_clipBegin);
    Widget::visit(renderer, parentTransform, parentOpacity);
    renderer->addCommand(&m_clipEnd);
}

void Layout::draw(Renderer* renderer, const AffineTransform& transform, uint32_t) {
    const Size& size = getContentSize();
    Rect rect(0, 0, size.width, size.height);
    const Color3B& tint = getColor();
    if (m_hasBackGroundColor) {
        // Each channel is scaled by the tint and cut to a whole number: 200 with tint 128 gives
        // 25600 / 255 = 100. Alpha is scaled by the displayed opacity instead.
        Color4B fill{static_cast<unsigned char>(m_backGroundColor.r * tint.r / 255),
                     static_cast<unsigned char>(m_backGroundColor.g * tint.g / 255),
                     static_cast<unsigned char>(m_backGroundColor.b * tint.b / 255),
                     static_cast<unsigned char>(m_backGroundColor.a * m_displayedOpacity / 255)};
        drawTextureRect(renderer, transform, whiteTexture(renderer), Rect(0, 0, 1, 1), rect, fill,
                        getGlobalZOrder());
    }
    m_backGroundImage.draw(renderer, transform, rect, Color4B{tint.r, tint.g, tint.b, m_displayedOpacity},
                           getGlobalZOrder());
}

} // namespace rr::ui
