/*
 * Takes a frame through damage tracking and the render queue without drawing any pixels. Submitted
 * quads and commands go both to m_damage, which tells endFrame whether anything changed, and to
 * m_queue, whose batches are then counted as draw calls or run as callbacks. The shader adds its
 * strips to the same pending count and queue by reference, so beginFrame has to reset them before
 * anything is submitted. Textures carry sizes only: images take theirs from the PNG header, texts
 * from an estimate by character.
 */
#include "engine/render/null/NullRenderer.h"

#include <cstring>
#include <memory>

namespace rr {
namespace {

constexpr int kTextPageSize = 1024;

// A text's link to the page it is drawn from; holding it keeps the page.
struct NullTextOnPage : Texture::BackendData {
    explicit NullTextOnPage(RefPtr<Texture> p) : page(std::move(p)) {}
    RefPtr<Texture> page;
};

} // namespace

class NullRenderer::CountingShader : public TexturedPositionShader {
public:
    // Both references point into the renderer that owns the shader, so the shader must not outlive
    // it.
    CountingShader(int& drawCalls, RenderQueue& queue) : m_drawCalls(drawCalls), m_queue(queue) {}
    void use(const AffineTransform& modelToWorld) override { m_modelToWorld = modelToWorld; }
    void setColor(const Color4B&) override {}
    void bindTexture(Texture*) override {}
    // Each strip is one draw call whatever its vertex count, and is placed by the transform of the
    // last use(), which has to come first.
    void drawTriangleStrip(const Vec2* positions, const Vec2*, int count) override {
        ++m_drawCalls;
        m_vertices += count;
        m_queue.addStrip(positions, count, m_modelToWorld);
    }
    int m_vertices = 0;

private:
    int& m_drawCalls;
    RenderQueue& m_queue;
    AffineTransform m_modelToWorld;
};

NullRenderer::NullRenderer()
    : m_shader(std::make_unique<CountingShader>(m_pendingDrawCalls, m_queue)),
      m_textPage(Texture::create("<text>", kTextPageSize, kTextPageSize)) {}

// Defined here because destroying m_shader needs the complete CountingShader, which the header
// only declares.
NullRenderer::~NullRenderer() = default;

// m_drawCalls is left alone, so drawCallCount() keeps the last drawn frame's figure; the vertex
// count does restart at 0.
void NullRenderer::beginFrame() {
    m_damage.beginFrame();
    m_queue.clear();
    m_pendingDrawCalls = 0;
    m_shader->m_vertices = 0;
}

void NullRenderer::submitQuad(Texture* texture, const Quad& quad, float globalZOrder, BlendMode blend) {
    // The damage is given the text's own texture, the queue the shared page, so different texts
    // can batch together.
    m_damage.addQuad(texture, quad, globalZOrder, blend, m_view, m_queue.inPicture());
    m_queue.addQuad(batchTexture(texture), quad, globalZOrder, blend);
}

Texture* NullRenderer::batchTexture(Texture* texture) {
    auto* onPage = texture ? dynamic_cast<NullTextOnPage*>(texture->getBackendData()) : nullptr;
    return onPage ? onPage->page.get() : texture;
}

void NullRenderer::addCommand(CustomCommand* command) {
    m_damage.addCommand(*command);
    m_queue.addCommand(command);
}

void NullRenderer::endFrame() {
    m_lastDamage = m_damage.finishFrame(m_view, 0, 0);
    // An unchanged frame stops before any callback runs, and the published counts stay those of
    // the last drawn frame.
    if (m_lastDamage.kind == FrameDamage::Kind::None) {
        return;
    }
    for (const RenderQueue::Batch& batch : m_queue.buildBatches()) {
        if (batch.command) {
            if (batch.command->callback) {
                // The callback's strips raise m_pendingDrawCalls themselves: a command drawing
                // three strips counts three, one drawing none counts nothing.
                batch.command->callback(batch.command->transform);
            }
        } else {
            ++m_pendingDrawCalls;
        }
    }
    m_drawCalls = m_pendingDrawCalls;
    m_coveredScreens = m_queue.coveredScreens();
    ++m_drawnFrames;
}

TexturedPositionShader* NullRenderer::texturedPositionShader() {
    return m_shader.get();
}

int NullRenderer::stripVertexCount() const {
    return m_shader->m_vertices;
}

bool readPngSize(const std::vector<unsigned char>& bytes, int& width, int& height) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes are the signature (8), the chunk's length and type (4 each), then width and height
    // (4 each), at offsets 16 and 20.
    if (bytes.size() < 24 || std::memcmp(bytes.data(), signature, 8) != 0 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        return false;
    }
    auto be32 = [&](size_t at) {
        return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) |
               (uint32_t(bytes[at + 2]) << 8) | uint32_t(bytes[at + 3]);
    };
    width = static_cast<int>(be32(16));
    height = static_cast<int>(be32(20));
    return width > 0 && height > 0;
}

