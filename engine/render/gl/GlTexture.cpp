#include "engine/render/gl/GlTexture.h"

#include <SDL2/SDL.h>

namespace rr {
namespace {

GLint glFilter(TextureFilter filter) {
    return filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
}

GLint glWrap(TextureWrap wrap) {
    return wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
}

} // namespace

GlTextureData::~GlTextureData() {
    if (m_owned && !m_context.expired()) {
        glDeleteTextures(1, &m_name);
    }
}

void applyTexParams(const TexParams& params) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, glFilter(params.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, glFilter(params.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, glWrap(params.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, glWrap(params.wrapT));
}

bool uploadSurface(Texture& texture, SDL_Surface* surface, const std::shared_ptr<GlContextToken>& context) {
    // Decoded PNGs with alpha already come as RGBA: no second copy of a large sheet at load time.
    bool ready = surface->format->format == SDL_PIXELFORMAT_RGBA32 && surface->pitch == surface->w * 4;
    SDL_Surface* rgba = ready ? surface : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        return false;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Rows go up in the order SDL stores them, top first, which is what v = 0 at the top expects.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    texture.takeParamsChanged();
    applyTexParams(texture.getTexParameters());
    texture.setSize(rgba->w, rgba->h);
    texture.setBackendData(std::make_unique<GlTextureData>(name, context));
    if (rgba != surface) {
        SDL_FreeSurface(rgba);
    }
    return true;
}

} // namespace rr
