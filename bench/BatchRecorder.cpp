/*
 * Batches a frame without drawing it, then explains or recounts the result. During a frame, quads
 * and commands go into the queue; endFrame() builds the batches, runs the custom commands against
 * a counting shader and keeps copies. describeLastFrame() sets m_probing and walks the tree again,
 * which diverts the same submit calls into probe lists to be matched with the stored quads.
 * drawCallsIf() needs only the stored batches. Those refer to textures and commands by pointer, so
 * ask before the scene changes.
 */
#include "bench/BatchRecorder.h"

#include "engine/scene/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

namespace {

// Node names where the layouts give them; otherwise the node's type, which is what a reader needs then.
std::string segmentName(rr::Node* node) {
    if (!node->getName().empty()) {
        return node->getName();
    }
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, or null on failure, when the raw type name is
    // used instead. Freeing null does nothing.
    char* demangled = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
    std::string type = status == 0 && demangled ? demangled : typeid(*node).name();
    std::free(demangled);
    // The longer prefix goes first: "rr::ui::Button" becomes "Button", while the other order would
    // stop at "ui::Button".
    for (const char* prefix : {"rr::ui::", "rr::"}) {
        if (type.rfind(prefix, 0) == 0) {
            type = type.substr(std::string(prefix).size());
        }
    }
    return "(" + type + ")";
}

// The tolerances absorb rounding between the two walks. Texture coordinates get the tighter one
// because they are fractions of the texture: 1e-4 of 1024 pixels is about a tenth of a pixel.
// Colours must be equal.
bool sameQuad(const rr::Quad& a, const rr::Quad& b) {
    for (int i = 0; i < 4; ++i) {
        const rr::QuadVertex& p = a.corners[i];
        const rr::QuadVertex& q = b.corners[i];
        if (std::fabs(p.x - q.x) > 0.01f || std::fabs(p.y - q.y) > 0.01f || std::fabs(p.u - q.u) > 1e-4f ||
            std::fabs(p.v - q.v) > 1e-4f) {
            return false;
        }
    }
    return a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b &&
           a.color.a == b.color.a;
}

bool endsWith(const std::string& text, const std::string& end) {
    // The size test goes first because the subtraction would wrap around for a text shorter than
    // `end`.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// One step of a frame in draw order: a quad under its (possibly merged) texture key, or a custom command.
struct Step {
    std::string key;
    rr::BlendMode blend = rr::BlendMode::Alpha;
    bool isLabel = false;
    // -1 marks a quad; 0 or more marks a command, including one that draws nothing.
    int commandDraws = -1; // custom commands only
};

// Neighbouring quads share a call while key and blend stay the same; a command adds its own count
// and ends the sharing. Quads A, A, B, a command with 2 strips, then B give 1 + 1 + 2 + 1 = 5.
int countDrawCalls(const std::vector<Step>& steps) {
    int calls = 0;
    const Step* previous = nullptr;
    for (const Step& step : steps) {
        if (step.commandDraws >= 0) {
            calls += step.commandDraws;
        } else if (!previous || previous->commandDraws >= 0 || previous->key != step.key ||
                   previous->blend != step.blend) {
            ++calls;
        }
        previous = &step;
    }
    return calls;
}

} // namespace

// Counts the strips that custom commands draw, per command, as the null renderer does overall.
class BatchRecorder::CountingShader : public rr::TexturedPositionShader {
public:
    explicit CountingShader(rr::RenderQueue& queue) : m_queue(queue) {}
    void use(const rr::AffineTransform& modelToWorld) override { m_modelToWorld = modelToWorld; }
    void setColor(const rr::Color4B&) override {}
    void bindTexture(rr::Texture*) override {}
    void drawTriangleStrip(const rr::Vec2* positions, const rr::Vec2*, int count) override {
        ++draws;
        // Feeds the queue's fill count; the positions are local, so they go with the transform
        // last given to use().
        m_queue.addStrip(positions, count, m_modelToWorld);
    }
    int draws = 0;

private:
    rr::RenderQueue& m_queue;
    rr::AffineTransform m_modelToWorld;
};

// The shader keeps a reference to m_queue, which is declared before m_shader and so is built
// earlier and destroyed later.
BatchRecorder::BatchRecorder() : m_shader(std::make_unique<CountingShader>(m_queue)) {
    // The draw-call benchmarks report each frame's fill beside its batches.
    m_queue.setCountsFill(true);
}

// Defaulted here, where CountingShader is a complete type, as the unique_ptr needs in order to
// delete it.
BatchRecorder::~BatchRecorder() = default;

void BatchRecorder::beginFrame() {
    m_queue.clear();
}

void BatchRecorder::submitQuad(rr::Texture* texture, const rr::Quad& quad, float globalZOrder,
                               rr::BlendMode blend) {
    // Labels batch under their shared text page, as in both renderers.
    texture = rr::NullRenderer::batchTexture(texture);
    // By now the texture is mapped to its page, so probe quads carry the same pointer as the
    // stored batches. The z order is not kept, as matching does not use it.
    if (m_probing) {
        m_probeQuads.push_back({texture, quad, m_probePath, false});
        return;
    }
    m_queue.addQuad(texture, quad, globalZOrder, blend);
}

void BatchRecorder::addCommand(rr::CustomCommand* command) {
    if (m_probing) {
        m_probeCommands[command] = m_probePath;
        return;
    }
    m_queue.addCommand(command);
}

void BatchRecorder::endFrame() {
    m_lastBatches = m_queue.buildBatches();
    // Copied after buildBatches(), because each batch's firstQuad indexes this list.
    m_lastQuads = m_queue.quads();
    // Runs parallel to m_lastBatches; the entries of quad batches stay 0.
    m_commandDraws.assign(m_lastBatches.size(), 0);
    m_drawCalls = 0;
    for (size_t i = 0; i < m_lastBatches.size(); ++i) {
        const rr::RenderQueue::Batch& batch = m_lastBatches[i];
        if (!batch.command) {
            ++m_drawCalls;
            continue;
        }
        // The shader is shared, so its counter restarts for each command. One without a callback
        // counts as 0 calls.
        m_shader->draws = 0;
        if (batch.command->callback) {
            batch.command->callback(batch.command->transform);
        }
        m_commandDraws[i] = m_shader->draws;
        m_drawCalls += m_shader->draws;
    }
    // Read last, because the callbacks above add their strips to the fill.
    m_coveredScreens = m_queue.coveredScreens();
}

rr::TexturedPositionShader* BatchRecorder::texturedPositionShader() {
    return m_shader.get();
}

bool BatchRecorder::loadTexture(rr::Texture& texture, const std::vector<unsigned char>& fileBytes) {
    return m_sizes.loadTexture(texture, fileBytes);
}

rr::RefPtr<rr::Texture> BatchRecorder::renderText(const std::string& text, const std::string& fontPath,
                                                  int fontSize) {
    return m_sizes.renderText(text, fontPath, fontSize);
}

void BatchRecorder::probe(rr::Node* node, const rr::AffineTransform& parentTransform,
                          const std::string& parentPath) {
    // The same walk as Node::visit, so that the transforms, and with them the quads, come out identical.
    if (!node->isVisible()) {
        return;
    }
    rr::AffineTransform transform = parentTransform * node->getNodeToParentTransform();
    // The scene's own root is left out of the paths: every node has it.
    std::string path = !node->getParent()   ? std::string()
                       : parentPath.empty() ? segmentName(node)
                                            : parentPath + "/" + segmentName(node);
    const auto& children = node->getChildren();
    size_t i = 0;
    // Children below z 0 are drawn before their parent. The split needs the list in z order, as it
    // stops at the first child that is not negative.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        probe(children[i].get(), transform, path);
    }
    // Set only now because probe() on the children above overwrites it; set earlier, this node's
    // quads would be credited to a child.
    m_probePath = path;
    node->draw(this, transform, 0);
    for (; i < children.size(); ++i) {
        probe(children[i].get(), transform, path);
    }
}

