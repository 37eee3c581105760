/*
 * Works out how much of the view must be repainted by comparing what this frame submits with what
 * the last finished frame did. beginFrame empties the current list, addQuad and addCommand append
 * to it in submission order, and finishFrame compares it with the kept list, then swaps the two.
 * The view passed to addQuad has to match the one passed to finishFrame, since the first culls
 * against it and the second clips the resulting box to it.
 */
#include "engine/render/FrameDamage.h"

#include "engine/render/Texture.h"

#include <algorithm>
#include <cstring>

namespace rr {
namespace {

Rect quadBounds(const Quad& quad) {
    float minX = quad.corners[0].x, maxX = minX, minY = quad.corners[0].y, maxY = minY;
    for (const QuadVertex& corner : quad.corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Rect unionOf(const Rect& a, const Rect& b) {
    float minX = std::min(a.getMinX(), b.getMinX()), minY = std::min(a.getMinY(), b.getMinY());
    float maxX = std::max(a.getMaxX(), b.getMaxX()), maxY = std::max(a.getMaxY(), b.getMaxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace

bool FrameDamage::Entry::operator==(const Entry& other) const {
    // Bytes, not values: a corner that went from 0 to -0 counts as a change, which is only cautious.
    return texture == other.texture && command == other.command && revision == other.revision &&
           z == other.z && blend == other.blend && inPicture == other.inPicture &&
           std::memcmp(&quad, &other.quad, sizeof quad) == 0 &&
           std::memcmp(&transform, &other.transform, sizeof transform) == 0;
}

void FrameDamage::beginFrame() {
    m_current.clear();
    m_uncomparable = false;
}

void FrameDamage::addQuad(const Texture* texture, const Quad& quad, float globalZOrder, BlendMode blend,
                          const Rect& view, bool inPicture) {
    // The comparisons below are strict, so a quad that only touches the view's edge is still
    // recorded.
    Rect bounds = quadBounds(quad);
    if (bounds.getMaxX() < view.getMinX() || bounds.getMinX() > view.getMaxX() ||
        bounds.getMaxY() < view.getMinY() || bounds.getMinY() > view.getMaxY()) {
        return;
    }
    Entry& entry = m_current.emplace_back();
    entry.texture = texture ? texture->getContentId() : 0;
    entry.z = globalZOrder;
    entry.blend = blend;
    entry.inPicture = inPicture;
    entry.quad = quad;
}

void FrameDamage::addCommand(const CustomCommand& command) {
    // One such command marks the frame until the next beginFrame.
    m_uncomparable = m_uncomparable || !command.comparable;
    Entry& entry = m_current.emplace_back();
    // The pointer serves only as an identity later on; the values that may change between frames
    // are copied beside it.
    entry.command = &command;
    entry.revision = command.revision;
    entry.z = command.globalZOrder;
    entry.transform = command.transform;
}

Rect FrameDamage::boundsOf(const Entry& entry) {
    return quadBounds(entry.quad);
}

// any and area carry over between calls, so two calls grow one box; area means nothing while any
// is false.
bool FrameDamage::unite(const std::vector<Entry>& entries, size_t from, size_t to, bool& any, Rect& area) {
    for (size_t i = from; i < to; ++i) {
        if (entries[i].command) {
            return false;
        }
        Rect bounds = boundsOf(entries[i]);
        area = any ? unionOf(area, bounds) : bounds;
        any = true;
    }
    return true;
}

FrameDamage::Result FrameDamage::finishFrame(const Rect& view, int drawableWidth, int drawableHeight) {
    // Must be worked out before the lines below overwrite the remembered state.
    bool whole = m_invalid || m_uncomparable || !(view == m_lastView) || drawableWidth != m_lastWidth ||
                 drawableHeight != m_lastHeight;
    m_invalid = false;
    m_lastView = view;
    m_lastWidth = drawableWidth;
    m_lastHeight = drawableHeight;
    Result result;
    if (!whole) {
        // What changed lies between the longest equal beginning and the longest equal end.
        const size_t last = m_last.size(), current = m_current.size();
        // With A B C last time and A X C now, head and tail both end at 1, which leaves B and X as
        // the change.
        size_t head = 0;
        while (head < last && head < current && m_last[head] == m_current[head]) {
            ++head;
        }
        size_t tail = 0;
        // Leaving out the head keeps an entry from being matched from both ends: A A becoming A A
        // A gives head 2, tail 0 and one changed entry.
        while (tail < last - head && tail < current - head &&
               m_last[last - 1 - tail] == m_current[current - 1 - tail]) {
            ++tail;
        }
        bool any = false;
        Rect area;
        // Both lists count, because the place a quad left needs repainting as much as the place it
        // went to.
        if (!unite(m_last, head, last - tail, any, area) ||
            !unite(m_current, head, current - tail, any, area)) {
            result.kind = Kind::Whole;
        } else if (!any) {
            result.kind = Kind::None;
        } else {
            float minX = std::max(area.getMinX(), view.getMinX()),
                  minY = std::max(area.getMinY(), view.getMinY());
            float maxX = std::min(area.getMaxX(), view.getMaxX()),
                  maxY = std::min(area.getMaxY(), view.getMaxY());
            // A change that only touches the view's edge, or lies beyond it, leaves no box to
            // repaint.
            result.kind = maxX > minX && maxY > minY ? Kind::Area : Kind::None;
            result.area = Rect(minX, minY, std::max(maxX - minX, 0.0f), std::max(maxY - minY, 0.0f));
        }
    }
    // Done for whole frames too, so the next comparison is with this frame.
    std::swap(m_last, m_current);
    return result;
}

} // namespace rr
