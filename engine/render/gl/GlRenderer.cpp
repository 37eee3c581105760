#include "engine/render/gl/GlRenderer.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/VisibleTexels.h"
#include "engine/render/gl/GlTexturedPositionShader.h"
#include "engine/render/gl/PictureDecodes.h"
#include "engine/render/gl/ScreenshotPng.h"
#include "engine/render/null/NullRenderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <system_error>
#include <utility>

namespace rr {
namespace {

constexpr const char* kTag = "render";

// Corners bottom-left, bottom-right, top-left, top-right of an axis-aligned rectangle (scaled or
// mirrored, not turned), with u along x and v along y.
bool isUpright(const QuadVertex* c) {
    return c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[2].x && c[1].x == c[3].x && c[0].u == c[2].u &&
           c[1].u == c[3].u && c[0].v == c[1].v && c[2].v == c[3].v;
}

// 16-bit indices reach 65536 vertices: a longer batch goes out in several draws.
constexpr size_t kMaxQuadsPerDraw = 16384;
constexpr size_t kTextCacheSize = 64;
// A frame that changes at most this share of the screen redraws only its changed box (see endFrame).
constexpr int kPartialShareDivisor = 4;

const char* kSpriteVertexSource = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_matrix;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_Position = u_matrix * vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

const char* kSpriteFragmentSource = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// For batches drawn in their textures' own colours: no colour to interpolate or multiply, which on a
// software rasteriser is a good part of a pixel's cost (the vertex stage is the terrain shader's).
const char* kPlainFragmentSource = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

// For a picture (Renderer::beginPicture): a texel drawn opaque in its own colour, its fade left to the
// blend; one mostly see-through leaves the pixel to the quads behind.
const char* kPictureFragmentSource = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    vec4 texel = texture2D(u_texture, v_texCoord);
    if (texel.a < 0.5) {
        discard;
    }
    gl_FragColor = vec4(texel.rgb * v_color.rgb, 1.0);
}
)";

// Text textures are named by what was rendered; the name is not a file.
constexpr const char* kTextPath = "<text>";

} // namespace

std::unique_ptr<GlRenderer> GlRenderer::create(int drawableWidth, int drawableHeight) {
    std::unique_ptr<GlRenderer> renderer(new GlRenderer);
    std::string error;
    if (!renderer->buildGl(error)) {
        Log::error(kTag, "cannot set up OpenGL ES drawing: %s", error.c_str());
        return nullptr;
    }
    renderer->setDrawableSize(drawableWidth, drawableHeight);
    return renderer;
}

std::unique_ptr<GlRenderer> GlRenderer::createUnattached(int drawableWidth, int drawableHeight) {
    std::unique_ptr<GlRenderer> renderer(new GlRenderer);
    renderer->m_attached = false;
    renderer->m_textAtlas.deferUploads();
    renderer->setDrawableSize(drawableWidth, drawableHeight);
    return renderer;
}

GlRenderer::GlRenderer() : m_context(std::make_shared<GlContextToken>()), m_textAtlas(m_context) {}

GlRenderer::~GlRenderer() {
    m_textOrder.clear();
    m_textIndex.clear();
    m_textAtlas.clear();
    for (auto& [texture, decoded] : m_pendingPictures) {
        SDL_FreeSurface(decoded.surface);
    }
    if (m_built) {
        GLuint buffers[2] = {m_vertexBuffer, m_indexBuffer};
        glDeleteBuffers(2, buffers);
        glDeleteTextures(1, &m_whiteTexture);
    }
}

void GlRenderer::attach() {
    if (m_attached) {
        return;
    }
    m_attached = true;
    m_textAtlas.attach();
    for (auto& [texture, decoded] : m_pendingPictures) {
        uploadDecoded(*texture, decoded);
    }
    m_pendingPictures.clear();
}

bool GlRenderer::buildGl(std::string& error) {
    m_built = true;
    if (!m_spriteProgram.build(kSpriteVertexSource, kSpriteFragmentSource, error) ||
        !m_plainProgram.build(GlTexturedPositionShader::vertexSource(), kPlainFragmentSource, error)) {
        return false;
    }
    std::vector<GLushort> indices(kMaxQuadsPerDraw * 6);
    for (size_t q = 0; q < kMaxQuadsPerDraw; ++q) {
        // Corners come bottom-left, bottom-right, top-left, top-right.
        const GLushort base = static_cast<GLushort>(q * 4);
        const GLushort quad[6] = {base,
                                  GLushort(base + 1),
                                  GLushort(base + 2),
                                  GLushort(base + 2),
                                  GLushort(base + 1),
                                  GLushort(base + 3)};
        std::copy(quad, quad + 6, indices.begin() + static_cast<std::ptrdiff_t>(q * 6));
    }
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    m_vertexBuffer = buffers[0];
    m_indexBuffer = buffers[1];
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                 indices.data(), GL_STATIC_DRAW);
    m_vertices.reserve(1024);

    const GLubyte white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_whiteTexture);
    glBindTexture(GL_TEXTURE_2D, m_whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    applyTexParams(TexParams{});
    GLint screen = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screen);
    m_screenFramebuffer = static_cast<GLuint>(screen);
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    m_screenHasAlpha = alphaBits > 0;
    if (GLenum status = glGetError(); status != GL_NO_ERROR) {
        error = "GL error " + std::to_string(status);
        return false;
    }
    return true;
}

void GlRenderer::setDrawableSize(int width, int height) {
    m_drawableWidth = std::max(width, 1);
    m_drawableHeight = std::max(height, 1);
}

void GlRenderer::setView(const Rect& visibleArea) {
    m_visibleArea = visibleArea;
    m_queue.setVisibleArea(visibleArea);
}

