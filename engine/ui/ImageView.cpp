/*
 * Keeps a picture widget's content size in step with its image while the size is set to follow it,
 * and draws the image over the whole content rectangle.
 */
#include "engine/ui/ImageView.h"

namespace rr::ui {

RefPtr<ImageView> ImageView::create() {
    RefPtr<ImageView> view(new ImageView);
    return view->init() ? view : nullptr;
}

RefPtr<ImageView> ImageView::create(const std::string& name, TextureResType type) {
    RefPtr<ImageView> view = create();
    if (!view) {
        return nullptr;
    }
    view->loadTexture(name, type);
    // The view exists by now even if the image failed to load, so the loaded state decides whether
    // the caller gets it.
    return view->m_image.isLoaded() ? view : nullptr;
}

void ImageView::loadTexture(const std::string& name, TextureResType type) {
    if (m_image.load(name, type) && isIgnoreContentAdaptWithSize() && m_image.isLoaded()) {
        setContentSize(m_image.getSize());
    }
}

void ImageView::ignoreContentAdaptWithSize(bool ignore) {
    Widget::ignoreContentAdaptWithSize(ignore);
    // Switching back to following the image replaces a set size at once; switching it off keeps
    // the current size.
    if (ignore && m_image.isLoaded()) {
        setContentSize(m_image.getSize());
    }
}

void ImageView::draw(Renderer* renderer, const AffineTransform& transform, uint32_t) {
    const Size& size = getContentSize();
    const Color3B& c = getColor();
    m_image.draw(renderer, transform, Rect(0, 0, size.width, size.height),
                 Color4B{c.r, c.g, c.b, m_displayedOpacity}, getGlobalZOrder());
}

} // namespace rr::ui
