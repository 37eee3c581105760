/*
 * Reduces a picture's alpha channel to a coarse grid once, then answers from that grid alone which
 * rectangles of an area are worth drawing. fromRgba builds the grid and hands it out as const, so
 * queries never need the pixels again. visibleParts scans it row by row, using the caller's array
 * both for its result and to remember the runs it may still extend downwards.
 */
#include "engine/render/VisibleTexels.h"

#include <algorithm>

namespace rr {

std::shared_ptr<const VisibleTexels> VisibleTexels::fromRgba(const uint8_t* pixels, int width, int height,
                                                             int pitch) {
    // A pitch above width * 4 is taken as row padding.
    if (!pixels || width <= 0 || height <= 0 || pitch < width * 4) {
        return nullptr;
    }
    auto map = std::make_shared<VisibleTexels>();
    map->m_width = width;
    map->m_height = height;
    // Rounded up so that a partial cell at the edge counts: 17 texels need 2 columns.
    map->m_columns = (width + kCell - 1) / kCell;
    map->m_rows = (height + kCell - 1) / kCell;
    map->m_cells.assign(static_cast<size_t>(map->m_columns) * map->m_rows, 0);
    std::vector<uint8_t> rowHits(static_cast<size_t>(map->m_columns));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * pitch;
        std::fill(rowHits.begin(), rowHits.end(), 0);
        bool any = false;
        for (int x = 0; x < width; ++x) {
            if (row[x * 4 + 3] != 0) {
                // Linear filtering reads one texel either side: the cells that far away show it too.
                rowHits[std::max(x - 1, 0) / kCell] = 1;
                rowHits[std::min(x + 1, width - 1) / kCell] = 1;
                any = true;
            }
        }
        if (!any) {
            continue;
        }
        // The same one-texel reach vertically: in a taller picture, y = 16 marks cell rows 0 and
        // 1, y = 5 only row 0.
        for (int cellRow = std::max(y - 1, 0) / kCell; cellRow <= std::min(y + 1, height - 1) / kCell;
             ++cellRow) {
            uint8_t* cells = &map->m_cells[static_cast<size_t>(cellRow) * map->m_columns];
            for (int column = 0; column < map->m_columns; ++column) {
                cells[column] |= rowHits[column];
            }
        }
    }
    return map;
}

int VisibleTexels::visibleParts(const Rect& area, Rect* out, int capacity) const {
    if (area.x0 < 0 || area.y0 < 0 || area.x1 > m_width || area.y1 > m_height || area.x0 >= area.x1 ||
        area.y0 >= area.y1) {
        return -1;
    }
    const int firstColumn = area.x0 / kCell, lastColumn = (area.x1 - 1) / kCell;
    int count = 0;
    // The previous row of cells' runs, out[previous .. previous + previousCount), still open downwards.
    int previous = 0, previousCount = 0;
    bool everything = true;
    for (int cellRow = area.y0 / kCell; cellRow <= (area.y1 - 1) / kCell; ++cellRow) {
        const int top = std::max(area.y0, cellRow * kCell), bottom = std::min(area.y1, (cellRow + 1) * kCell);
        const int rowStart = count;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            if (!cellShows(column, cellRow)) {
                everything = false;
                continue;
            }
            int end = column;
            while (end + 1 <= lastColumn && cellShows(end + 1, cellRow)) {
                ++end;
            }
            // Checked before merging, so a row needs free slots even for runs that would then fold
            // into those above.
            if (count == capacity) {
                return -1;
            }
            out[count++] = {std::max(area.x0, column * kCell), top, std::min(area.x1, (end + 1) * kCell),
                            bottom};
            column = end;
        }
        const int rowCount = count - rowStart;
        // An empty row never repeats; it closes the runs above, so rectangles do not bridge a gap.
        bool repeats = rowCount == previousCount && rowCount > 0;
        for (int i = 0; repeats && i < rowCount; ++i) {
            repeats =
                out[rowStart + i].x0 == out[previous + i].x0 && out[rowStart + i].x1 == out[previous + i].x1;
        }
        if (repeats) {
            for (int i = 0; i < rowCount; ++i) {
                out[previous + i].y1 = bottom;
            }
            // Drops this row's entries but keeps `previous`, so a third matching row extends the
            // same rectangles.
            count = rowStart;
        } else {
            previous = rowStart;
            previousCount = rowCount;
        }
    }
    // The count cannot tell this: a fully visible area also merges into one rectangle.
    return everything ? -1 : count;
}

} // namespace rr
