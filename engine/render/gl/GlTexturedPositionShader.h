#pragma once

#include "engine/render/Renderer.h"
#include "engine/render/gl/GlProgram.h"

namespace rr {

class GlRenderer;

// Positions and texture coordinates straight from the caller's arrays (client-side vertex arrays, no
// copy), one colour for the whole draw.
class GlTexturedPositionShader : public TexturedPositionShader {
public:
    explicit GlTexturedPositionShader(GlRenderer& renderer) : m_renderer(renderer) {}
    bool build(std::string& error);
    // Positions and texture coordinates through the matrix, nothing else: also the vertex stage of the
    // renderer's batches drawn without a colour.
    static const char* vertexSource();

    void use(const AffineTransform& modelToWorld) override;
    void setColor(const Color4B& color) override;
    void bindTexture(Texture* texture) override;
    void drawTriangleStrip(const Vec2* positions, const Vec2* texCoords, int count) override;

private:
    GlRenderer& m_renderer;
    GlProgram m_program;
    AffineTransform m_modelToWorld;
    Texture* m_texture = nullptr;
    // An opaque texture at full opacity covers what is under it: drawn without blending.
    bool m_textureOpaque = false;
    bool m_colorOpaque = true;
};

} // namespace rr