void GlRenderer::beginFrame() {
    m_damage.beginFrame();
    m_queue.clear();
    m_pendingDrawCalls = 0;
}

void GlRenderer::submitQuad(Texture* texture, const Quad& quad, float globalZOrder, BlendMode blend) {
    if (const GlTextRegion* region = m_textAtlas.regionOf(texture)) {
        Quad onPage = quad;
        placeOnWholePixels(*region, onPage);
        m_damage.addQuad(texture, onPage, globalZOrder, blend, m_visibleArea, m_queue.inPicture());
        Texture* page = GlTextAtlas::placeOnPage(*region, onPage);
        m_queue.addQuad(page, onPage, globalZOrder, blend);
        return;
    }
    const int parts =
        texture ? visibleParts(*texture, quad, m_visibleQuads.data(), int(m_visibleQuads.size())) : -1;
    const Quad* drawn = parts < 0 ? &quad : m_visibleQuads.data();
    for (int i = 0; i < (parts < 0 ? 1 : parts); ++i) {
        m_damage.addQuad(texture, drawn[i], globalZOrder, blend, m_visibleArea, m_queue.inPicture());
        m_queue.addQuad(texture, drawn[i], globalZOrder, blend);
    }
}

void GlRenderer::placeOnWholePixels(const GlTextRegion& region, Quad& quad) const {
    QuadVertex* c = quad.corners;
    if (!isUpright(c)) {
        return;
    }
    // Design units round a text's size, so it is drawn up to a pixel larger or smaller than rasterised:
    // enough to blur every glyph. Along one axis, the ends placed `texels` apart on whole pixels about the
    // same middle, in the same direction.
    auto snap = [](float p0, float p1, float texels, float& to0, float& to1) {
        const float length = p1 - p0;
        if (texels < 1 || std::fabs(texels - std::round(texels)) > 1e-3f ||
            std::fabs(std::fabs(length) - texels) > 1) {
            return false;
        }
        const float direction = length < 0 ? -1.0f : 1.0f;
        to0 = std::round((p0 + p1) / 2 - direction * std::round(texels) / 2);
        to1 = to0 + direction * std::round(texels);
        return true;
    };
    const Vec2 from = toPixels({c[0].x, c[0].y}), across = toPixels({c[1].x, c[1].y}),
               up = toPixels({c[2].x, c[2].y});
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (!snap(from.x, across.x, std::fabs(c[1].u - c[0].u) * float(region.width), x0, x1) ||
        !snap(from.y, up.y, std::fabs(c[2].v - c[0].v) * float(region.height), y0, y1)) {
        return;
    }
    const Vec2 bottomLeft = fromPixels({x0, y0}), topRight = fromPixels({x1, y1});
    c[0].x = c[2].x = bottomLeft.x;
    c[1].x = c[3].x = topRight.x;
    c[0].y = c[1].y = bottomLeft.y;
    c[2].y = c[3].y = topRight.y;
}

int GlRenderer::visibleParts(const Texture& texture, const Quad& quad, Quad* out, int capacity) const {
    const VisibleTexels* visible = texture.getVisibleTexels();
    const QuadVertex* c = quad.corners;
    // An upright quad (scaled or mirrored, not turned) of a picture region stored upright (u along the
    // bottom edge, v along the left one). Upright, a corner where one part meets the middle of another's
    // edge lies exactly on that edge; on a turned quad rounding could leave a pixel there drawn twice.
    if (!visible || !isUpright(c) || c[0].u == c[1].u || c[0].v == c[2].v) {
        return -1;
    }
    const float wide = float(texture.getPixelsWide()), high = float(texture.getPixelsHigh());
    // Texels the quad shows, rounded outwards: the parts below are cut from exactly this area.
    const float u0 = std::min(c[0].u, c[1].u) * wide, u1 = std::max(c[0].u, c[1].u) * wide;
    const float v0 = std::min(c[0].v, c[2].v) * high, v1 = std::max(c[0].v, c[2].v) * high;
    const VisibleTexels::Rect area{int(std::floor(u0)), int(std::floor(v0)), int(std::ceil(u1)),
                                   int(std::ceil(v1))};
    VisibleTexels::Rect parts[kMaxVisibleParts];
    const int count = visible->visibleParts(area, parts, std::min(capacity, kMaxVisibleParts));
    if (count < 0) {
        return -1;
    }
    // A point of the quad at texture coordinates (u, v), and the corner it stands for.
    auto at = [&](float u, float v) {
        const float s = (u - c[0].u) / (c[1].u - c[0].u), t = (v - c[0].v) / (c[2].v - c[0].v);
        return QuadVertex{c[0].x + s * (c[1].x - c[0].x) + t * (c[2].x - c[0].x),
                          c[0].y + s * (c[1].y - c[0].y) + t * (c[2].y - c[0].y), u, v};
    };
    for (int i = 0; i < count; ++i) {
        // Each part cut to the quad's own texture coordinates, its corners in the quad's corner order.
        const float pu0 = std::max(u0, float(parts[i].x0)) / wide,
                    pu1 = std::min(u1, float(parts[i].x1)) / wide;
        const float pv0 = std::max(v0, float(parts[i].y0)) / high,
                    pv1 = std::min(v1, float(parts[i].y1)) / high;
        const float left = c[0].u < c[1].u ? pu0 : pu1, right = c[0].u < c[1].u ? pu1 : pu0;
        const float bottom = c[0].v < c[2].v ? pv0 : pv1, top = c[0].v < c[2].v ? pv1 : pv0;
        out[i] = {{at(left, bottom), at(right, bottom), at(left, top), at(right, top)}, quad.color};
    }
    return count;
}

void GlRenderer::addCommand(CustomCommand* command) {
    m_damage.addCommand(*command);
    m_queue.addCommand(command);
}

