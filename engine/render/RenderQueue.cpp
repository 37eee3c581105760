#include "engine/render/RenderQueue.h"

#include <algorithm>

namespace rr {

void RenderQueue::clear() {
    m_items.clear();
    m_quads.clear();
    m_sortedQuads.clear();
    m_batches.clear();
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
    m_items.push_back({globalZOrder, static_cast<uint32_t>(m_items.size()), texture, blend,
                       static_cast<uint32_t>(m_quads.size()), nullptr});
    m_quads.push_back(quad);
}

void RenderQueue::addCommand(CustomCommand* command) {
    m_items.push_back({command->globalZOrder, static_cast<uint32_t>(m_items.size()), nullptr,
                       BlendMode::Alpha, 0, command});
}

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
        bool extends = !m_batches.empty() && !m_batches.back().command &&
                       m_batches.back().texture == item.texture && m_batches.back().blend == item.blend;
        if (!extends) {
            Batch batch;
            batch.texture = item.texture;
            batch.blend = item.blend;
            batch.firstQuad = m_sortedQuads.size();
            m_batches.push_back(batch);
        }
        m_sortedQuads.push_back(m_quads[item.quadIndex]);
        ++m_batches.back().quadCount;
    }
    return m_batches;
}

} // namespace rr
