#include "engine/ui/WidgetImage.h"

#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/SolidPng.h"

namespace rr::ui {

bool WidgetImage::load(const std::string& name, TextureResType type) {
    m_name = name;
    m_type = type;
    m_frame = nullptr;
    if (name.empty()) {
        return true;
    }
    if (type == TextureResType::PLIST) {
        m_frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        if (!m_frame) {
            Log::error("ui", "sprite frame not found [%s]", name.c_str());
        }
    } else if (RefPtr<Texture> texture = TextureCache::getInstance()->addImage(name)) {
        Rect whole(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
        m_frame = SpriteFrame::create(texture, whole);
    }
    return m_frame != nullptr;
}

void WidgetImage::setFrame(SpriteFrame* frame) {
    m_frame = frame;
    m_name.clear();
}

void WidgetImage::clear() {
    m_frame = nullptr;
    m_name.clear();
}

void WidgetImage::draw(Renderer* renderer, const AffineTransform& transform, const Rect& rect,
                       const Color4B& color, float globalZOrder, float from, float to) const {
    if (!m_frame || to <= from) {
        return;
    }
    const Rect& frameRect = m_frame->getRect();
    Rect part(frameRect.getMinX() + from * frameRect.size.width, frameRect.getMinY(),
              (to - from) * frameRect.size.width, frameRect.size.height);
    Rect target(rect.getMinX() + from * rect.size.width, rect.getMinY(), (to - from) * rect.size.width,
                rect.size.height);
    drawTextureRect(renderer, transform, m_frame->getTexture(), part, target, color, globalZOrder);
}

void drawTextureRect(Renderer* renderer, const AffineTransform& transform, Texture* texture,
                     const Rect& texRect, const Rect& rect, const Color4B& color, float globalZOrder) {
    if (!renderer || !texture || texture->getPixelsWide() == 0 || texture->getPixelsHigh() == 0 ||
        color.a == 0) {
        return;
    }
    float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
    float u0 = texRect.getMinX() / tw, u1 = texRect.getMaxX() / tw;
    float vTop = texRect.getMinY() / th, vBottom = texRect.getMaxY() / th;
    Vec2 bl = transform.apply({rect.getMinX(), rect.getMinY()});
    Vec2 br = transform.apply({rect.getMaxX(), rect.getMinY()});
    Vec2 tl = transform.apply({rect.getMinX(), rect.getMaxY()});
    Vec2 tr = transform.apply({rect.getMaxX(), rect.getMaxY()});
    Quad quad;
    quad.corners[0] = {bl.x, bl.y, u0, vBottom};
    quad.corners[1] = {br.x, br.y, u1, vBottom};
    quad.corners[2] = {tl.x, tl.y, u0, vTop};
    quad.corners[3] = {tr.x, tr.y, u1, vTop};
    quad.color = color;
    renderer->submitQuad(texture, quad, globalZOrder, BlendMode::Alpha);
}

Texture* whiteTexture(Renderer* renderer) {
    // One per renderer, as a backend keeps its own pixels in the texture. Never destroyed: the backend
    // may be gone by the end of the process.
    static RefPtr<Texture>* texture = new RefPtr<Texture>;
    static Renderer* loadedWith = nullptr;
    if (!renderer) {
        return nullptr;
    }
    if (loadedWith != renderer) {
        loadedWith = renderer;
        *texture = Texture::create("<white>", 1, 1);
        if (!renderer->loadTexture(**texture, encodeSolidPng(1, 1, Color4B{255, 255, 255, 255}))) {
            Log::error("ui", "renderer cannot load the solid fill texture");
            texture->reset();
        }
    }
    return texture->get();
}

Color3B shade(const Color3B& color, unsigned factor) {
    auto channel = [factor](unsigned char c) { return static_cast<unsigned char>(c * factor / 255); };
    return {channel(color.r), channel(color.g), channel(color.b)};
}

} // namespace rr::ui
