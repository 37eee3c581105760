#pragma once

#include "engine/render/gl/GlProgram.h"

#include <GLES2/gl2.h>

namespace rr {

// The picture of the last frame, kept in a framebuffer object so that a frame which changes a small
// part of the screen redraws only that part and then copies the whole picture to the screen. The window
// surface's own back buffer cannot serve: after a swap its content is undefined on most drivers.
// Belongs to the current GL context.
class GlRetainedFrame {
public:
    GlRetainedFrame() = default;
    ~GlRetainedFrame();
    GlRetainedFrame(const GlRetainedFrame&) = delete;
    GlRetainedFrame& operator=(const GlRetainedFrame&) = delete;

    // Makes the framebuffer current, at the drawable's size (made on first use, remade on a new size,
    // which loses the picture); false (logged once) when the driver cannot make one.
    bool bind(int width, int height);
    // Copies the picture over the whole of `screen`, the framebuffer the window shows, and leaves it bound.
    // Blending is off afterwards and the vertex attributes point elsewhere.
    void copyTo(GLuint screen);

    // Whether the framebuffer holds the last frame drawn (what a partial frame draws over).
    bool holdsLastFrame() const { return m_holdsLastFrame; }
    void setHoldsLastFrame(bool holds) { m_holdsLastFrame = holds; }

private:
    bool create(int width, int height);
    void release();

    GLuint m_framebuffer = 0;
    GLuint m_texture = 0;
    GLuint m_vertexBuffer = 0;
    GlProgram m_program;
    int m_width = 0;
    int m_height = 0;
    bool m_failed = false;
    bool m_holdsLastFrame = false;
};

} // namespace rr
