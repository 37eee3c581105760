#pragma once

#include "engine/render/Renderer.h"

#include <vector>

namespace rr {

// The frame's commands in draw order (global z-order, then submission), grouped into batches: a run of
// quads with one texture and blend mode, or one custom command. Both backends use it, so the headless
// renderer counts the same draw calls as the GL one makes. Storage is kept between frames.
class RenderQueue {
public:
    struct Batch {
        Texture* texture = nullptr; // quads only
        BlendMode blend = BlendMode::Alpha;
        // Every quad hides what is under it (an opaque texture or a solid fill at full opacity, alpha
        // blended), so the batch may be drawn without blending. Not part of what batches quads together:
        // a backend that cannot tell opaque pictures batches the same.
        bool opaque = true;
        // Every quad is drawn in the texture's own colours (white at full opacity).
        bool untinted = true;
        // Non-zero: the quads are one picture's (see Renderer::beginPicture), in the order they came.
        uint32_t picture = 0;
        size_t firstQuad = 0; // index into quads()
        size_t quadCount = 0;
        CustomCommand* command = nullptr; // custom commands only
    };

    // Starts a frame. Quads that lie wholly outside the visible area are dropped from then on: they
    // would draw no pixel, and off-screen pages would otherwise split batches.
    void clear();
    // The visible area the following frames cull against.
    void setVisibleArea(const Rect& visible) { m_visible = visible; }
    void addQuad(Texture* texture, const Quad& quad, float globalZOrder, BlendMode blend);
    void addCommand(CustomCommand* command);
    // Quads added between these make one picture: they batch apart from the quads around them. Pictures
    // do not nest (an inner pair joins the outer picture).
    void beginPicture();
    void endPicture();
    bool inPicture() const { return m_picture != 0; }
    // A rectangle (world coordinates) that what is drawn from this point of the frame on paints over
    // wholly: upright quads drawn before it are cut to what it leaves visible, or dropped.
    void addOccluder(const Rect& area, float globalZOrder);
    // A triangle strip a custom command draws (positions in model space): counted in coveredArea().
    void addStrip(const Vec2* positions, int count, const AffineTransform& modelToWorld);
    // Whether the frames' fill is counted (off: coveredArea() stays 0 and costs nothing).
    void setCountsFill(bool counts) { m_countsFill = counts; }
    // The area the frame's quads and strips cover inside the visible area, in design units squared:
    // what the GPU fills, counted again wherever layers overlap. Over the visible area's own area it is
    // the frame's fill in screens.
    double coveredArea() const { return m_coveredArea; }
    double coveredScreens() const;
    // Sorts and groups; the quads are reordered into batch order.
    const std::vector<Batch>& buildBatches();
    const std::vector<Quad>& quads() const { return m_sortedQuads; }

private:
    struct Item {
        float z;
        uint32_t order;
        Texture* texture;
        BlendMode blend;
        bool opaque;
        uint32_t quadIndex;
        CustomCommand* command;
        uint32_t picture; // 0: none
    };
    struct Occluder {
        float z;
        uint32_t order;
        Rect area;
    };
    // False when the quad is wholly hidden; otherwise cuts it to what stays visible.
    bool cutUnderOccluders(const Item& item, Quad& quad) const;

    std::vector<Item> m_items;
    std::vector<Occluder> m_occluders;
    std::vector<Quad> m_quads;
    std::vector<Quad> m_sortedQuads;
    std::vector<Batch> m_batches;
    Rect m_visible;
    double m_coveredArea = 0;
    bool m_countsFill = false;
    uint32_t m_pictureCount = 0;
    uint32_t m_picture = 0;
    int m_pictureDepth = 0;
};

} // namespace rr
