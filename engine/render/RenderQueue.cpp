/*
 * Collects a frame's quads and custom commands, sorts them into draw order and groups neighbouring
 * quads that can be drawn together. A frame runs from clear, through the add calls, to
 * buildBatches, which also cuts away what occluders hide and copies the surviving quads into the
 * array the batches index. Items, not quads, are sorted, and each item finds its quad by index.
 * When fill is counted, strips add their area on arrival but quads only in buildBatches, after
 * cutting, so the total is complete only then.
 */
#include "engine/render/RenderQueue.h"

#include <algorithm>
#include <cmath>

namespace rr {
namespace {

// The area of a convex polygon cut to a rectangle (Sutherland-Hodgman, one edge at a time). A quad or
// triangle gains at most one corner per edge, so eight fit.
double polygonArea(const Vec2* corners, int count) {
    // Sums the cross products of neighbouring corners, which gives twice the signed area; the sign
    // depends on the winding and is dropped at the end. A 10 by 4 rectangle at the origin sums to
    // 80 and returns 40.
    double twiceArea = 0;
    for (int i = 0; i < count; ++i) {
        const Vec2& a = corners[i];
        const Vec2& b = corners[(i + 1) % count];
        twiceArea += double(a.x) * b.y - double(b.x) * a.y;
    }
    return std::abs(twiceArea) * 0.5;
}

double clippedArea(const Vec2* corners, int count, const Rect& clip) {
    // Most shapes lie wholly inside or wholly outside: only those across an edge are cut, which is what
    // keeps counting the terrain's hundreds of triangles cheap.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, corners[i].x);
        maxX = std::max(maxX, corners[i].x);
        minY = std::min(minY, corners[i].y);
        maxY = std::max(maxY, corners[i].y);
    }
    if (maxX <= clip.getMinX() || minX >= clip.getMaxX() || maxY <= clip.getMinY() ||
        minY >= clip.getMaxY()) {
        return 0;
    }
    if (minX >= clip.getMinX() && maxX <= clip.getMaxX() && minY >= clip.getMinY() &&
        maxY <= clip.getMaxY()) {
        return polygonArea(corners, count);
    }
    constexpr int kMax = 8;
    Vec2 buffers[2][kMax];
    int n = count;
    std::copy(corners, corners + count, buffers[0]);
    Vec2* in = buffers[0];
    Vec2* out = buffers[1];
    // Each edge as: which coordinate, its bound, whether points inside lie above it.
    const struct {
        bool x;
        float bound;
        bool keepAbove;
    } edges[4] = {{true, clip.getMinX(), true},
                  {true, clip.getMaxX(), false},
                  {false, clip.getMinY(), true},
                  {false, clip.getMaxY(), false}};
    // Each pass cuts the polygon by one edge and hands its result to the next through the swapped
    // buffers, so after the loop the final corners are in the buffer that in points to.
    for (const auto& edge : edges) {
        auto inside = [&](Vec2 p) {
            float v = edge.x ? p.x : p.y;
            return edge.keepAbove ? v >= edge.bound : v <= edge.bound;
        };
        int kept = 0;
        for (int i = 0; i < n; ++i) {
            Vec2 a = in[i], b = in[(i + 1) % n];
            bool aIn = inside(a), bIn = inside(b);
            if (aIn && kept < kMax) {
                out[kept++] = a;
            }
            // The side changes edge, so the crossing point is added. Exactly one end is inside, so
            // da and db differ and the division is sound: from x = -2 to x = 6 with the bound at
            // 0, the fraction is -2 / -8 = 0.25, which lands on x = 0.
            if (aIn != bIn && kept < kMax) {
                float da = (edge.x ? a.x : a.y) - edge.bound, db = (edge.x ? b.x : b.y) - edge.bound;
                out[kept++] = a + (b - a) * (da / (da - db));
            }
        }
        n = kept;
        std::swap(in, out);
        if (n < 3) {
            return 0;
        }
    }
    return polygonArea(in, n);
}

} // namespace

// The visible area and the fill setting stay as they were; only what belongs to one frame is
// reset, and picture numbers start again from 1.
void RenderQueue::clear() {
    m_items.clear();
    m_quads.clear();
    m_sortedQuads.clear();
    m_batches.clear();
    m_occluders.clear();
    m_coveredArea = 0;
    m_pictureCount = 0;
    m_picture = 0;
    m_pictureDepth = 0;
}

