#pragma once

#include "engine/render/FrameDamage.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlRetainedFrame.h"
#include "engine/render/gl/GlTextAtlas.h"
#include "engine/render/gl/GlTexture.h"
#include "engine/render/gl/PictureDecodes.h"
#include "engine/render/gl/TextRasterizer.h"

#include <array>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rr {

class GlTexturedPositionShader;

// OpenGL ES 2.0 renderer for the current context. The design area is projected with the no-border
// transform: the visible origin lands on the drawable's bottom-left corner and the visible size fills
// it. Quads of one batch (same texture and blend mode, see RenderQueue) go out in one draw call from a
// single vertex buffer that only grows. A texture without GL pixels draws as opaque white, tinted by
// the quad colour (solid panels).
class GlRenderer : public Renderer, public ClipTarget {
public:
    // Null (with a log line) when the shaders do not build in the current context.
    static std::unique_ptr<GlRenderer> create(int drawableWidth, int drawableHeight);
    // A renderer made before its context, so that a scene can be built while the context is being made:
    // texts are laid out and kept, pictures read, and nothing goes to GL. buildGl then sets up GL (on the
    // thread where the context is current, touching nothing else), and attach, with the context current
    // on the drawing thread, sends what was kept. Nothing is drawn before attach.
    static std::unique_ptr<GlRenderer> createUnattached(int drawableWidth, int drawableHeight);
    bool buildGl(std::string& error);
    void attach();
    ~GlRenderer() override;

    void setDrawableSize(int width, int height);

    // What the window's back buffer holds once a frame is shown, which decides where a frame that changes
    // a small box is drawn.
    enum class ScreenKeeping {
        // Nothing to count on after a swap: the picture is kept in a framebuffer of its own and copied.
        None,
        // The last frame, after every swap (EGL_BUFFER_PRESERVED): the box is drawn into it, then swapped.
        AcrossSwaps,
        // The last frame, as long as frames are shown by copying a box of the back buffer to the window
        // (GLX_MESA_copy_sub_buffer) instead of swapping: the backend shows such frames by presentBox.
        WhenCopyingBoxes,
    };
    // Set by the backend for the current surface; None until then.
    void setScreenKeeping(ScreenKeeping keeping);
    // Pictures already being decoded (by the backend, while the surface was made): a frame that draws
    // one of them waits for it rather than decoding it again. After the first frame drawn, those it did
    // not draw are freed.
    void setDecodesAhead(std::unique_ptr<PictureDecodes> decodes);
    ScreenKeeping screenKeeping() const { return m_screenKeeping; }
    // A box of the drawable, in pixels from its bottom-left corner.
    struct PixelBox {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // Whether the last drawn frame differs from the one before only within `box`, and may be shown by
    // copying just that box (only under WhenCopyingBoxes). Otherwise the backend swaps.
    bool presentBox(PixelBox& box) const;

    void setView(const Rect& visibleArea) override;
    void beginFrame() override;
    void submitQuad(Texture* texture, const Quad& quad, float globalZOrder, BlendMode blend) override;
    void addCommand(CustomCommand* command) override;
    void addOccluder(const Rect& area, float globalZOrder) override {
        m_queue.addOccluder(area, globalZOrder);
    }
    void beginPicture() override { m_queue.beginPicture(); }
    void endPicture() override { m_queue.endPicture(); }
    void endFrame() override;
    int drawCallCount() const override { return m_drawCalls; }
    double coveredScreens() const override { return m_coveredScreens; }
    void setCountsFill(bool counts) override { m_queue.setCountsFill(counts); }
    uint64_t drawnFrameCount() const override { return m_drawnFrames; }
    void invalidate() override;
    // What the last finished frame changed, and whether it redrew only that part (tests read it).
    const FrameDamage::Result& lastDamage() const { return m_lastDamage; }
    bool lastFrameWasPartial() const { return m_lastFramePartial; }
    // Whether a frame was drawn since the last call (the backend swaps only then).
    bool takeFrameDrawn() { return std::exchange(m_frameDrawn, false); }
    TexturedPositionShader* texturedPositionShader() override;
    bool loadTexture(Texture& texture, const std::vector<unsigned char>& fileBytes) override;
    // White text (labels tint it), rasterised at the drawable's resolution; the texture's size is in design
    // units. Texts share atlas pages, so labels drawn one after another take one draw call. The last few
    // texts are kept by text, font and size.
    float textResolution() const override { return pixelsPerDesignUnit(); }
    RefPtr<Texture> renderText(const std::string& text, const std::string& fontPath, int fontSize) override;
    RefPtr<Texture> renderTextOutline(const std::string& text, const std::string& fontPath, int fontSize,
                                      int outline) override;
    RefPtr<Texture> updateText(RefPtr<Texture> previous, const std::string& text, const std::string& fontPath,
                               int fontSize) override;
    RefPtr<Texture> updateTextOutline(RefPtr<Texture> previous, const std::string& text,
                                      const std::string& fontPath, int fontSize, int outline) override;
    // Atlas pages still in use by texts (tests read it).
    int textPageCount() const { return m_textAtlas.livePageCount(); }
    // The pixels a text's texture was rasterised at across (its size is in design units); 0 for a texture
    // that is not a text (tests read it).
    int textPixelsWide(Texture* texture) const {
        const GlTextRegion* region = m_textAtlas.regionOf(texture);
        return region ? region->width : 0;
    }
    // Reads the last frame from the back buffer. Mesa's offscreen and X11 surfaces keep it after the
    // swap too, so a runner may also call this after presenting.
    bool saveScreenshot(const std::string& path) override;

