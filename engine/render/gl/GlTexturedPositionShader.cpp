#include "engine/render/gl/GlTexturedPositionShader.h"

#include "engine/render/gl/GlRenderer.h"

namespace rr {
namespace {

const char* kVertexSource = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_matrix;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_matrix * vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";

const char* kFragmentSource = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform vec4 u_color;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * u_color;
}
)";

} // namespace

const char* GlTexturedPositionShader::vertexSource() {
    return kVertexSource;
}

bool GlTexturedPositionShader::build(std::string& error) {
    if (!m_program.build(vertexSource(), kFragmentSource, error)) {
        return false;
    }
    // GL starts uniforms at zero, which would draw transparent black. White leaves the texture as
    // it is and agrees with m_colorOpaque starting true.
    glUniform4f(m_program.colorLocation(), 1, 1, 1, 1);
    return true;
}

void GlTexturedPositionShader::use(const AffineTransform& modelToWorld) {
    m_renderer.leaveSpriteState();
    m_program.use();
    m_modelToWorld = modelToWorld;
    m_texture = nullptr; // each command binds its own
    GlMatrix matrix = multiply(m_renderer.projection(), modelToWorld);
    glUniformMatrix4fv(m_program.matrixLocation(), 1, GL_FALSE, matrix.data());
}

void GlTexturedPositionShader::setColor(const Color4B& color) {
    m_colorOpaque = color.a == 255;
    m_program.use();
    glUniform4f(m_program.colorLocation(), color.r / 255.0f, color.g / 255.0f, color.b / 255.0f,
                color.a / 255.0f);
}

void GlTexturedPositionShader::bindTexture(Texture* texture) {
    m_texture = texture;
    m_textureOpaque = !texture || texture->isOpaque();
    m_renderer.bindTexture(texture);
}

void GlTexturedPositionShader::drawTriangleStrip(const Vec2* positions, const Vec2* texCoords, int count) {
    // Counted even when empty, as the headless renderer does, so both report the same numbers.
    m_renderer.countDrawCall();
    if (count < 3 || !positions || !texCoords) {
        return;
    }
    m_renderer.countStrip(positions, count, m_modelToWorld);
    m_renderer.leaveSpriteState();
    m_renderer.setBlending(!(m_textureOpaque && m_colorOpaque));
    m_program.use();
    // Client-side arrays: with a buffer bound the pointers would be read as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(kAttribPosition);
    glEnableVertexAttribArray(kAttribTexCoord);
    glDisableVertexAttribArray(kAttribColor);
    glVertexAttribPointer(kAttribPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), positions);
    glVertexAttribPointer(kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), texCoords);
    // Texels laid one to one onto pixels are sampled at the nearest, which a software rasteriser does at
    // about half the cost of linear filtering. Off the pixel centres that shows the picture shifted by
    // under half a pixel, where linear filtering would blur it by averaging neighbouring texels.
    const bool pointSampled = m_texture && m_renderer.stripTexelsMatchPixels(positions, texCoords, count,
                                                                             m_modelToWorld, *m_texture);
    if (pointSampled) {
        m_renderer.beginPointSampling();
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
    if (pointSampled) {
        m_renderer.endPointSampling(*m_texture);
    }
}

} // namespace rr