bool pngIsOpaque(const std::vector<unsigned char>& bytes) {
    int width = 0, height = 0;
    // Colour types 0 (grey) and 2 (RGB) have no alpha channel; a tRNS chunk would still make one colour
    // transparent.
    if (!readPngSize(bytes, width, height) || bytes.size() < 26 || (bytes[25] != 0 && bytes[25] != 2)) {
        // Palette images end here too, so they count as not opaque even without a tRNS chunk.
        return false;
    }
    auto be32 = [&](size_t at) {
        return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) |
               (uint32_t(bytes[at + 2]) << 8) | uint32_t(bytes[at + 3]);
    };
    // Chunks follow the 8-byte signature: length, type, data, CRC.
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const size_t length = be32(at);
        const char* type = reinterpret_cast<const char*>(bytes.data() + at + 4);
        if (std::memcmp(type, "tRNS", 4) == 0) {
            return false;
        }
        if (std::memcmp(type, "IDAT", 4) == 0) {
            // tRNS has to precede the image data, so reaching IDAT settles the answer.
            return true;
        }
        if (length > bytes.size() - at - 12) {
            break;
        }
        // The 12 bytes are length, type and CRC: IHDR at 8 with 13 data bytes leads to 33.
        at += 12 + length;
    }
    // A file that is cut short or has no image data counts as not opaque.
    return false;
}

bool NullRenderer::loadTexture(Texture& texture, const std::vector<unsigned char>& fileBytes) {
    int width = 0, height = 0;
    if (!readPngSize(fileBytes, width, height)) {
        return false;
    }
    texture.setSize(width, height);
    texture.setOpaque(pngIsOpaque(fileBytes));
    return true;
}

namespace {

// Without a font rasteriser, estimate: wide (CJK) characters a full em, others a little over half.
void estimateTextSize(const std::string& text, int fontSize, int& width, int& height) {
    float w = 0;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte alone gives the sequence length. At size 20, one 1-byte and one 3-byte
        // character make 11.2 + 20 = 31.2, so width 31, and height 25.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : 4;
        w += length >= 3 ? fontSize : fontSize * 0.56f;
        i += length;
    }
    width = static_cast<int>(w + 0.5f);
    height = static_cast<int>(fontSize * 1.25f + 0.5f);
}

} // namespace

RefPtr<Texture> NullRenderer::renderText(const std::string& text, const std::string&, int fontSize) {
    int width = 0, height = 0;
    estimateTextSize(text, fontSize, width, height);
    RefPtr<Texture> texture = Texture::create("<text>", width, height);
    // An empty text gets no page link, so it batches as its own texture and updateText renders
    // anew instead of reusing it.
    if (!text.empty()) {
        texture->setBackendData(std::make_unique<NullTextOnPage>(m_textPage));
    }
    return texture;
}

RefPtr<Texture> NullRenderer::renderTextOutline(const std::string& text, const std::string& fontPath,
                                                int fontSize, int outline) {
    if (text.empty() || outline <= 0) {
        return nullptr;
    }
    RefPtr<Texture> fill = renderText(text, fontPath, fontSize);
    RefPtr<Texture> texture =
        Texture::create("<text>", fill->getPixelsWide() + 2 * outline, fill->getPixelsHigh() + 2 * outline);
    texture->setBackendData(std::make_unique<NullTextOnPage>(m_textPage));
    return texture;
}

RefPtr<Texture> NullRenderer::updateText(RefPtr<Texture> previous, const std::string& text,
                                         const std::string& fontPath, int fontSize) {
    auto* onPage = previous ? dynamic_cast<NullTextOnPage*>(previous->getBackendData()) : nullptr;
    // Reuse changes the texture in place, so `previous` must hold the only reference: a caller
    // that keeps its own gets a new texture and its old one stays as it was.
    if (!onPage || onPage->page != m_textPage || previous->getReferenceCount() != 1 || text.empty()) {
        previous = nullptr;
        return NullRenderer::renderText(text, fontPath, fontSize);
    }
    int width = 0, height = 0;
    estimateTextSize(text, fontSize, width, height);
    previous->setSize(width, height);
    // Two texts can have the same estimated size, so the size alone would not show the change.
    previous->pixelsChanged();
    return previous;
}

RefPtr<Texture> NullRenderer::updateTextOutline(RefPtr<Texture> previous, const std::string& text,
                                                const std::string& fontPath, int fontSize, int outline) {
    auto* onPage = previous ? dynamic_cast<NullTextOnPage*>(previous->getBackendData()) : nullptr;
    if (!onPage || onPage->page != m_textPage || previous->getReferenceCount() != 1 || text.empty() ||
        outline <= 0) {
        previous = nullptr;
        return NullRenderer::renderTextOutline(text, fontPath, fontSize, outline);
    }
    int width = 0, height = 0;
    estimateTextSize(text, fontSize, width, height);
    // The outline adds to both sides, as in renderTextOutline: 31 x 25 with outline 2 becomes 35 x
    // 29.
    previous->setSize(width + 2 * outline, height + 2 * outline);
    previous->pixelsChanged();
    return previous;
}

} // namespace rr
