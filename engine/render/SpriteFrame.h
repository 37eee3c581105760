#pragma once

#include "engine/base/Geometry.h"
#include "engine/render/Texture.h"

namespace rr {

// A rectangle of a texture, in pixels with y from the top of the image (as sheets store it).
class SpriteFrame : public Ref {
public:
    static RefPtr<SpriteFrame> create(RefPtr<Texture> texture, const Rect& rectInPixels);

    Texture* getTexture() const { return m_texture.get(); }
    const Rect& getRect() const { return m_rect; }
    Size getOriginalSize() const { return m_rect.size; }

private:
    SpriteFrame(RefPtr<Texture> texture, const Rect& rect) : m_texture(std::move(texture)), m_rect(rect) {}
    RefPtr<Texture> m_texture;
    Rect m_rect;
};

} // namespace rr