void RenderQueue::beginPicture() {
    // Only the outermost begin takes a number. Each picture gets a new one, so two pictures in a
    // row never share a batch even with the same texture and blend mode.
    if (m_pictureDepth++ == 0) {
        m_picture = ++m_pictureCount;
    }
}

void RenderQueue::endPicture() {
    // An end without a begin is ignored, so the depth cannot go below zero.
    if (m_pictureDepth > 0 && --m_pictureDepth == 0) {
        m_picture = 0;
    }
}

void RenderQueue::addQuad(Texture* texture, const Quad& quad, float globalZOrder, BlendMode blend) {
    float minX = quad.corners[0].x, maxX = minX, minY = quad.corners[0].y, maxY = minY;
    for (const QuadVertex& corner : quad.corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    if (maxX < m_visible.getMinX() || minX > m_visible.getMaxX() || maxY < m_visible.getMinY() ||
        minY > m_visible.getMaxY()) {
        return;
    }
    // No texture draws as solid white.
    const bool opaque = blend == BlendMode::Alpha && quad.color.a == 255 && (!texture || texture->isOpaque());
    // The order is the item's place in the list, shared by quads and commands; culled quads take
    // none. A quad inside a picture is never marked opaque, whatever its texture.
    m_items.push_back({globalZOrder, static_cast<uint32_t>(m_items.size()), texture, blend,
                       opaque && !m_picture, static_cast<uint32_t>(m_quads.size()), nullptr, m_picture});
    m_quads.push_back(quad);
}

void RenderQueue::addOccluder(const Rect& area, float globalZOrder) {
    // Takes the number the next item will get: after three items it is 3, so items 0 to 2 count as
    // drawn before it at the same z-order and later ones do not.
    m_occluders.push_back({globalZOrder, static_cast<uint32_t>(m_items.size()), area});
}

bool RenderQueue::cutUnderOccluders(const Item& item, Quad& quad) const {
    for (const Occluder& occluder : m_occluders) {
        const bool drawnLater = occluder.z > item.z || (occluder.z == item.z && occluder.order > item.order);
        // Upright quads only (bottom-left, bottom-right, top-left, top-right), cut along y.
        QuadVertex& bottomLeft = quad.corners[0];
        QuadVertex& bottomRight = quad.corners[1];
        const QuadVertex& topLeft = quad.corners[2];
        const QuadVertex& topRight = quad.corners[3];
        // Rotated, mirrored and empty quads fail this test and are left whole. It also guarantees
        // a height above zero for the division further down.
        const bool upright = bottomLeft.y == bottomRight.y && topLeft.y == topRight.y &&
                             bottomLeft.x == topLeft.x && bottomRight.x == topRight.x &&
                             bottomLeft.x < bottomRight.x && bottomLeft.y < topLeft.y;
        if (!drawnLater || !upright) {
            continue;
        }
        const Rect& cover = occluder.area;
        // Only the part on screen matters, so the occluder need reach across that part alone.
        const float left = std::max(bottomLeft.x, m_visible.getMinX());
        const float right = std::min(bottomRight.x, m_visible.getMaxX());
        const float bottom = std::max(bottomLeft.y, m_visible.getMinY());
        // The occluder must span the quad's visible width and reach down to its visible bottom,
        // otherwise what stays visible would not be one rectangle above it.
        if (cover.getMinX() > left || cover.getMaxX() < right || cover.getMinY() > bottom ||
            cover.getMaxY() <= bottomLeft.y) {
            continue;
        }
        if (cover.getMaxY() >= topLeft.y) {
            return false;
        }
        // Position and texture coordinates move together, so every pixel left samples what it did.
        const float t = (cover.getMaxY() - bottomLeft.y) / (topLeft.y - bottomLeft.y);
        // For a quad from y = 0 to 10 covered up to 4, t is 0.4, so a v running from 1 at the
        // bottom to 0 at the top starts at 0.6 after the cut. The quad is changed in place, so the
        // next occluder is tested against what is left.
        auto lerp = [t](float a, float b) { return a + (b - a) * t; };
        bottomLeft = {bottomLeft.x, cover.getMaxY(), lerp(bottomLeft.u, topLeft.u),
                      lerp(bottomLeft.v, topLeft.v)};
        bottomRight = {bottomRight.x, cover.getMaxY(), lerp(bottomRight.u, topRight.u),
                       lerp(bottomRight.v, topRight.v)};
    }
    return true;
}

void RenderQueue::addStrip(const Vec2* positions, int count, const AffineTransform& modelToWorld) {
    if (!positions || !m_countsFill) {
        return;
    }
    // Every position after the second closes a triangle with the two before it: five positions
    // make three triangles, and fewer than three make none.
    for (int i = 2; i < count; ++i) {
        const Vec2 triangle[3] = {modelToWorld.apply(positions[i - 2]), modelToWorld.apply(positions[i - 1]),
                                  modelToWorld.apply(positions[i])};
        m_coveredArea += clippedArea(triangle, 3, m_visible);
    }
}

double RenderQueue::coveredScreens() const {
    // Two layers that each fill the visible area give 2; an empty visible area gives 0 instead of
    // a division by zero.
    double screen = double(m_visible.size.width) * m_visible.size.height;
    return screen > 0 ? m_coveredArea / screen : 0;
}

void RenderQueue::addCommand(CustomCommand* command) {
    // Commands are not culled, as their bounds are not known here. The z-order is copied now, so
    // changing it on the command afterwards does not move it in this frame.
    m_items.push_back({command->globalZOrder, static_cast<uint32_t>(m_items.size()), nullptr,
                       BlendMode::Alpha, false, 0, command, 0});
}

// Appends to the batches and sorted quads without emptying them, so clear must come between two
// calls.
const std::vector<RenderQueue::Batch>& RenderQueue::buildBatches() {
    // Arrival order breaks ties, so an in-place sort keeps submission order without the temporary buffer
    // a stable sort would allocate every frame; most frames are already in order.
    auto before = [](const Item& a, const Item& b) { return a.z != b.z ? a.z < b.z : a.order < b.order; };
    if (!std::is_sorted(m_items.begin(), m_items.end(), before)) {
        std::sort(m_items.begin(), m_items.end(), before);
    }
    for (const Item& item : m_items) {
        if (item.command) {
            Batch batch;
            batch.command = item.command;
            m_batches.push_back(batch);
            continue;
        }
        // Only the latest batch can grow, since joining an earlier one would change the draw
        // order; a command in between therefore splits a run.
        bool extends = !m_batches.empty() && !m_batches.back().command &&
                       m_batches.back().texture == item.texture && m_batches.back().blend == item.blend &&
                       m_batches.back().picture == item.picture;
        if (!extends) {
            Batch batch;
            batch.texture = item.texture;
            batch.blend = item.blend;
            batch.firstQuad = m_sortedQuads.size();
            batch.picture = item.picture;
            m_batches.push_back(batch);
        }
        Quad quad = m_quads[item.quadIndex];
        if (!m_occluders.empty() && !cutUnderOccluders(item, quad)) {
            // The batch was opened for this quad alone, so it goes too. With quads of textures A,
            // B, A and B hidden, the second A then joins the first one's batch.
            if (m_batches.back().quadCount == 0) {
                m_batches.pop_back();
            }
            continue;
        }
        if (m_countsFill) {
            // Corners come bottom-left, bottom-right, top-left, top-right: round the outline in that order.
            const Vec2 outline[4] = {{quad.corners[0].x, quad.corners[0].y},
                                     {quad.corners[1].x, quad.corners[1].y},
                                     {quad.corners[3].x, quad.corners[3].y},
                                     {quad.corners[2].x, quad.corners[2].y}};
            m_coveredArea += clippedArea(outline, 4, m_visible);
        }
        m_sortedQuads.push_back(quad);
        Batch& batch = m_batches.back();
        ++batch.quadCount;
        // Both flags start true, and a single tinted or see-through quad clears its flag for the
        // whole batch.
        batch.untinted = batch.untinted && quad.color == Color4B{255, 255, 255, 255};
        batch.opaque = batch.opaque && item.opaque;
    }
    return m_batches;
}

} // namespace rr
