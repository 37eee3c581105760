#include "engine/ui/Text.h"

#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/WidgetImage.h"

#include <algorithm>

namespace rr::ui {

RefPtr<Text> Text::create() {
    RefPtr<Text> text(new Text);
    return text->init() ? text : nullptr;
}

RefPtr<Text> Text::create(const std::string& string, const std::string& fontName, int fontSize) {
    RefPtr<Text> text = create();
    if (text) {
        text->m_fontName = fontName;
        text->m_fontPathKnown = false;
        text->m_fontSize = fontSize;
        text->m_text = string;
        text->markDirty();
    }
    return text;
}

Text::Text() = default;

void Text::setString(const std::string& text) {
    if (text != m_text) {
        m_text = text;
        markDirty();
    }
}

void Text::setFontSize(int size) {
    if (size != m_fontSize) {
        m_fontSize = size;
        markDirty();
    }
}

void Text::setFontName(const std::string& fontName) {
    if (fontName != m_fontName) {
        m_fontName = fontName;
        m_fontPathKnown = false;
        markDirty();
    }
}

void Text::enableShadow(const Color4B& color) {
    m_shadowColor = color;
    m_shadow = true;
}

void Text::setTextColor(const Color4B& color) {
    m_textColor = color;
}

Texture* Text::getTexture() {
    renderIfNeeded(Director::getInstance()->getRenderer());
    return m_texture.get();
}

void Text::markDirty() {
    m_dirty = true;
    // Rendering now gives the label its size at once, as layout code reads it right after setString.
    renderIfNeeded(Director::getInstance()->getRenderer());
}

void Text::renderIfNeeded(Renderer* renderer) {
    if (!renderer || (!m_dirty && renderer == m_renderedWith)) {
        return;
    }
    m_dirty = false;
    m_renderedWith = renderer;
    m_texture = nullptr;
    if (!m_text.empty()) {
        if (!m_fontPathKnown) {
            m_fontPath = m_fontName.empty() ? "" : FileUtils::getInstance()->fullPathForFilename(m_fontName);
            m_fontPathKnown = true;
        }
        m_texture = renderer->renderText(m_text, m_fontPath, m_fontSize);
    }
    Size size =
        m_texture ? Size(float(m_texture->getPixelsWide()), float(m_texture->getPixelsHigh())) : Size();
    setContentSize(size);
}

void Text::draw(Renderer* renderer, const AffineTransform& transform, uint32_t) {
    renderIfNeeded(renderer);
    if (!m_texture) {
        return;
    }
    const Color3B& tint = getColor();
    Color4B color{static_cast<unsigned char>(m_textColor.r * tint.r / 255),
                  static_cast<unsigned char>(m_textColor.g * tint.g / 255),
                  static_cast<unsigned char>(m_textColor.b * tint.b / 255),
                  static_cast<unsigned char>(m_textColor.a * m_displayedOpacity / 255)};
    const Size& size = getContentSize();
    Rect whole(0, 0, float(m_texture->getPixelsWide()), float(m_texture->getPixelsHigh()));
    if (m_shadow) {
        float offset = std::max(1.5f, m_fontSize * 0.07f);
        Color4B shadow = m_shadowColor;
        shadow.a = static_cast<unsigned char>(m_shadowColor.a * m_displayedOpacity / 255);
        drawTextureRect(renderer, transform, m_texture.get(), whole,
                        Rect(offset, -offset, size.width, size.height), shadow, getGlobalZOrder());
    }
    drawTextureRect(renderer, transform, m_texture.get(), whole, Rect(0, 0, size.width, size.height), color,
                    getGlobalZOrder());
}

} // namespace rr::ui
