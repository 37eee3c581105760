/*
 * Makes a frame for a rectangle of a texture, or null when the texture is null.
 */
#include "engine/render/SpriteFrame.h"

namespace rr {

RefPtr<SpriteFrame> SpriteFrame::create(RefPtr<Texture> texture, const Rect& rectInPixels) {
    if (!texture) {
        return nullptr;
    }
    return RefPtr<SpriteFrame>(new SpriteFrame(std::move(texture), rectInPixels));
}

} // namespace rr
