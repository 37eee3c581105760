/*
 * Keeps a colour texture attached to a framebuffer object and draws it over another framebuffer as
 * one full-screen strip. bind makes the objects on demand through create and drops them through
 * release when the size changes; copyTo uses the texture, buffer, program and size that create
 * left behind, so it must follow a successful bind. A failed create is remembered, and later binds
 * return false at once. Making or releasing the objects clears the flag for a kept picture, and
 * the caller sets it.
 */
#include "engine/render/gl/GlRetainedFrame.h"

#include "engine/base/Log.h"

#include <string>

namespace rr {
namespace {

constexpr const char* kTag = "render";

const char* kCopyVertexSource = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";

// Texel for pixel: nearest sampling at the pixel centres, at full precision where the GPU has it.
const char* kCopyFragmentSource = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

// The whole clip space as a strip, with the texture's rows bottom first, as the framebuffer drew them.
const GLfloat kScreenStrip[] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};

} // namespace

GlRetainedFrame::~GlRetainedFrame() {
    release();
}

// Zeroed names make a second call delete nothing, and the checks let it clean up after a create
// that stopped halfway. The program and m_failed are left alone, so a resize does not compile the
// shaders again.
void GlRetainedFrame::release() {
    if (m_framebuffer) {
        glDeleteFramebuffers(1, &m_framebuffer);
    }
    if (m_texture) {
        glDeleteTextures(1, &m_texture);
    }
    if (m_vertexBuffer) {
        glDeleteBuffers(1, &m_vertexBuffer);
    }
    m_framebuffer = m_texture = m_vertexBuffer = 0;
    m_width = m_height = 0;
    m_holdsLastFrame = false;
}

bool GlRetainedFrame::bind(int width, int height) {
    if (m_failed) {
        return false;
    }
    if (m_framebuffer && (width != m_width || height != m_height)) {
        release();
    }
    if (!m_framebuffer && !create(width, height)) {
        release();
        m_failed = true;
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    return true;
}

bool GlRetainedFrame::create(int width, int height) {
    std::string error;
    if (!m_program.name() && !m_program.build(kCopyVertexSource, kCopyFragmentSource, error)) {
        Log::warning(kTag, "no partial redraws: the copy shader does not build (%s)", error.c_str());
        return false;
    }
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has a single level, while GL's default minifying filter reads mipmaps and would
    // leave it incomplete. ES 2.0 also needs edge clamping for sizes that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::warning(kTag, "no partial redraws: the framebuffer is incomplete (0x%04x)", status);
        return false;
    }
    glGenBuffers(1, &m_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof kScreenStrip, kScreenStrip, GL_STATIC_DRAW);
    m_width = width;
    m_height = height;
    m_holdsLastFrame = false;
    return true;
}

void GlRetainedFrame::copyTo(GLuint screen) {
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
    glViewport(0, 0, m_width, m_height);
    // A clip left on would cut the copy, and blending would mix the picture with what the screen
    // held.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    m_program.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glDisableVertexAttribArray(kAttribColor);
    glEnableVertexAttribArray(kAttribPosition);
    glEnableVertexAttribArray(kAttribTexCoord);
    // A vertex is four floats, 16 bytes: position at offset 0, texture coordinate at offset 8,
    // both counted within the buffer bound above.
    glVertexAttribPointer(kAttribPosition, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), nullptr);
    glVertexAttribPointer(kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat),
                          reinterpret_cast<const void*>(2 * sizeof(GLfloat)));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

} // namespace rr