TexturedPositionShader* GlRenderer::texturedPositionShader() {
    // Built when first asked for: only the driving scene's ground draws with it, and a start to the menu
    // need not wait for its compiling.
    if (!m_shader && !m_shaderFailed && m_attached) {
        auto shader = std::make_unique<GlTexturedPositionShader>(*this);
        std::string error;
        if (shader->build(error)) {
            m_shader = std::move(shader);
        } else {
            m_shaderFailed = true;
            Log::error(kTag, "the ground shader does not build: %s", error.c_str());
        }
        // Building left its program in use.
        m_spriteStateBound = false;
    }
    return m_shader.get();
}

void GlRenderer::updateProjection() {
    m_projection = orthographic(m_visibleArea.origin.x, m_visibleArea.origin.y, m_visibleArea.size.width,
                                m_visibleArea.size.height);
}

void GlRenderer::invalidate() {
    m_damage.invalidate();
    m_retained.setHoldsLastFrame(false);
    m_screenHoldsLastFrame = false;
}

void GlRenderer::setScreenKeeping(ScreenKeeping keeping) {
    m_screenKeeping = keeping;
    m_screenHoldsLastFrame = false;
    m_damage.invalidate();
}

bool GlRenderer::presentBox(PixelBox& box) const {
    if (m_presentBox) {
        box = m_box;
    }
    return m_presentBox;
}

// A frame that looks like the last one draws nothing (and the backend does not swap). A frame that
// changes a small box draws over the last frame, cut to that box: in the window's back buffer where that
// keeps the last frame, else in the retained picture, which is then copied to the screen. A frame that
// changes more is drawn whole, straight to the screen.
bool GlRenderer::beginTarget(const FrameDamage::Result& damage) {
    m_frameClips = 0;
    m_drawingRetained = false;
    m_lastFramePartial = false;
    m_presentBox = false;
    m_clips.clear();
    bool small = false;
    ScissorBox box{};
    if (damage.kind == FrameDamage::Kind::Area) {
        box = toScissorBox(damage.area);
        // A pixel partly covered by a changed quad may round either way.
        box = {std::max(box.x - 1, 0), std::max(box.y - 1, 0), box.width + 2, box.height + 2};
        small = static_cast<long>(box.width) * box.height * kPartialShareDivisor <=
                static_cast<long>(m_drawableWidth) * m_drawableHeight;
    }
    if (m_screenKeeping != ScreenKeeping::None) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_screenFramebuffer);
        if (small && m_screenHoldsLastFrame) {
            m_lastFramePartial = true;
            m_clips.push_back(box);
            m_frameClips = 1;
        }
        // Drawn whole or not, the frame differs from the one on the window only within the box.
        if (small && m_screenKeeping == ScreenKeeping::WhenCopyingBoxes) {
            m_presentBox = true;
            m_box = {box.x, box.y, std::min(box.width, m_drawableWidth - box.x),
                     std::min(box.height, m_drawableHeight - box.y)};
        }
        return false;
    }
    if (small && m_retained.bind(m_drawableWidth, m_drawableHeight)) {
        m_drawingRetained = true;
        if (m_retained.holdsLastFrame()) {
            m_lastFramePartial = true;
            m_clips.push_back(box);
            m_frameClips = 1;
        }
    }
    if (!m_drawingRetained) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_screenFramebuffer);
        m_retained.setHoldsLastFrame(false);
    }
    return m_drawingRetained;
}

void GlRenderer::endTarget() {
    if (m_clips.size() > m_frameClips) {
        Log::warning(kTag, "%zu clip(s) left open at the end of the frame", m_clips.size() - m_frameClips);
    }
    m_clips.clear();
    m_frameClips = 0;
    glDisable(GL_SCISSOR_TEST);
    if (m_drawingRetained) {
        m_retained.copyTo(m_screenFramebuffer);
        m_retained.setHoldsLastFrame(true);
        m_spriteStateBound = false;
    }
    // A swap under WhenCopyingBoxes leaves the back buffer undefined.
    m_screenHoldsLastFrame = m_screenKeeping == ScreenKeeping::AcrossSwaps || m_presentBox;
}

void GlRenderer::endFrame() {
    m_lastDamage = m_damage.finishFrame(m_visibleArea, m_drawableWidth, m_drawableHeight);
    if (m_lastDamage.kind == FrameDamage::Kind::None) {
        return;
    }
    updateProjection();
    const std::vector<RenderQueue::Batch>& batches = m_queue.buildBatches();
    decodeNewTextures(batches);
    const bool picturesWhole = drawsPicturesWhole(batches);
    uploadVertices(batches, picturesWhole);

    beginTarget(m_lastDamage);
    glViewport(0, 0, m_drawableWidth, m_drawableHeight);
    applyClip();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE); // flipped and mirrored sprites turn their corners the other way round
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    buildBoxClear();
    glEnable(GL_BLEND);
    m_blending = true;
    m_blend = BlendMode::Additive; // so that the call below really sets the state
    setBlend(BlendMode::Alpha);
    m_spriteStateBound = false;

    for (size_t i = 0; i < batches.size(); ++i) {
        const RenderQueue::Batch& batch = batches[i];
        if (batch.picture && picturesWhole) {
            // A picture of several textures is several batches in a row.
            size_t end = i + 1;
            while (end < batches.size() && batches[end].picture == batch.picture) {
                ++end;
            }
            drawPicture(batches, i, end);
            i = end - 1;
        } else if (!batch.command) {
            drawQuads(batch);
        } else if (batch.command->callback) {
            setBlending(true);
            setBlend(BlendMode::Alpha);
            batch.command->callback(batch.command->transform);
        }
    }
    endTarget();
    if (m_decodesAhead) {
        finishDecodesAhead();
    }
    m_drawCalls = m_pendingDrawCalls;
    m_coveredScreens = m_queue.coveredScreens();
    ++m_drawnFrames;
    m_frameDrawn = true;
    // Once per frame, so that a wrong call shows up in the log without slowing every call down.
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        Log::warning(kTag, "GL error 0x%04x in this frame", error);
        while (glGetError() != GL_NO_ERROR) {
        }
    }
}

