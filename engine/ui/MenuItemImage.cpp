/*
 * Shows one of up to three images according to the enabled and selected flags, and runs a stored
 * callback when activated. Only the normal image is required: it sets the content size, and draw
 * falls back to it when another image is not loaded.
 */
#include "engine/ui/MenuItemImage.h"

namespace rr::ui {

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                            Callback callback) {
    return create(normalImage, selectedImage, "", std::move(callback));
}

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                            const std::string& disabledImage, Callback callback) {
    RefPtr<MenuItemImage> item(new MenuItemImage);
    if (!item->initWithImages(normalImage, selectedImage, disabledImage)) {
        return nullptr;
    }
    item->m_callback = std::move(callback);
    return item;
}

MenuItemImage::MenuItemImage() {
    setAnchorPoint({0.5f, 0.5f});
}

bool MenuItemImage::initWithImages(const std::string& normal, const std::string& selected,
                                   const std::string& disabled) {
    if (normal.empty() || !m_normal.load(normal, TextureResType::LOCAL)) {
        return false;
    }
    // These results are ignored on purpose, since draw checks isLoaded before using either image.
    m_selectedImage.load(selected, TextureResType::LOCAL);
    m_disabled.load(disabled, TextureResType::LOCAL);
    setContentSize(m_normal.getSize());
    return init();
}

void MenuItemImage::activate() {
    RefPtr<MenuItemImage> keep(this);
    // The copy keeps the running function intact if the callback calls setCallback on this item.
    Callback callback = m_callback;
    if (callback) {
        callback(this);
    }
}

void MenuItemImage::draw(Renderer* renderer, const AffineTransform& transform, uint32_t) {
    const WidgetImage* image = &m_normal;
    // The disabled image takes precedence over the selected one. Without it, a disabled item that
    // is still selected shows its selected image.
    if (!m_enabled && m_disabled.isLoaded()) {
        image = &m_disabled;
    } else if (m_selected && m_selectedImage.isLoaded()) {
        image = &m_selectedImage;
    }
    const Size& size = getContentSize();
    const Color3B& c = getColor();
    image->draw(renderer, transform, Rect(0, 0, size.width, size.height),
                Color4B{c.r, c.g, c.b, m_displayedOpacity}, getGlobalZOrder());
}

} // namespace rr::ui
