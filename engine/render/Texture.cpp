/*
 * Creates textures already held by a RefPtr, as the constructor is private.
 */
#include "engine/render/Texture.h"

namespace rr {

RefPtr<Texture> Texture::create(const std::string& path, int width, int height) {
    return RefPtr<Texture>(new Texture(path, width, height));
}

} // namespace rr