// Mesa draws a clear cut to a scissor box as a quad, with shaders it compiles the first time for each
// pixel format drawn into. The first frame that changes only a box comes on the first screen after a run:
// compiled there, llvmpipe's LLVM compile (some 5,600 allocations, 1-2 MiB of passing heap; with the
// driver's shader cache cold, some 30,000) left the resident size a step higher mid-drive. Compiled
// instead, by clearing again one pixel that the whole clear has just cleared, on the second frame drawn
// whole on the screen (after start-up's first frame) and on the first frame drawn whole into the kept
// picture, whose format is the framebuffer's own.
void GlRenderer::buildBoxClear() {
    bool& built = m_drawingRetained ? m_retainedBoxClearBuilt : m_boxClearBuilt;
    if (built || !m_clips.empty() || (!m_drawingRetained && m_drawnFrames == 0)) {
        return;
    }
    built = true;
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::uploadVertices(const std::vector<RenderQueue::Batch>& batches, bool picturesWhole) {
    const std::vector<Quad>& quads = m_queue.quads();
    m_vertices.resize(quads.size() * 4);
    for (const RenderQueue::Batch& batch : batches) {
        const bool turned = batch.picture && picturesWhole;
        for (size_t i = 0; i < batch.quadCount; ++i) {
            const Quad& quad = quads[batch.firstQuad + (turned ? batch.quadCount - 1 - i : i)];
            Vertex* out = m_vertices.data() + (batch.firstQuad + i) * 4;
            for (const QuadVertex& corner : quad.corners) {
                *out++ = {corner.x,     corner.y,     corner.u,     corner.v,
                          quad.color.r, quad.color.g, quad.color.b, quad.color.a};
            }
        }
    }
    size_t bytes = m_vertices.size() * sizeof(Vertex);
    if (bytes == 0) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    if (bytes > m_vertexBufferBytes) {
        m_vertexBufferBytes = std::max(bytes, m_vertexBufferBytes * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertexBufferBytes), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), m_vertices.data());
}

void GlRenderer::bindSpriteState(const GlProgram& program) {
    program.use();
    m_spriteStateProgram = &program;
    glUniformMatrix4fv(program.matrixLocation(), 1, GL_FALSE, m_projection.data());
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glEnableVertexAttribArray(kAttribPosition);
    glEnableVertexAttribArray(kAttribTexCoord);
    glEnableVertexAttribArray(kAttribColor);
    m_spriteStateBound = true;
}

void GlRenderer::drawQuads(const RenderQueue::Batch& batch) {
    const GlProgram& program = batch.untinted ? m_plainProgram : m_spriteProgram;
    if (!m_spriteStateBound || m_spriteStateProgram != &program) {
        bindSpriteState(program);
    }
    // What an opaque batch covers is replaced, not mixed: without blending the rasteriser need not read
    // the pixels under it.
    setBlending(!batch.opaque);
    setBlend(batch.blend);
    bindTexture(batch.texture);
    // Texels that land one to one on pixel centres sample the same under nearest filtering as under
    // linear, and far cheaper on a software rasteriser: a background shown at its own size.
    const bool pointSampled = batch.texture &&
                              batch.texture->getTexParameters().magFilter == TextureFilter::Linear &&
                              texelsMatchPixels(batch);
    if (pointSampled) {
        beginPointSampling();
    }
    drawElements(batch);
    if (pointSampled) {
        endPointSampling(*batch.texture);
    }
}

void GlRenderer::drawElements(const RenderQueue::Batch& batch) {
    for (size_t done = 0; done < batch.quadCount; done += kMaxQuadsPerDraw) {
        size_t count = std::min(kMaxQuadsPerDraw, batch.quadCount - done);
        // No base-vertex draws in ES 2.0: the attribute pointers move to the batch's first vertex instead.
        auto offset = reinterpret_cast<const char*>((batch.firstQuad + done) * 4 * sizeof(Vertex));
        glVertexAttribPointer(kAttribPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              offset + offsetof(Vertex, x));
        glVertexAttribPointer(kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              offset + offsetof(Vertex, u));
        glVertexAttribPointer(kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              offset + offsetof(Vertex, r));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT, nullptr);
        countDrawCall();
    }
}

bool GlRenderer::drawsPicturesWhole(const std::vector<RenderQueue::Batch>& batches) {
    if (!m_screenHasAlpha || m_pictureProgramFailed ||
        std::none_of(batches.begin(), batches.end(), [](const RenderQueue::Batch& b) { return b.picture; })) {
        return false;
    }
    if (!m_pictureProgram.name()) {
        // Built when first needed: most screens draw no picture.
        std::string error;
        m_spriteStateBound = false;
        if (!m_pictureProgram.build(kSpriteVertexSource, kPictureFragmentSource, error)) {
            m_pictureProgramFailed = true;
            Log::error(kTag, "the picture shader does not build, pictures are drawn part by part: %s",
                       error.c_str());
            return false;
        }
    }
    return true;
}

