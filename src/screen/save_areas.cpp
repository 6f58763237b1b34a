/*
 * Moves rectangles of cells between the text screen and a flat buffer, two bytes a cell. Both
 * directions walk the cells in the same order, so copying in with the same rectangle undoes an
 * earlier copy out.
 */
#include "screen/save_areas.h"

#include <cassert>

namespace save_area_detail {

void copyOut(const TextScreen& screen, std::span<std::uint8_t> area, Rect r) {
    // A 16 by 50 rectangle needs 16 * 50 * 2 = 1600 bytes.
    assert(r.bytes() <= static_cast<int>(area.size()));
    std::size_t at = 0;
    for (int row = 0; row < r.rows; ++row)
        for (int col = 0; col < r.cols; ++col) {
            const Cell c = r.corner + Cell{row, col};
            area[at++] = screen.ch(c);
            area[at++] = screen.attr(c);
        }
}

void copyIn(TextScreen& screen, std::span<const std::uint8_t> area, Rect r) {
    assert(r.bytes() <= static_cast<int>(area.size()));
    std::size_t at = 0;
    for (int row = 0; row < r.rows; ++row)
        for (int col = 0; col < r.cols; ++col) {
            screen.put(r.corner + Cell{row, col}, area[at], area[at + 1]);
            at += 2;
        }
}

}  // namespace save_area_detail
