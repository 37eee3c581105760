#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace rr {

// Which parts of a picture show at all: a grid of cells of kCell x kCell texels, a cell marked when a
// texel in it, or within one texel around it (as far as linear filtering reaches), is not wholly
// transparent. A quad can then leave out the parts of its picture that would blend in nothing: a
// software rasteriser shades every pixel a quad covers, seen or not.
class VisibleTexels {
public:
    static constexpr int kCell = 16;
    // Texels [x0, x1) x [y0, y1), y down from the picture's top row.
    struct Rect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool operator==(const Rect&) const = default;
    };

    // From RGBA rows, alpha in the fourth byte of each texel.
    static std::shared_ptr<const VisibleTexels> fromRgba(const uint8_t* pixels, int width, int height,
                                                         int pitch);

    // The parts of `area` that show, as rectangles of whole rows of cells (runs of cells in a row, merged
    // down the rows while they repeat), written to `out`. Returns how many (0 when nothing shows), or -1
    // when all of it shows, it lies outside the picture, or it would take more than `capacity`: draw the
    // area as it is then.
    int visibleParts(const Rect& area, Rect* out, int capacity) const;

private:
    bool cellShows(int column, int row) const {
        return m_cells[static_cast<size_t>(row) * m_columns + column];
    }
    int m_width = 0;
    int m_height = 0;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<uint8_t> m_cells;
};

} // namespace rr