// The picture is drawn front-most first: its batches from the last, each one's quads turned round by
// uploadVertices. The alpha channel marks the pixels it has drawn: the box around it is set to 1 - fade,
// and the blend (colour: source x (1 - destination alpha) + destination x destination alpha; alpha:
// source + destination, which the shader's 1 takes to 1) draws the first fragment of a pixel faded once
// over what is there and leaves the pixel alone after that. Then the box is opaque again, as every other
// blend leaves the frame.
void GlRenderer::drawPicture(const std::vector<RenderQueue::Batch>& batches, size_t from, size_t to) {
    const size_t firstQuad = batches[from].firstQuad;
    const size_t endQuad = batches[to - 1].firstQuad + batches[to - 1].quadCount;
    const ScissorBox box = boxAround(firstQuad, endQuad);
    const float fade = float(m_queue.quads()[firstQuad].color.a) / 255.0f;
    glEnable(GL_SCISSOR_TEST);
    glScissor(box.x, box.y, box.width, box.height);
    clearAlpha(1.0f - fade);
    if (!m_spriteStateBound || m_spriteStateProgram != &m_pictureProgram) {
        bindSpriteState(m_pictureProgram);
    }
    setBlending(true);
    glBlendFuncSeparate(GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA, GL_ONE, GL_ONE);
    m_blendStale = true;
    for (size_t i = to; i-- > from;) {
        bindTexture(batches[i].texture);
        drawElements(batches[i]);
    }
    clearAlpha(1.0f);
    applyClip();
}

