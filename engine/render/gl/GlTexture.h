#pragma once

#include "engine/render/Texture.h"

#include <GLES2/gl2.h>

#include <memory>

struct SDL_Surface;

namespace rr {

// Stands for one GL context: textures made in it hold it weakly, so a texture that outlives its
// context (a cache emptied after the window closed) neither deletes a name nor draws with one.
struct GlContextToken {};

// The GL texture name of a Texture. A borrowed name (the renderer's white stand-in) is not deleted.
class GlTextureData : public Texture::BackendData {
public:
    GlTextureData(GLuint name, std::weak_ptr<GlContextToken> context, bool owned = true)
        : m_name(name), m_context(std::move(context)), m_owned(owned) {}
    ~GlTextureData() override;
    GLuint name() const { return m_name; }
    bool belongsTo(const std::shared_ptr<GlContextToken>& context) const {
        return m_context.lock() == context;
    }

private:
    GLuint m_name;
    std::weak_ptr<GlContextToken> m_context;
    bool m_owned;
};

// Uploads the surface's pixels (any format; converted to RGBA) as the texture's GL texture and sets its
// size. False when the surface cannot be converted.
bool uploadSurface(Texture& texture, SDL_Surface* surface, const std::shared_ptr<GlContextToken>& context);

// Applies filtering and wrapping to the bound texture.
void applyTexParams(const TexParams& params);

} // namespace rr