// Takes the first equal quad not yet used and marks it, so two nodes that submit identical quads
// are credited once each instead of the first one twice.
std::string BatchRecorder::matchQuad(const rr::Quad& quad, rr::Texture* texture) {
    for (ProbeItem& item : m_probeQuads) {
        if (!item.matched && item.texture == texture && sameQuad(item.quad, quad)) {
            item.matched = true;
            return item.node;
        }
    }
    return "(not found in the tree)";
}

std::vector<BatchRecorder::BatchInfo> BatchRecorder::describeLastFrame(rr::Node* scene) {
    m_probeQuads.clear();
    m_probeCommands.clear();
    // On only during the walk: left on, the next frame's quads would land in the probe list
    // instead of the queue.
    m_probing = true;
    if (scene) {
        probe(scene, rr::AffineTransform::identity(), "");
    }
    m_probing = false;

    std::vector<BatchInfo> infos;
    for (size_t i = 0; i < m_lastBatches.size(); ++i) {
        const rr::RenderQueue::Batch& batch = m_lastBatches[i];
        BatchInfo info;
        if (batch.command) {
            info.isCommand = true;
            info.drawCalls = m_commandDraws[i];
            auto found = m_probeCommands.find(batch.command);
            // Clipping panels queue their commands from visit, which the walk does not call.
            info.nodes[found != m_probeCommands.end() ? found->second : "(clipping begin/end)"] = 1;
        } else {
            info.drawCalls = 1;
            info.quadCount = batch.quadCount;
            info.additive = batch.blend == rr::BlendMode::Additive;
            if (batch.texture) {
                info.texture = batch.texture->getPath();
                info.textureWidth = batch.texture->getPixelsWide();
                info.textureHeight = batch.texture->getPixelsHigh();
            }
            // A batch is a contiguous stretch of the stored quads: firstQuad 10 with quadCount 3
            // covers 10, 11 and 12.
            for (size_t q = batch.firstQuad; q < batch.firstQuad + batch.quadCount; ++q) {
                ++info.nodes[matchQuad(m_lastQuads[q], batch.texture)];
            }
        }
        infos.push_back(std::move(info));
    }
    return infos;
}

