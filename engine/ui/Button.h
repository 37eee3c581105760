#pragma once

#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetImage.h"

namespace rr::ui {

// A touchable image with an optional title. Normal, pressed and disabled images; without a pressed image
// a held button is drawn darker, without a disabled image a non-bright or disabled one is drawn grey.
// The content size follows the normal image unless ignoreContentAdaptWithSize(false) keeps a set size
// (the images are then stretched). Touch-enabled from the start.
class Button : public Widget {
public:
    static RefPtr<Button> create();
    static RefPtr<Button> create(const std::string& normal, const std::string& pressed = "",
                                 const std::string& disabled = "",
                                 TextureResType type = TextureResType::LOCAL);

    // An empty name clears the image. A missing image logs a line and leaves the image empty.
    void loadTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    const std::string& getNormalTextureName() const { return m_normal.getName(); }

    // The title is a Text child centred on the button, made on first use.
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontSize(int size);
    int getTitleFontSize() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    void setTitleFontName(const std::string& fontName);
    Text* getTitleRenderer() const { return m_title.get(); }

    void setContentSize(const Size& size) override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;
    void forEachImage(const std::function<void(WidgetImage&)>& visit) override;

protected:
    Button();
    bool init() override;

private:
    Text* titleLabel();
    void adaptToNormalImage();
    void centreTitle();
    const WidgetImage* currentImage(Color3B& tint) const;

    WidgetImage m_normal;
    WidgetImage m_pressed;
    WidgetImage m_disabled;
    RefPtr<Text> m_title; // also a child, kept here so removing children cannot leave it dangling
};

} // namespace rr::ui
