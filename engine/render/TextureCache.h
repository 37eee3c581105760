#pragma once

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <string>
#include <unordered_map>

namespace rr {

// Textures by full path, loaded once through the current renderer.
class TextureCache {
public:
    static TextureCache* getInstance();

    // Resolves the name through the file search; null (and a log line) when missing or unreadable.
    RefPtr<Texture> addImage(const std::string& name);
    // Forgets one texture, so the next addImage reads the file again (it changed on disk).
    void removeTexture(const std::string& name);
    void removeAllTextures() { m_textures.clear(); }
    // The renderer that decodes images for new textures (the Director hands over its own); null: none
    // can be loaded.
    void setRenderer(Renderer* renderer) { m_renderer = renderer; }

private:
    std::unordered_map<std::string, RefPtr<Texture>> m_textures;
    Renderer* m_renderer = nullptr;
};

} // namespace rr