GlRenderer::ScissorBox GlRenderer::boxAround(size_t firstQuad, size_t endQuad) const {
    const std::vector<Quad>& quads = m_queue.quads();
    const QuadVertex& first = quads[firstQuad].corners[0];
    float minX = first.x, maxX = first.x, minY = first.y, maxY = first.y;
    for (size_t i = firstQuad; i < endQuad; ++i) {
        for (const QuadVertex& corner : quads[i].corners) {
            minX = std::min(minX, corner.x);
            maxX = std::max(maxX, corner.x);
            minY = std::min(minY, corner.y);
            maxY = std::max(maxY, corner.y);
        }
    }
    ScissorBox box = toScissorBox(Rect(minX, minY, maxX - minX, maxY - minY));
    // A pixel partly covered may round either way.
    GLint x0 = std::max(box.x - 1, 0), y0 = std::max(box.y - 1, 0);
    GLint x1 = std::min(box.x + box.width + 1, m_drawableWidth),
          y1 = std::min(box.y + box.height + 1, m_drawableHeight);
    if (!m_clips.empty()) {
        const ScissorBox& clip = m_clips.back();
        x0 = std::max(x0, clip.x), y0 = std::max(y0, clip.y);
        x1 = std::min(x1, clip.x + clip.width), y1 = std::min(y1, clip.y + clip.height);
    }
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

void GlRenderer::clearAlpha(float alpha) {
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, alpha);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GlRenderer::beginPointSampling() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void GlRenderer::endPointSampling(const Texture& texture) {
    applyTexParams(texture.getTexParameters());
}

bool GlRenderer::stripTexelsMatchPixels(const Vec2* positions, const Vec2* texCoords, int count,
                                        const AffineTransform& modelToWorld, Texture& texture) const {
    if (m_lastFramePartial || count < 3 || texture.getTexParameters().magFilter != TextureFilter::Linear ||
        m_textAtlas.regionOf(&texture)) {
        return false;
    }
    const Vec2 texels(float(texture.getPixelsWide()), float(texture.getPixelsHigh()));
    auto pixel = [&](const Vec2& position) { return toPixels(modelToWorld.apply(position)); };
    // Along one axis, texel = sign * pixel + offset for every vertex, with the same sign throughout.
    auto sameAxis = [](float dp, float dt, float& sign) {
        constexpr float kSlack = 0.05f; // texels; the coordinates of a long road carry float rounding
        if (std::fabs(dp) < 0.5f) {
            return std::fabs(dt) < kSlack;
        }
        const float s = dt * dp > 0 ? 1.0f : -1.0f;
        if (sign == 0) {
            sign = s;
        }
        return s == sign && std::fabs(std::fabs(dt) - std::fabs(dp)) < kSlack;
    };
    const Vec2 p0 = pixel(positions[0]);
    const Vec2 t0(texCoords[0].x * texels.x, texCoords[0].y * texels.y);
    float signX = 0, signY = 0;
    for (int i = 1; i < count; ++i) {
        const Vec2 p = pixel(positions[i]);
        if (!sameAxis(p.x - p0.x, texCoords[i].x * texels.x - t0.x, signX) ||
            !sameAxis(p.y - p0.y, texCoords[i].y * texels.y - t0.y, signY)) {
            return false;
        }
    }
    return signX != 0 && signY != 0;
}

bool GlRenderer::texelsMatchPixels(const RenderQueue::Batch& batch) const {
    const float texelsWide = float(batch.texture->getPixelsWide());
    const float texelsHigh = float(batch.texture->getPixelsHigh());
    // Along one axis, texel = a * pixel + b: one texel a pixel (|a| = 1) with whole-texel offsets (b).
    auto oneToOne = [](float p0, float p1, float t0, float t1) {
        constexpr float kSlack = 1e-3f;
        if (std::fabs(p1 - p0) < 1) {
            return false;
        }
        const float a = (t1 - t0) / (p1 - p0);
        const float b = t0 - a * p0;
        return std::fabs(std::fabs(a) - 1) < kSlack && std::fabs(b - std::round(b)) < kSlack;
    };
    const std::vector<Quad>& quads = m_queue.quads();
    for (size_t i = batch.firstQuad; i < batch.firstQuad + batch.quadCount; ++i) {
        const QuadVertex* c = quads[i].corners;
        if (!isUpright(c)) {
            return false;
        }
        const Vec2 from = toPixels({c[0].x, c[0].y}), across = toPixels({c[1].x, c[1].y}),
                   up = toPixels({c[2].x, c[2].y});
        if (!oneToOne(from.x, across.x, c[0].u * texelsWide, c[1].u * texelsWide) ||
            !oneToOne(from.y, up.y, c[0].v * texelsHigh, c[2].v * texelsHigh)) {
            return false;
        }
    }
    return true;
}

void GlRenderer::setBlending(bool on) {
    if (on == m_blending) {
        return;
    }
    m_blending = on;
    if (on) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
}

void GlRenderer::setBlend(BlendMode blend) {
    if (blend == m_blend && !m_blendStale) {
        return;
    }
    m_blend = blend;
    m_blendStale = false;
    // The destination alpha stays opaque so that screenshots and compositors see a solid frame.
    if (blend == BlendMode::Additive) {
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    } else {
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
}

void GlRenderer::bindTexture(Texture* texture) {
    glActiveTexture(GL_TEXTURE0);
    if (GlTextRegion* region = m_textAtlas.regionOf(texture)) {
        texture = region->page->texture();
    }
    if (!texture) {
        glBindTexture(GL_TEXTURE_2D, m_whiteTexture);
        return;
    }
    auto* data = dynamic_cast<GlTextureData*>(texture->getBackendData());
    if (!data || !data->belongsTo(m_context)) {
        // Loaded by another context or by a renderer without pixels: upload it here once, or stand in white.
        std::string path = texture->getPath() == kTextPath
                               ? std::string()
                               : FileUtils::getInstance()->fullPathForFilename(texture->getPath());
        // A picture decoded ahead is taken; one that failed there is read again, and reported, here.
        bool uploaded = !path.empty() && m_decodesAhead && m_decodesAhead->has(path) &&
                        uploadDecoded(*texture, m_decodesAhead->take(path).get());
        if (!uploaded &&
            (path.empty() || !decodeAndUpload(*texture, FileUtils::getInstance()->getDataFromFile(path)))) {
            texture->setBackendData(std::make_unique<GlTextureData>(m_whiteTexture, m_context, false));
        }
        data = static_cast<GlTextureData*>(texture->getBackendData());
        texture->takeParamsChanged();
        glBindTexture(GL_TEXTURE_2D, data->name());
        applyTexParams(texture->getTexParameters());
        return;
    }
    glBindTexture(GL_TEXTURE_2D, data->name());
    if (texture->takeParamsChanged()) {
        applyTexParams(texture->getTexParameters());
    }
}

bool GlRenderer::loadTexture(Texture& texture, const std::vector<unsigned char>& fileBytes) {
    // An image file is decoded when it is first drawn: layouts load pictures they keep hidden (five of
    // the driving scene's six backgrounds), and those then cost neither decoding nor texture memory.
    int width = 0, height = 0;
    const std::string& path = texture.getPath();
    if (path != kTextPath && !path.empty() && readPngSize(fileBytes, width, height) &&
        !FileUtils::getInstance()->fullPathForFilename(path).empty()) {
        texture.setSize(width, height);
        texture.setOpaque(pngIsOpaque(fileBytes));
        return true;
    }
    return decodeAndUpload(texture, fileBytes);
}

void GlRenderer::decodeNewTextures(const std::vector<RenderQueue::Batch>& batches) {
#ifdef __EMSCRIPTEN__
    // The browser's build runs without threads: each picture is decoded when first bound.
    return;
#endif
    std::vector<Texture*> fresh;
    for (const RenderQueue::Batch& batch : batches) {
        Texture* texture = batch.command ? nullptr : batch.texture;
        if (!texture || texture->getPath().empty() || texture->getPath() == kTextPath ||
            m_textAtlas.regionOf(texture) || std::find(fresh.begin(), fresh.end(), texture) != fresh.end()) {
            continue;
        }
        auto* data = dynamic_cast<GlTextureData*>(texture->getBackendData());
        if (!data || !data->belongsTo(m_context)) {
            fresh.push_back(texture);
        }
    }
    // Those decoded ahead are waited for; the rest get threads of their own when there are several.
    const bool startsThreads = fresh.size() >= 2;
    if (!startsThreads && (!m_decodesAhead || m_decodesAhead->empty())) {
        return;
    }
    if (startsThreads) {
        // The decoder's one-time set-up happens here, not on the threads at once.
        IMG_Init(IMG_INIT_PNG);
    }
    struct Decoding {
        Texture* texture;
        std::vector<unsigned char> bytes;
        // The picture and whether it hides what is under it (a scan of every pixel, so on the thread too).
        std::future<DecodedPicture> decoded;
    };
    std::vector<Decoding> decodings;
    decodings.reserve(fresh.size());
    for (Texture* texture : fresh) {
        std::string path = FileUtils::getInstance()->fullPathForFilename(texture->getPath());
        if (path.empty()) {
            continue;
        }
        if (m_decodesAhead && m_decodesAhead->has(path)) {
            decodings.push_back(Decoding{texture, {}, m_decodesAhead->take(path)});
            continue;
        }
        if (!startsThreads) {
            continue;
        }
        Decoding& decoding =
            decodings.emplace_back(Decoding{texture, FileUtils::getInstance()->getDataFromFile(path), {}});
        if (decoding.bytes.empty()) {
            decodings.pop_back();
            continue;
        }
        const std::vector<unsigned char>* bytes = &decoding.bytes;
        try {
            decoding.decoded = std::async(std::launch::async,
                                          [bytes] { return decodePicture(bytes->data(), bytes->size()); });
        } catch (const std::system_error&) {
            // No thread to be had: this one is decoded when bound.
            decodings.pop_back();
        }
    }
    // Each upload waits only for its own picture; a picture that failed is tried again, and reported, by
    // bindTexture.
    for (Decoding& decoding : decodings) {
        uploadDecoded(*decoding.texture, decoding.decoded.get());
    }
}

bool GlRenderer::uploadDecoded(Texture& texture, DecodedPicture decoded) {
    if (!decoded.surface) {
        return false;
    }
    texture.setOpaque(decoded.opaque);
    texture.setVisibleTexels(std::move(decoded.visible));
    bool uploaded = uploadSurface(texture, decoded.surface, m_context);
    SDL_FreeSurface(decoded.surface);
    return uploaded;
}

void GlRenderer::setDecodesAhead(std::unique_ptr<PictureDecodes> decodes) {
    m_decodesAhead = std::move(decodes);
}

void GlRenderer::finishDecodesAhead() {
    size_t started = m_decodesAhead->started(), taken = m_decodesAhead->taken();
    m_decodesAhead.reset();
    Log::info(kTag, "%zu pictures decoded ahead, %zu of them drawn by the first frame", started, taken);
}

bool GlRenderer::decodeAndUpload(Texture& texture, const std::vector<unsigned char>& fileBytes) {
    if (fileBytes.empty()) {
        return false;
    }
    DecodedPicture decoded = decodePicture(fileBytes.data(), fileBytes.size());
    if (!decoded.surface) {
        Log::error(kTag, "cannot decode image [%s]: %s", texture.getPath().c_str(), IMG_GetError());
        return false;
    }
    if (!m_attached) {
        // Sent by attach, once there is a context to send it to.
        texture.setSize(decoded.surface->w, decoded.surface->h);
        texture.setOpaque(decoded.opaque);
        texture.setVisibleTexels(decoded.visible);
        m_pendingPictures.emplace_back(RefPtr<Texture>(&texture), decoded);
        return true;
    }
    return uploadDecoded(texture, decoded);
}

Vec2 GlRenderer::pixelScale() const {
    return Vec2(float(m_drawableWidth) / m_visibleArea.size.width,
                float(m_drawableHeight) / m_visibleArea.size.height);
}

Vec2 GlRenderer::toPixels(const Vec2& world) const {
    const Vec2 scale = pixelScale();
    return Vec2((world.x - m_visibleArea.getMinX()) * scale.x, (world.y - m_visibleArea.getMinY()) * scale.y);
}

Vec2 GlRenderer::fromPixels(const Vec2& pixels) const {
    const Vec2 scale = pixelScale();
    return Vec2(m_visibleArea.getMinX() + pixels.x / scale.x, m_visibleArea.getMinY() + pixels.y / scale.y);
}

float GlRenderer::pixelsPerDesignUnit() const {
    float visibleWidth = m_visibleArea.size.width;
    return visibleWidth > 0 ? float(m_drawableWidth) / visibleWidth : 1.0f;
}

RefPtr<Texture> GlRenderer::renderText(const std::string& text, const std::string& fontPath, int fontSize) {
    return textTexture(text, fontPath, fontSize, 0);
}

RefPtr<Texture> GlRenderer::renderTextOutline(const std::string& text, const std::string& fontPath,
                                              int fontSize, int outline) {
    return text.empty() || outline <= 0 ? nullptr : textTexture(text, fontPath, fontSize, outline);
}

RefPtr<Texture> GlRenderer::textTexture(const std::string& text, const std::string& fontPath, int fontSize,
                                        int outline) {
    // Glyphs are rasterised at the screen's resolution so that text stays sharp in a large window; the
    // texture still measures the text in design units.
    const float scale = pixelsPerDesignUnit();
    const int pixelSize = std::max(1, static_cast<int>(std::lround(float(fontSize) * scale)));
    auto toDesign = [scale](int pixels) { return static_cast<int>(std::lround(float(pixels) / scale)); };
    // The outline's thickness in pixels, and the fill's size in pixels plus twice that, so that the
    // outline texture measures exactly 2 x outline design units more than the text's.
    const int outlinePixels =
        outline > 0 ? std::max(1, static_cast<int>(std::lround(float(outline) * scale))) : 0;
    std::string key = fontPath + '\x1f' + std::to_string(pixelSize) + '\x1f' + std::to_string(fontSize) +
                      '\x1f' + std::to_string(outlinePixels) + '\x1f' + text;
    if (auto found = m_textIndex.find(key); found != m_textIndex.end()) {
        m_textOrder.splice(m_textOrder.begin(), m_textOrder, found->second);
        return m_textOrder.front().texture;
    }
    RefPtr<Texture> texture;
    if (text.empty()) {
        // Nothing to draw, but a label still has its line height.
        texture = Texture::create(kTextPath, 0, toDesign(m_text.lineHeight(fontPath, pixelSize)));
    } else {
        SDL_Surface* surface = m_text.render(text, fontPath, pixelSize, outlinePixels);
        if (!surface) {
            return nullptr;
        }
        texture = m_textAtlas.add(surface);
        SDL_FreeSurface(surface);
        if (!texture) {
            return nullptr;
        }
        texture->setSize(std::max(1, toDesign(texture->getPixelsWide())),
                         std::max(1, toDesign(texture->getPixelsHigh())));
    }
    m_textOrder.push_front({key, texture});
    m_textIndex[key] = m_textOrder.begin();
    if (m_textOrder.size() > kTextCacheSize) {
        m_textIndex.erase(m_textOrder.back().key);
        m_textOrder.pop_back();
    }
    return texture;
}

RefPtr<Texture> GlRenderer::updateText(RefPtr<Texture> previous, const std::string& text,
                                       const std::string& fontPath, int fontSize) {
    if (text.empty()) {
        previous = nullptr;
        return renderText(text, fontPath, fontSize);
    }
    return redrawText(std::move(previous), text, fontPath, fontSize, 0);
}

RefPtr<Texture> GlRenderer::updateTextOutline(RefPtr<Texture> previous, const std::string& text,
                                              const std::string& fontPath, int fontSize, int outline) {
    if (text.empty() || outline <= 0) {
        return nullptr;
    }
    return redrawText(std::move(previous), text, fontPath, fontSize, outline);
}

RefPtr<Texture> GlRenderer::redrawText(RefPtr<Texture> previous, const std::string& text,
                                       const std::string& fontPath, int fontSize, int outline) {
    // Only a texture the label alone holds is its own to draw over; one from the cache may be on screen
    // under another label too.
    GlTextRegion* region =
        previous && previous->getReferenceCount() == 1 ? m_textAtlas.regionOf(previous.get()) : nullptr;
    const float scale = pixelsPerDesignUnit();
    const int pixelSize = std::max(1, static_cast<int>(std::lround(float(fontSize) * scale)));
    auto toDesign = [scale](int pixels) {
        return std::max(1, static_cast<int>(std::lround(float(pixels) / scale)));
    };
    const int outlinePixels =
        outline > 0 ? std::max(1, static_cast<int>(std::lround(float(outline) * scale))) : 0;
    // Composed from kept glyphs where the new text fits the cell: no surface, no allocation.
    TextRasterizer::Composed composed;
    if (region && m_text.compose(text, fontPath, pixelSize, outlinePixels, composed) &&
        m_textAtlas.redraw(*region, composed.alpha, composed.width, composed.height)) {
        previous->pixelsChanged();
        previous->setSize(toDesign(composed.width), toDesign(composed.height));
        return previous;
    }
    SDL_Surface* surface = m_text.render(text, fontPath, pixelSize, outlinePixels);
    if (!surface) {
        return nullptr;
    }
    RefPtr<Texture> texture;
    if (region && m_textAtlas.redraw(*region, surface)) {
        texture = std::move(previous);
        texture->pixelsChanged();
    } else {
        // Kept out of the cache, with room for a longer text: the next change draws over it. Half as wide
        // again and at least four line heights more (some eight digits), so that a counter growing from
        // one digit to several keeps its cell.
        previous = nullptr;
        texture = m_textAtlas.add(surface, std::max(surface->w * 3 / 2 + 16, surface->w + 4 * surface->h));
    }
    if (texture) {
        texture->setSize(toDesign(surface->w), toDesign(surface->h));
    }
    SDL_FreeSurface(surface);
    return texture;
}

bool GlRenderer::saveScreenshot(const std::string& path) {
    const int width = m_drawableWidth, height = m_drawableHeight;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Not zero-filled first: the read-back writes every byte.
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[rowBytes * static_cast<size_t>(height)]);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
#ifdef __EMSCRIPTEN__
    // The browser's build has no zlib of its own: SDL_image's writer, rows turned top first and opaque.
    std::vector<unsigned char> row(rowBytes);
    for (int y = 0; y < height / 2; ++y) {
        unsigned char* top = pixels.get() + static_cast<size_t>(y) * rowBytes;
        unsigned char* bottom = pixels.get() + static_cast<size_t>(height - 1 - y) * rowBytes;
        std::memcpy(row.data(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row.data(), rowBytes);
    }
    for (size_t i = 3; i < rowBytes * static_cast<size_t>(height); i += 4) {
        pixels[i] = 255;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.get(), width, height, 32, static_cast<int>(rowBytes), SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::error(kTag, "cannot save screenshot [%s]: %s", path.c_str(), SDL_GetError());
        return false;
    }
    // Written beside the target and renamed over it, so a reader never sees half a file.
    std::string partial = path + ".part";
    bool saved = IMG_SavePNG(surface, partial.c_str()) == 0;
    SDL_FreeSurface(surface);
    if (!saved || std::rename(partial.c_str(), path.c_str()) != 0) {
        Log::error(kTag, "cannot save screenshot [%s]: %s", path.c_str(),
                   saved ? "rename failed" : IMG_GetError());
        std::remove(partial.c_str());
        return false;
    }
    return true;
#else
    std::string error;
    if (!writeScreenshotPng(path, pixels.get(), width, height, error)) {
        Log::error(kTag, "cannot save screenshot [%s]: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
#endif
}

GlRenderer::ScissorBox GlRenderer::toScissorBox(const Rect& worldRect) const {
    float sx = m_drawableWidth / m_visibleArea.size.width;
    float sy = m_drawableHeight / m_visibleArea.size.height;
    auto x0 = static_cast<GLint>(std::lround((worldRect.getMinX() - m_visibleArea.getMinX()) * sx));
    auto x1 = static_cast<GLint>(std::lround((worldRect.getMaxX() - m_visibleArea.getMinX()) * sx));
    auto y0 = static_cast<GLint>(std::lround((worldRect.getMinY() - m_visibleArea.getMinY()) * sy));
    auto y1 = static_cast<GLint>(std::lround((worldRect.getMaxY() - m_visibleArea.getMinY()) * sy));
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

void GlRenderer::pushClip(const Rect& worldRect) {
    ScissorBox box = toScissorBox(worldRect);
    if (!m_clips.empty()) {
        const ScissorBox& outer = m_clips.back();
        GLint x0 = std::max(box.x, outer.x), y0 = std::max(box.y, outer.y);
        GLint x1 = std::min(box.x + box.width, outer.x + outer.width);
        GLint y1 = std::min(box.y + box.height, outer.y + outer.height);
        box = {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
    }
    m_clips.push_back(box);
    applyClip();
}

void GlRenderer::popClip() {
    if (m_clips.size() <= m_frameClips) {
        Log::warning(kTag, "clip popped without a push");
        return;
    }
    m_clips.pop_back();
    applyClip();
}

void GlRenderer::applyClip() {
    if (m_clips.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const ScissorBox& box = m_clips.back();
    glEnable(GL_SCISSOR_TEST);
    glScissor(box.x, box.y, box.width, box.height);
}

} // namespace rr
