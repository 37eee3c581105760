#pragma once

#include "engine/render/FrameDamage.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Renderer.h"

namespace rr {

// The headless renderer: orders and batches commands like the GL backend and counts its draw calls,
// runs custom commands against a shader that draws nothing, and knows image sizes from PNG headers.
class NullRenderer : public Renderer {
public:
    NullRenderer();
    ~NullRenderer() override;

    void setView(const Rect& visibleArea) override {
        m_view = visibleArea;
        m_queue.setVisibleArea(visibleArea);
    }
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
    // Frames that changed something (a frame like the last one runs no command and counts nothing).
    uint64_t drawnFrameCount() const override { return m_drawnFrames; }
    void invalidate() override { m_damage.invalidate(); }
    const FrameDamage::Result& lastDamage() const { return m_lastDamage; }
    TexturedPositionShader* texturedPositionShader() override;
    bool loadTexture(Texture& texture, const std::vector<unsigned char>& fileBytes) override;
    RefPtr<Texture> renderText(const std::string& text, const std::string& fontPath, int fontSize) override;
    RefPtr<Texture> renderTextOutline(const std::string& text, const std::string& fontPath, int fontSize,
                                      int outline) override;
    RefPtr<Texture> updateText(RefPtr<Texture> previous, const std::string& text, const std::string& fontPath,
                               int fontSize) override;
    RefPtr<Texture> updateTextOutline(RefPtr<Texture> previous, const std::string& text,
                                      const std::string& fontPath, int fontSize, int outline) override;
    bool saveScreenshot(const std::string&) override { return false; }

    // Vertices handed to the shader in the last frame (tests read it).
    int stripVertexCount() const;

    // The texture a quad of this texture batches under: texts are drawn from one shared text page, as
    // the GL renderer draws them from its atlas pages; anything else is its own texture.
    static Texture* batchTexture(Texture* texture);

private:
    class CountingShader;
    RenderQueue m_queue;
    FrameDamage m_damage;
    FrameDamage::Result m_lastDamage;
    Rect m_view;
    int m_drawCalls = 0;
    int m_pendingDrawCalls = 0;
    double m_coveredScreens = 0;
    uint64_t m_drawnFrames = 0;
    std::unique_ptr<CountingShader> m_shader;
    RefPtr<Texture> m_textPage;
};

// Reads the width and height of a PNG from its header; false when the bytes are not a PNG.
bool readPngSize(const std::vector<unsigned char>& bytes, int& width, int& height);
// Whether a PNG's pixels are all opaque by its header: grey or colour without an alpha channel, and no
// transparency chunk before the image data.
bool pngIsOpaque(const std::vector<unsigned char>& bytes);

} // namespace rr
