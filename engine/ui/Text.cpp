/*
 * Turns a string into a texture through the current renderer and draws it as a tinted label with
 * an optional outline and shadow. Setters that change the glyphs store their value and then call
 * markDirty, which renders at once when there is a renderer; colour setters touch only values that
 * draw reads. Both draw and getTexture go through renderIfNeeded first, so a label changed while
 * no renderer existed catches up there. The content size is rewritten after each render.
 */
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

// Writes the fields directly and marks dirty once, so the new label is rendered with its final
// values instead of once per setter.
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

// Colour and switch are read only while drawing, so the existing textures stay valid.
void Text::enableShadow(const Color4B& color) {
    assignDrawn(m_shadowColor, color);
    assignDrawn(m_shadow, true);
}

// A new colour alone needs no rendering, because the outline texture is tinted when drawn; a new
// thickness changes its shape and does. Negative sizes are stored as 0, which means no outline.
void Text::enableOutline(const Color4B& color, int size) {
    assignDrawn(m_outlineColor, color);
    if (size != m_outlineSize) {
        m_outlineSize = std::max(0, size);
        markDirty();
    }
}

void Text::disableOutline() {
    if (m_outlineSize != 0) {
        m_outlineSize = 0;
        markDirty();
    }
}

void Text::setTextColor(const Color4B& color) {
    assignDrawn(m_textColor, color);
}

// The label keeps ownership of the returned texture; a later change of text or font may redraw or
// replace it.
Texture* Text::getTexture() {
    renderIfNeeded(Director::getInstance()->getRenderer());
    return m_texture.get();
}

// Callers must store the new value first, since the rendering happens inside this call.
void Text::markDirty() {
    m_dirty = true;
    FrameDirty::mark();
    // Rendering now gives the label its size at once, as layout code reads it right after setString.
    renderIfNeeded(Director::getInstance()->getRenderer());
}

void Text::renderIfNeeded(Renderer* renderer) {
    // Returns with m_dirty still set, so the first call that has a renderer does the work.
    if (!renderer) {
        return;
    }
    const float resolution = renderer->textResolution();
    // A cached rendering counts only for the renderer and the text resolution it was made with.
    if (!m_dirty && renderer == m_renderedWith && resolution == m_renderedAt) {
        return;
    }
    m_dirty = false;
    m_renderedAt = resolution;
    // A texture of this renderer's can be drawn over with the new text (a counter that keeps changing).
    RefPtr<Texture> previous = renderer == m_renderedWith ? std::move(m_texture) : nullptr;
    // Must run before m_renderedWith is overwritten, as the comparison tells whether the old
    // textures belong to this renderer. Those of another renderer are dropped below and new ones
    // made.
    RefPtr<Texture> previousOutline = renderer == m_renderedWith ? std::move(m_outlineTexture) : nullptr;
    m_renderedWith = renderer;
    m_texture = nullptr;
    m_outlineTexture = nullptr;
    if (!m_text.empty()) {
        if (!m_fontPathKnown) {
            m_fontPath = m_fontName.empty() ? "" : FileUtils::getInstance()->fullPathForFilename(m_fontName);
            m_fontPathKnown = true;
        }
        m_texture = previous ? renderer->updateText(std::move(previous), m_text, m_fontPath, m_fontSize)
                             : renderer->renderText(m_text, m_fontPath, m_fontSize);
        if (m_outlineSize > 0) {
            m_outlineTexture =
                previousOutline ? renderer->updateTextOutline(std::move(previousOutline), m_text, m_fontPath,
                                                              m_fontSize, m_outlineSize)
                                : renderer->renderTextOutline(m_text, m_fontPath, m_fontSize, m_outlineSize);
        }
    }
    // Measured from the text without its outline, so switching an outline on does not shift a
    // layout. Empty text gives a zero size.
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
    // Channels multiply on a 0..255 scale: a text red of 200 under a tint of 128 gives 200 * 128 /
    // 255 = 100.
    Color4B color{static_cast<unsigned char>(m_textColor.r * tint.r / 255),
                  static_cast<unsigned char>(m_textColor.g * tint.g / 255),
                  static_cast<unsigned char>(m_textColor.b * tint.b / 255),
                  static_cast<unsigned char>(m_textColor.a * m_displayedOpacity / 255)};
    // Shadow and outline fade with the node's opacity but ignore its colour tint.
    auto faded = [this](Color4B c) {
        c.a = static_cast<unsigned char>(c.a * m_displayedOpacity / 255);
        return c;
    };
    const Size& size = getContentSize();
    // With an outline the shadow is cast by the outlined shape, so it sits under the rim as well.
    Texture* outline = m_outlineTexture.get();
    Texture* shape = outline ? outline : m_texture.get();
    Rect shapeWhole(0, 0, float(shape->getPixelsWide()), float(shape->getPixelsHigh()));
    // Centres the larger outline texture on the text: for a 100 by 30 text with a 106 by 36
    // outline the origin is (-3, -3). Without an outline the origin is (0, 0).
    Rect shapeRect(-(shapeWhole.size.width - size.width) / 2, -(shapeWhole.size.height - size.height) / 2,
                   shapeWhole.size.width, shapeWhole.size.height);
    if (m_shadow) {
        // The offset grows with the font but stays at 1.5 or more: size 20 gives 1.4, raised to
        // 1.5, and size 40 gives 2.8.
        float offset = std::max(1.5f, m_fontSize * 0.07f);
        Rect shadowRect = shapeRect;
        shadowRect.origin.x += offset;
        shadowRect.origin.y -= offset;
        drawTextureRect(renderer, transform, shape, shapeWhole, shadowRect, faded(m_shadowColor),
                        getGlobalZOrder());
    }
    if (outline) {
        drawTextureRect(renderer, transform, outline, shapeWhole, shapeRect, faded(m_outlineColor),
                        getGlobalZOrder());
    }
    Rect whole(0, 0, float(m_texture->getPixelsWide()), float(m_texture->getPixelsHigh()));
    // Drawn last, so the glyphs cover the middle of the outline and the shadow.
    drawTextureRect(renderer, transform, m_texture.get(), whole, Rect(0, 0, size.width, size.height), color,
                    getGlobalZOrder());
}

} // namespace rr::ui
