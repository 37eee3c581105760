#pragma once

#include "engine/base/Geometry.h"

#include <GLES2/gl2.h>

#include <array>
#include <string>

namespace rr {

// Attribute slots shared by every program, so switching programs never needs a new lookup.
enum GlAttribute : GLuint { kAttribPosition = 0, kAttribTexCoord = 1, kAttribColor = 2 };

// A column-major 4x4 matrix as GL takes it.
using GlMatrix = std::array<GLfloat, 16>;

// The matrix of a 2D affine transform followed by `projection`.
GlMatrix multiply(const GlMatrix& projection, const AffineTransform& transform);
// Maps the rectangle (left, bottom, width, height) onto clip space.
GlMatrix orthographic(float left, float bottom, float width, float height);

// A linked vertex + fragment shader pair with its matrix, colour and sampler uniforms.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // False (with the compiler's log in `error`) when the sources do not compile or link.
    bool build(const char* vertexSource, const char* fragmentSource, std::string& error);
    void use() const { glUseProgram(m_program); }
    GLuint name() const { return m_program; }
    GLint matrixLocation() const { return m_matrix; }
    GLint colorLocation() const { return m_color; }

private:
    GLuint m_program = 0;
    GLint m_matrix = -1;
    GLint m_color = -1;
};

} // namespace rr
