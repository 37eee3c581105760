/*
 * Draws the filled share of one image, measured from its left or right end. The percentage is
 * brought into 0 to 100 when it is set, so draw can turn it straight into a start and end fraction
 * of the image.
 */
#include "engine/ui/LoadingBar.h"

#include <algorithm>
#include <cmath>

namespace rr::ui {

RefPtr<LoadingBar> LoadingBar::create() {
    RefPtr<LoadingBar> bar(new LoadingBar);
    return bar->init() ? bar : nullptr;
}

RefPtr<LoadingBar> LoadingBar::create(const std::string& name, TextureResType type, float percent) {
    RefPtr<LoadingBar> bar = create();
    if (bar) {
        bar->loadTexture(name, type);
        bar->setPercent(percent);
    }
    return bar;
}

void LoadingBar::loadTexture(const std::string& name, TextureResType type) {
    // After a failed load the content size stays as it was.
    if (m_image.load(name, type) && isIgnoreContentAdaptWithSize() && m_image.isLoaded()) {
        setContentSize(m_image.getSize());
    }
}

void LoadingBar::setPercent(float percent) {
    // NaN is tested first because std::clamp would hand it back unchanged.
    assignDrawn(m_percent, std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f));
}

void LoadingBar::ignoreContentAdaptWithSize(bool ignore) {
    Widget::ignoreContentAdaptWithSize(ignore);
    if (ignore && m_image.isLoaded()) {
        setContentSize(m_image.getSize());
    }
}

void LoadingBar::draw(Renderer* renderer, const AffineTransform& transform, uint32_t) {
    float shown = m_percent / 100.0f;
    // At 30 percent, LEFT draws the range 0 to 0.3 and RIGHT draws 0.7 to 1.
    float from = m_direction == Direction::LEFT ? 0.0f : 1.0f - shown;
    float to = m_direction == Direction::LEFT ? shown : 1.0f;
    const Size& size = getContentSize();
    const Color3B& c = getColor();
    m_image.draw(renderer, transform, Rect(0, 0, size.width, size.height),
                 Color4B{c.r, c.g, c.b, m_displayedOpacity}, getGlobalZOrder(), from, to);
}

} // namespace rr::ui
