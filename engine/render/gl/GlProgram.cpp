/*
 * Builds a shader program from two sources and computes the column-major matrices for its vertex
 * stage. Building compiles both shaders, links them with fixed attribute locations, then looks up
 * the uniforms; a failure at any step puts the GL log into the caller's error string. All of it
 * but the matrix functions needs a current GL context.
 */
#include "engine/render/gl/GlProgram.h"

#include <vector>

namespace rr {
namespace {

GLuint compile(GLenum type, const char* source, std::string& error) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) {
        return shader;
    }
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed char, so an empty log still reads as a terminated string.
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1));
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = log.data();
    glDeleteShader(shader);
    return 0;
}

} // namespace

// Returns p * t: a point goes through t first, then p. Element (row, column) lies at column * 4 +
// row.
GlMatrix multiply(const GlMatrix& p, const AffineTransform& t) {
    // The affine transform as a 4x4 matrix, columns (a b 0 0) (c d 0 0) (0 0 1 0) (tx ty 0 1).
    const GLfloat m[16] = {t.a, t.b, 0, 0, t.c, t.d, 0, 0, 0, 0, 1, 0, t.tx, t.ty, 0, 1};
    GlMatrix out{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            GLfloat sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += p[k * 4 + row] * m[column * 4 + k];
            }
            out[column * 4 + row] = sum;
        }
    }
    return out;
}

// Maps the rectangle to -1..1 on both axes; width and height must not be zero. With left 100 and
// width 800, m[12] is -1.25, so x 100 gives 0.25 - 1.25 = -1 and x 900 gives 1.
GlMatrix orthographic(float left, float bottom, float width, float height) {
    GlMatrix m{};
    m[0] = 2.0f / width;
    m[5] = 2.0f / height;
    m[10] = -1;
    m[12] = -1 - 2.0f * left / width;
    m[13] = -1 - 2.0f * bottom / height;
    m[15] = 1;
    return m;
}

GlProgram::~GlProgram() {
    if (m_program) {
        glDeleteProgram(m_program);
    }
}

bool GlProgram::build(const char* vertexSource, const char* fragmentSource, std::string& error) {
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vertex) {
        return false;
    }
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fragment) {
        glDeleteShader(vertex);
        return false;
    }
    m_program = glCreateProgram();
    glAttachShader(m_program, vertex);
    glAttachShader(m_program, fragment);
    // Locations take effect at the next link, so they are bound before glLinkProgram.
    glBindAttribLocation(m_program, kAttribPosition, "a_position");
    glBindAttribLocation(m_program, kAttribTexCoord, "a_texCoord");
    glBindAttribLocation(m_program, kAttribColor, "a_color");
    glLinkProgram(m_program);
    // An attached shader is only flagged here; GL frees it once the program goes.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(m_program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetProgramInfoLog(m_program, sizeof log, nullptr, log);
        error = log;
        glDeleteProgram(m_program);
        // Zeroed so the destructor does not delete the name again.
        m_program = 0;
        return false;
    }
    m_matrix = glGetUniformLocation(m_program, "u_matrix");
    m_color = glGetUniformLocation(m_program, "u_color");
    // glUniform1i writes to the program in use, so this one is made current first, and it stays so
    // on return. The sampler reads texture unit 0.
    glUseProgram(m_program);
    glUniform1i(glGetUniformLocation(m_program, "u_texture"), 0);
    return true;
}

} // namespace rr