    void pushClip(const Rect& worldRect) override;
    void popClip() override;

    // For the textured-position shader.
    const GlMatrix& projection() const { return m_projection; }
    void bindTexture(Texture* texture);
    void countDrawCall() { ++m_pendingDrawCalls; }
    void countStrip(const Vec2* positions, int count, const AffineTransform& modelToWorld) {
        m_queue.addStrip(positions, count, modelToWorld);
    }
    void leaveSpriteState() { m_spriteStateBound = false; }
    // Whether a strip through `modelToWorld` lays the texture's texels one to one onto pixels, neither
    // turned nor stretched, at any offset (the ground under a camera that moves by fractions of a pixel).
    bool stripTexelsMatchPixels(const Vec2* positions, const Vec2* texCoords, int count,
                                const AffineTransform& modelToWorld, Texture& texture) const;
    // Nearest filtering for the bound texture until endPointSampling gives it its own parameters back.
    void beginPointSampling();
    void endPointSampling(const Texture& texture);
    // Blending on or off (what is drawn next covers, or mixes with, what is under it).
    void setBlending(bool on);

private:
    // Decodes image bytes and uploads them to the GPU now (before attach: keeps them for attach).
    bool decodeAndUpload(Texture& texture, const std::vector<unsigned char>& fileBytes);
    // Pictures that the batches draw for the first time are decoded side by side on threads (the first
    // frame has several large sheets) and uploaded before drawing; one alone is left to bindTexture.
    // Those decoded ahead are taken as they are.
    void decodeNewTextures(const std::vector<RenderQueue::Batch>& batches);
    void finishDecodesAhead();
    // Uploads a decoded picture and frees it; false when it is null or cannot be uploaded.
    bool uploadDecoded(Texture& texture, DecodedPicture decoded);
    struct Vertex {
        GLfloat x, y, u, v;
        GLubyte r, g, b, a;
    };
    struct ScissorBox {
        GLint x, y;
        GLsizei width, height;
    };
    struct CachedText {
        std::string key;
        RefPtr<Texture> texture;
    };

