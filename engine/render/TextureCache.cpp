/*
 * Keeps one texture per resolved path, so different names for the same file share it. A miss reads
 * the file and has the renderer decode it, which needs setRenderer to have been called before.
 */
#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"

namespace rr {

TextureCache* TextureCache::getInstance() {
    static TextureCache* instance = new TextureCache;
    return instance;
}

RefPtr<Texture> TextureCache::addImage(const std::string& name) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(name);
    if (path.empty()) {
        Log::error("texture", "image file not found [%s]", name.c_str());
        return nullptr;
    }
    if (auto found = m_textures.find(path); found != m_textures.end()) {
        return found->second;
    }
    // The size starts at 0 by 0, for loadTexture to fill in.
    RefPtr<Texture> texture = Texture::create(path, 0, 0);
    if (!m_renderer || !m_renderer->loadTexture(*texture, FileUtils::getInstance()->getDataFromFile(path))) {
        Log::error("texture", "cannot read image [%s]", path.c_str());
        return nullptr;
    }
    m_textures[path] = texture;
    return texture;
}

void TextureCache::removeTexture(const std::string& name) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(name);
    // A file that can no longer be found has no resolved path; the name itself still matches if it
    // is the full path used as key.
    m_textures.erase(path.empty() ? name : path);
}

} // namespace rr
