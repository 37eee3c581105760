#pragma once

#include "engine/render/Texture.h"
#include "engine/ui/Widget.h"

#include <string>

namespace rr::ui {

// A one-line text label. The text is rendered into a texture by the current renderer's renderText (the
// headless renderer estimates its size); it is rendered again only when the text, font or size change, or
// the renderer's text resolution (a resized window).
// The content size is the rendered texture's size. The text colour tints the rendering.
class Text : public Widget {
public:
    static constexpr int kDefaultFontSize = 20;

    static RefPtr<Text> create();
    static RefPtr<Text> create(const std::string& text, const std::string& fontName, int fontSize);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setFontSize(int size);
    int getFontSize() const { return m_fontSize; }
    // A font file found through the file search; empty (or not found) uses the renderer's default font.
    void setFontName(const std::string& fontName);
    // A drop shadow in the given colour, a little below and right of the text, for labels over busy
    // pictures. Drawn from the same texture, so it costs no draw call.
    void enableShadow(const Color4B& color);
    void disableShadow() { assignDrawn(m_shadow, false); }
    // An outline `size` design units thick around every glyph, in the given colour (white titles with a
    // navy rim read on any picture). Drawn from the same text pages, so it batches with the text.
    void enableOutline(const Color4B& color, int size);
    void disableOutline();
    int getOutlineSize() const { return m_outlineSize; }
    const std::string& getFontName() const { return m_fontName; }
    void setTextColor(const Color4B& color);
    void setTextColor(const Color3B& color) { setTextColor(Color4B{color.r, color.g, color.b, 255}); }
    const Color4B& getTextColor() const { return m_textColor; }

    // The rendered texture (rendering it now if needed); null when there is no renderer or no text.
    Texture* getTexture();

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    Text();

private:
    void markDirty();
    void renderIfNeeded(Renderer* renderer);

    std::string m_text;
    std::string m_fontName;
    // The font file found through the file search, looked up once per font name.
    std::string m_fontPath;
    bool m_fontPathKnown = false;
    int m_fontSize = kDefaultFontSize;
    Color4B m_textColor;
    Color4B m_shadowColor;
    bool m_shadow = false;
    RefPtr<Texture> m_texture;
    Color4B m_outlineColor;
    int m_outlineSize = 0;
    RefPtr<Texture> m_outlineTexture;
    Renderer* m_renderedWith = nullptr;
    float m_renderedAt = 0; // the renderer's text resolution then
    bool m_dirty = true;
};

} // namespace rr::ui
