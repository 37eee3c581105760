#pragma once

#include "engine/scene/Node.h"
#include "engine/ui/WidgetImage.h"

#include <functional>

namespace rr::ui {

// A tappable picture in a Menu: the normal image, the selected image while a touch is held on it, and an
// optional disabled image. Anchored at its centre; its content size is the normal image's size.
class MenuItemImage : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    // Images are plain files; null (with a log line) when the normal image is missing.
    static RefPtr<MenuItemImage> create(const std::string& normalImage, const std::string& selectedImage,
                                        Callback callback);
    static RefPtr<MenuItemImage> create(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, Callback callback);

    void setCallback(Callback callback) { m_callback = std::move(callback); }
    void setEnabled(bool enabled) { assignDrawn(m_enabled, enabled); }
    bool isEnabled() const { return m_enabled; }
    bool isSelected() const { return m_selected; }
    virtual void selected() { assignDrawn(m_selected, true); }
    virtual void unselected() { assignDrawn(m_selected, false); }
    // Runs the callback (the item stays alive while it runs).
    virtual void activate();
    // The content rectangle in the parent's coordinates, as the menu hit-tests it.
    Rect rect() const { return getBoundingBox(); }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    MenuItemImage();

private:
    bool initWithImages(const std::string& normal, const std::string& selected, const std::string& disabled);

    WidgetImage m_normal;
    WidgetImage m_selectedImage;
    WidgetImage m_disabled;
    Callback m_callback;
    bool m_enabled = true;
    bool m_selected = false;
};

} // namespace rr::ui
