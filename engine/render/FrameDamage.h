#pragma once

#include "engine/base/Geometry.h"
#include "engine/render/Renderer.h"

#include <cstdint>
#include <vector>

namespace rr {

// Finds the part of the screen a frame changes, by comparing what it submits with what the last
// finished frame submitted, in submission order. A quad is the same when its corners, texture
// coordinates, colour, z-order, blend mode, texture (its content, see Texture::getContentId) and whether
// it is part of a picture (Renderer::beginPicture) are;
// a custom command when it is the same `comparable` command with the same transform, z-order and
// revision. A frame with a command that is not comparable changes as a whole, and so does one after
// invalidate() or with another view or drawable size.
class FrameDamage {
public:
    enum class Kind { None, Area, Whole };
    struct Result {
        Kind kind = Kind::Whole;
        // In world (design) coordinates, within the view; only for Kind::Area.
        Rect area;
    };

    void beginFrame();
    // Quads wholly outside the view are left out, as the render queue leaves them out.
    void addQuad(const Texture* texture, const Quad& quad, float globalZOrder, BlendMode blend,
                 const Rect& view, bool inPicture = false);
    void addCommand(const CustomCommand& command);
    // Compares the frame with the last finished one and keeps it for the next comparison.
    Result finishFrame(const Rect& view, int drawableWidth, int drawableHeight);
    // The next finished frame changes as a whole.
    void invalidate() { m_invalid = true; }

private:
    struct Entry {
        uint64_t texture = 0;
        const CustomCommand* command = nullptr;
        uint32_t revision = 0;
        float z = 0;
        BlendMode blend = BlendMode::Alpha;
        bool inPicture = false;
        Quad quad{};
        AffineTransform transform;
        bool operator==(const Entry& other) const;
    };
    static Rect boundsOf(const Entry& entry);
    // The union of the entries' bounds; false when one of them is a command (its bounds are unknown).
    static bool unite(const std::vector<Entry>& entries, size_t from, size_t to, bool& any, Rect& area);

    std::vector<Entry> m_last;
    std::vector<Entry> m_current;
    bool m_uncomparable = false;
    bool m_invalid = true;
    Rect m_lastView;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
};

} // namespace rr
