/*
 * Draws one sprite frame as a quad over the node's content rectangle. Whatever the source, a file,
 * a texture or a named frame, it ends in setSpriteFrame(SpriteFrame*), which stores the frame and
 * sets the content size from it. draw() then reads that size for the corners and the frame's
 * rectangle for the texture coordinates. A failed lookup by name or file returns false and leaves
 * the present picture in place.
 */
#include "engine/scene/Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace rr {

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

RefPtr<Sprite> Sprite::create() {
    return RefPtr<Sprite>(new Sprite);
}

RefPtr<Sprite> Sprite::create(const std::string& file) {
    RefPtr<Sprite> sprite(new Sprite);
    return sprite->setTexture(file) ? sprite : nullptr;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName) {
    RefPtr<Sprite> sprite(new Sprite);
    return sprite->setSpriteFrame(frameName) ? sprite : nullptr;
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        return nullptr;
    }
    RefPtr<Sprite> sprite(new Sprite);
    sprite->setSpriteFrame(frame);
    return sprite;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture* texture) {
    if (!texture) {
        return nullptr;
    }
    RefPtr<Sprite> sprite(new Sprite);
    sprite->setTexture(texture);
    return sprite;
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        Log::error("sprite", "sprite frame not found [%s]", frameName.c_str());
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // Marked here because the new frame may have the same size as the old one, and then the size
    // gives no sign of the change.
    if (frame != m_frame.get()) {
        FrameDirty::mark();
    }
    m_frame = frame;
    setContentSize(frame ? frame->getOriginalSize() : Size());
}

bool Sprite::setTexture(const std::string& file) {
    RefPtr<Texture> texture = TextureCache::getInstance()->addImage(file);
    if (!texture) {
        return false;
    }
    setTexture(texture.get());
    return true;
}

void Sprite::setTexture(Texture* texture) {
    if (!texture) {
        setSpriteFrame(nullptr);
        return;
    }
    // The new frame is a temporary that lives to the end of this statement, long enough for
    // m_frame to take its own reference.
    setSpriteFrame(SpriteFrame::create(
                       texture, Rect(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh())))
                       .get());
}

void Sprite::draw(Renderer* renderer, const AffineTransform& transform, uint32_t) {
    Texture* texture = getTexture();
    // A null texture also covers a sprite without a frame, so m_frame can be used below; the size
    // checks prevent dividing by zero.
    if (!renderer || !texture || texture->getPixelsWide() == 0 || texture->getPixelsHigh() == 0) {
        return;
    }
    const Size& size = getContentSize();
    const Rect& rect = m_frame->getRect();
    float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
    float u0 = rect.getMinX() / tw, u1 = rect.getMaxX() / tw;
    float vTop = rect.getMinY() / th, vBottom = rect.getMaxY() / th;
    // Mirrors the picture, not the corners: a rectangle from x 64 to 96 in a texture 256 wide has
    // u 0.25 to 0.375, and flipped 0.375 to 0.25.
    if (m_flippedX) {
        std::swap(u0, u1);
    }
    Quad quad;
    Vec2 bl = transform.apply({0, 0}), br = transform.apply({size.width, 0});
    Vec2 tl = transform.apply({0, size.height}), tr = transform.apply({size.width, size.height});
    quad.corners[0] = {bl.x, bl.y, u0, vBottom};
    quad.corners[1] = {br.x, br.y, u1, vBottom};
    quad.corners[2] = {tl.x, tl.y, u0, vTop};
    quad.corners[3] = {tr.x, tr.y, u1, vTop};
    const Color3B& c = getColor();
    quad.color = {c.r, c.g, c.b, m_displayedOpacity};
    renderer->submitQuad(texture, quad, getGlobalZOrder(), m_blend);
}

} // namespace rr
