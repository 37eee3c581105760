#pragma once

#include "engine/render/Renderer.h"
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetImage.h"

namespace rr::ui {

// A panel: a widget that holds others, optionally draws a background (a solid colour with opacity, or
// an image stretched over the panel), optionally clips its children to its rectangle, and optionally
// lays its children out in a row or a column (see LinearLayoutParameter). Anchored at its bottom-left
// corner; not touch-enabled unless asked.
//
// Clipping: touches outside the panel never reach widgets inside it; drawing is cut to the panel's
// world rectangle by two custom commands around the children, which hand the rectangle to a renderer
// that implements ClipTarget (renderers without it draw unclipped).
class Layout : public Widget {
public:
    enum class Type { ABSOLUTE, HORIZONTAL, VERTICAL };

    static RefPtr<Layout> create();

    void setLayoutType(Type type);
    Type getLayoutType() const { return m_layoutType; }
    // Marks the linear placement stale; it is redone before the next draw (or by doLayout()).
    void requestDoLayout();
    // Places the children of a horizontal or vertical panel now; an absolute panel leaves them be.
    virtual void doLayout();

    // A solid background; alpha is the fill's opacity. Replaces a background image.
    void setBackGroundColor(const Color4B& color);
    void setBackGroundColorOpacity(uint8_t opacity);
    bool hasBackGroundColor() const { return m_hasBackGroundColor; }
    const Color4B& getBackGroundColor() const { return m_backGroundColor; }
    void removeBackGroundColor() { assignDrawn(m_hasBackGroundColor, false); }
    // An image stretched over the panel, drawn above a background colour.
    void setBackGroundImage(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void removeBackGroundImage() { m_backGroundImage.clear(); }
    bool hasBackGroundImage() const { return m_backGroundImage.isLoaded(); }

    virtual void setClippingEnabled(bool enabled) { assignDrawn(m_clipping, enabled); }
    bool isClippingEnabled() const { return m_clipping; }
    // The clipping rectangle in world coordinates (the panel's world bounding box).
    Rect getClippingRect() const;

    void setContentSize(const Size& size) override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;
    void forEachImage(const std::function<void(WidgetImage&)>& visit) override { visit(m_backGroundImage); }

protected:
    Layout();
    bool init() override;

private:
    void layoutLinear(bool horizontal);

    Type m_layoutType = Type::ABSOLUTE;
    bool m_layoutDirty = false;
    bool m_hasBackGroundColor = false;
    Color4B m_backGroundColor{255, 255, 255, 255};
    WidgetImage m_backGroundImage;
    bool m_clipping = false;
    CustomCommand m_clipBegin;
    CustomCommand m_clipEnd;
};

} // namespace rr::ui
