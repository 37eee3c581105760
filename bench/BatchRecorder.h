#pragma once

#include "engine/render/RenderQueue.h"
#include "engine/render/Renderer.h"
#include "engine/render/null/NullRenderer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rr {
class Node;
}

// A headless renderer that batches through the same queue as the real backends and can say which nodes
// made each batch of the last frame: the tool for finding out why a frame needs the draw calls it needs.
// Images and text are sized by the null renderer.
class BatchRecorder : public rr::Renderer {
public:
    struct BatchInfo {
        bool isCommand = false;
        int drawCalls = 0;
        std::string texture; // path, "<text>" for the labels' text page, "<white>" for solid fills
        int textureWidth = 0;
        int textureHeight = 0;
        size_t quadCount = 0;
        bool additive = false;
        // Node paths ("SelectMapScene/Panel_Menu/Text_Coin") with the number of quads each gave.
        std::map<std::string, int> nodes;
    };

    // Changes to the content or the engine whose effect on the last frame's draw calls can be worked out
    // from its commands alone.
    struct WhatIf {
        // Texture paths (by their end, "res/ui.png") drawn as if packed into the sheet named by the value.
        std::map<std::string, std::string> sameSheet;
        // Labels sorted after the images between two custom commands (a global z for the labels): right
        // only where no image covers a label, as in the driving HUD.
        bool labelsAfterImages = false;
    };

    BatchRecorder();
    ~BatchRecorder() override;

    void setView(const rr::Rect& visibleArea) override { m_queue.setVisibleArea(visibleArea); }
    void beginFrame() override;
    void submitQuad(rr::Texture* texture, const rr::Quad& quad, float globalZOrder,
                    rr::BlendMode blend) override;
    void addCommand(rr::CustomCommand* command) override;
    void addOccluder(const rr::Rect& area, float globalZOrder) override {
        m_queue.addOccluder(area, globalZOrder);
    }
    void endFrame() override;
    int drawCallCount() const override { return m_drawCalls; }
    double coveredScreens() const override { return m_coveredScreens; }
    void setCountsFill(bool counts) override { m_queue.setCountsFill(counts); }
    rr::TexturedPositionShader* texturedPositionShader() override;
    bool loadTexture(rr::Texture& texture, const std::vector<unsigned char>& fileBytes) override;
    rr::RefPtr<rr::Texture> renderText(const std::string& text, const std::string& fontPath,
                                       int fontSize) override;
    bool saveScreenshot(const std::string&) override { return false; }

    // Walks the tree as drawing does and matches what each node submits against the last frame's
    // batches. Call right after the frame, before anything changes.
    std::vector<BatchInfo> describeLastFrame(rr::Node* scene);
    // Draw calls the last frame would have taken with the changes.
    int drawCallsIf(const WhatIf& change) const;

private:
    class CountingShader;
    struct ProbeItem {
        rr::Texture* texture;
        rr::Quad quad;
        std::string node;
        bool matched;
    };

    void probe(rr::Node* node, const rr::AffineTransform& parentTransform, const std::string& parentPath);
    std::string matchQuad(const rr::Quad& quad, rr::Texture* texture);

    rr::NullRenderer m_sizes;
    rr::RenderQueue m_queue;
    std::vector<rr::RenderQueue::Batch> m_lastBatches;
    std::vector<rr::Quad> m_lastQuads;
    std::vector<int> m_commandDraws;
    int m_drawCalls = 0;
    double m_coveredScreens = 0;
    std::unique_ptr<CountingShader> m_shader;

    bool m_probing = false;
    std::string m_probePath;
    std::vector<ProbeItem> m_probeQuads;
    std::map<rr::CustomCommand*, std::string> m_probeCommands;
};
