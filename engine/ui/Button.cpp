/*
 * Chooses one of three images from the widget's state at each draw and tints it, while the title
 * is a child node made when a title setter first needs it. Loading the normal image may resize the
 * button, and each resize through setContentSize() centres the title again. Nothing about the look
 * is cached, so a state change takes effect at the next draw.
 */
#include "engine/ui/Button.h"

namespace rr::ui {
namespace {

// A held button without a pressed image is drawn this much darker; a non-bright one without a disabled
// image this much greyer.
constexpr unsigned kPressedShade = 190;
constexpr unsigned kDisabledShade = 128;

} // namespace

RefPtr<Button> Button::create() {
    RefPtr<Button> button(new Button);
    return button->init() ? button : nullptr;
}

RefPtr<Button> Button::create(const std::string& normal, const std::string& pressed,
                              const std::string& disabled, TextureResType type) {
    RefPtr<Button> button = create();
    if (button) {
        button->loadTextures(normal, pressed, disabled, type);
    }
    return button;
}

Button::Button() = default;

bool Button::init() {
    setTouchEnabled(true);
    return true;
}

void Button::loadTextureNormal(const std::string& name, TextureResType type) {
    m_normal.load(name, type);
    adaptToNormalImage();
}

void Button::loadTexturePressed(const std::string& name, TextureResType type) {
    m_pressed.load(name, type);
}

void Button::loadTextureDisabled(const std::string& name, TextureResType type) {
    m_disabled.load(name, type);
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
    loadTextureNormal(normal, type);
    loadTexturePressed(pressed, type);
    loadTextureDisabled(disabled, type);
}

void Button::adaptToNormalImage() {
    // The flag reads backwards: true means the image decides the size. An empty normal image
    // leaves the size as it was.
    if (isIgnoreContentAdaptWithSize() && m_normal.isLoaded()) {
        setContentSize(m_normal.getSize());
    }
}

void Button::ignoreContentAdaptWithSize(bool ignore) {
    Widget::ignoreContentAdaptWithSize(ignore);
    adaptToNormalImage();
}

void Button::setContentSize(const Size& size) {
    // The base call goes first because centreTitle() reads the content size: 200 by 80 puts the
    // title at 100, 40.
    Widget::setContentSize(size);
    centreTitle();
}

// The title setters come through here and create the label; the getters do not, and answer with
// defaults while there is none.
Text* Button::titleLabel() {
    if (!m_title) {
        m_title = Text::create();
        // Z-order 1 puts the title in front of children added at 0.
        addChild(m_title.get(), 1);
        centreTitle();
    }
    return m_title.get();
}

void Button::centreTitle() {
    if (m_title) {
        const Size& size = getContentSize();
        m_title->setPosition(size.width * 0.5f, size.height * 0.5f);
    }
}

void Button::setTitleText(const std::string& text) {
    titleLabel()->setString(text);
}

std::string Button::getTitleText() const {
    return m_title ? m_title->getString() : std::string();
}

void Button::setTitleFontSize(int size) {
    titleLabel()->setFontSize(size);
}

int Button::getTitleFontSize() const {
    return m_title ? m_title->getFontSize() : Text::kDefaultFontSize;
}

void Button::setTitleColor(const Color3B& color) {
    titleLabel()->setTextColor(color);
}

Color3B Button::getTitleColor() const {
    if (!m_title) {
        return {};
    }
    const Color4B& c = m_title->getTextColor();
    return {c.r, c.g, c.b};
}

void Button::setTitleFontName(const std::string& fontName) {
    titleLabel()->setFontName(fontName);
}

// Disabled or non-bright wins over highlighted, so a held button that gets disabled shows the
// disabled look. The tint starts as the node's colour and is shaded only when the state's own
// image is not loaded. The result is never null, but the normal image it falls back to may be
// empty.
const WidgetImage* Button::currentImage(Color3B& tint) const {
    tint = getColor();
    if (!isEnabled() || !isBright()) {
        if (m_disabled.isLoaded()) {
            return &m_disabled;
        }
        tint = shade(tint, kDisabledShade);
        return &m_normal;
    }
    if (isHighlighted()) {
        if (m_pressed.isLoaded()) {
            return &m_pressed;
        }
        tint = shade(tint, kPressedShade);
    }
    return &m_normal;
}

// Visits all three images, loaded or not, so the visitor must cope with empty ones.
void Button::forEachImage(const std::function<void(WidgetImage&)>& visit) {
    visit(m_normal);
    visit(m_pressed);
    visit(m_disabled);
}

void Button::draw(Renderer* renderer, const AffineTransform& transform, uint32_t) {
    Color3B tint;
    const WidgetImage* image = currentImage(tint);
    const Size& size = getContentSize();
    // The image gets the whole content rectangle, which is how a size set by hand stretches it.
    image->draw(renderer, transform, Rect(0, 0, size.width, size.height),
                Color4B{tint.r, tint.g, tint.b, m_displayedOpacity}, getGlobalZOrder());
}

} // namespace rr::ui