int BatchRecorder::drawCallsIf(const WhatIf& change) const {
    std::vector<Step> steps;
    for (size_t i = 0; i < m_lastBatches.size(); ++i) {
        const rr::RenderQueue::Batch& batch = m_lastBatches[i];
        if (batch.command) {
            steps.push_back({"", rr::BlendMode::Alpha, false, m_commandDraws[i]});
            continue;
        }
        std::string path = batch.texture ? batch.texture->getPath() : "";
        bool isLabel = path == "<text>";
        // The pointer keeps apart different textures that share a path or have none.
        std::string key = path + "#" + std::to_string(reinterpret_cast<uintptr_t>(batch.texture));
        for (const auto& [from, to] : change.sameSheet) {
            // Both ends are tested so that quads already on the target sheet get the same plain
            // key. With "res/ui.png" mapped to "res/game.png", pictures from either file can share
            // a call. The loop does not stop at a match, so the last matching entry wins.
            if (endsWith(path, from) || endsWith(path, to)) {
                key = to;
            }
        }
        // A batch becomes one equal step per quad, which countDrawCalls() folds back into a single
        // call.
        steps.insert(steps.end(), batch.quadCount, Step{key, batch.blend, isLabel, -1});
    }
    if (change.labelsAfterImages) {
        // Labels move only within a stretch between commands, never across one, and the stable
        // partition keeps images and labels each in their own order. Image, label, image, label,
        // with one sheet and one text page, drops from 4 calls to 2.
        auto runStart = steps.begin();
        while (runStart != steps.end()) {
            auto runEnd =
                std::find_if(runStart, steps.end(), [](const Step& s) { return s.commandDraws >= 0; });
            std::stable_partition(runStart, runEnd, [](const Step& s) { return !s.isLabel; });
            // Steps over the command that ended the stretch; at the end of the list there is none,
            // and end() must not be advanced.
            runStart = runEnd == steps.end() ? runEnd : runEnd + 1;
        }
    }
    return countDrawCalls(steps);
}