    GlRenderer();
    void updateProjection();
    float pixelsPerDesignUnit() const;
    // Drawable pixels per world unit along x and y, a world point in drawable pixels from the view's
    // bottom-left corner, and back.
    Vec2 pixelScale() const;
    Vec2 toPixels(const Vec2& world) const;
    Vec2 fromPixels(const Vec2& pixels) const;
    RefPtr<Texture> textTexture(const std::string& text, const std::string& fontPath, int fontSize,
                                int outline);
    // A label's next text (or its outline): drawn over its own cell when it fits, else onto a new cell
    // with room to grow, kept out of the cache.
    RefPtr<Texture> redrawText(RefPtr<Texture> previous, const std::string& text, const std::string& fontPath,
                               int fontSize, int outline);
    void buildBoxClear();
    // The parts of a quad whose picture shows (see VisibleTexels), written to `out`; -1 to draw it whole.
    int visibleParts(const Texture& texture, const Quad& quad, Quad* out, int capacity) const;
    static constexpr int kMaxVisibleParts = 12;
    // An upright text drawn within a pixel of its rasterised size is put at exactly that size on whole
    // pixels, so that its glyphs show as rasterised.
    void placeOnWholePixels(const GlTextRegion& region, Quad& quad) const;
    // The batches' quads in batch order; a picture's turned round (front-most first) when `picturesWhole`.
    void uploadVertices(const std::vector<RenderQueue::Batch>& batches, bool picturesWhole);
    void bindSpriteState(const GlProgram& program);
    void drawQuads(const RenderQueue::Batch& batch);
    // glDrawElements over the batch's quads, as many times as the indices need.
    void drawElements(const RenderQueue::Batch& batch);
    // Whether pictures are drawn as one (the picture shader built, when first needed, and a target with
    // an alpha channel to mark their pixels in).
    bool drawsPicturesWhole(const std::vector<RenderQueue::Batch>& batches);
    // One picture: batches [from, to), the picture's textures in the order they came.
    void drawPicture(const std::vector<RenderQueue::Batch>& batches, size_t from, size_t to);
    // The pixels around quads [firstQuad, endQuad) of the frame, within the current clip.
    ScissorBox boxAround(size_t firstQuad, size_t endQuad) const;
    // Sets the alpha channel of the pixels within the scissor box, leaving their colour.
    void clearAlpha(float alpha);
    // Whether every quad of the batch maps the texture's texels one to one onto whole pixels.
    bool texelsMatchPixels(const RenderQueue::Batch& batch) const;
    void setBlend(BlendMode blend);
    ScissorBox toScissorBox(const Rect& worldRect) const;
    void applyClip();
    bool beginTarget(const FrameDamage::Result& damage);
    void endTarget();

    std::shared_ptr<GlContextToken> m_context;
    GlProgram m_spriteProgram;
    GlProgram m_plainProgram;
    GlProgram m_pictureProgram;
    bool m_pictureProgramFailed = false;
    bool m_screenHasAlpha = false;
    const GlProgram* m_spriteStateProgram = nullptr;
    std::unique_ptr<GlTexturedPositionShader> m_shader;
    bool m_shaderFailed = false;
    RenderQueue m_queue;
    std::vector<Vertex> m_vertices;
    std::array<Quad, kMaxVisibleParts> m_visibleQuads{};
    GLuint m_vertexBuffer = 0;
    GLuint m_indexBuffer = 0;
    size_t m_vertexBufferBytes = 0;
    GLuint m_whiteTexture = 0;
    GlMatrix m_projection{};
    Rect m_visibleArea;
    int m_drawableWidth = 0;
    int m_drawableHeight = 0;
    bool m_spriteStateBound = false;
    BlendMode m_blend = BlendMode::Alpha;
    // The blend function is not m_blend's (a picture set its own).
    bool m_blendStale = false;
    bool m_blending = true;
    std::vector<ScissorBox> m_clips;
    // Clips below this index belong to the frame (a partial frame's changed box), not to commands.
    size_t m_frameClips = 0;
    FrameDamage m_damage;
    FrameDamage::Result m_lastDamage;
    GlRetainedFrame m_retained;
    GLuint m_screenFramebuffer = 0;
    ScreenKeeping m_screenKeeping = ScreenKeeping::None;
    // Whether the window's back buffer holds the last frame drawn (under AcrossSwaps or WhenCopyingBoxes).
    bool m_screenHoldsLastFrame = false;
    bool m_presentBox = false;
    PixelBox m_box;
    bool m_drawingRetained = false;
    bool m_lastFramePartial = false;
    int m_drawCalls = 0;
    int m_pendingDrawCalls = 0;
    double m_coveredScreens = 0;
    uint64_t m_drawnFrames = 0;
    bool m_frameDrawn = false;
    bool m_boxClearBuilt = false;
    bool m_retainedBoxClearBuilt = false;

    std::unique_ptr<PictureDecodes> m_decodesAhead;
    bool m_built = false;
    bool m_attached = true;
    // Pictures given as bytes before attach (not files, which are read when first drawn).
    std::vector<std::pair<RefPtr<Texture>, DecodedPicture>> m_pendingPictures;
    TextRasterizer m_text;
    GlTextAtlas m_textAtlas;
    std::list<CachedText> m_textOrder; // most recently used first
    std::unordered_map<std::string, std::list<CachedText>::iterator> m_textIndex;
};

} // namespace rr
