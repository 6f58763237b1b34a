#pragma once
// Each pull-down menu's text, beside the geometry of its box, title and bar.

#include <array>
#include <cstdint>
#include <span>

#include "app/menu_state.h"
#include "menus/menu_texts.h"
#include "screen/popup_windows.h"
#include "screen/text_block.h"

constexpr std::array<std::span<const std::uint8_t>, kMenuCount> kMenuTexts{
    kFileMenuText.cells, kOptionsMenuText.cells, kProgramMenuText.cells, kSystemMenuText.cells};

constexpr const MenuGeometry& menuGeometry(int menu) {
    return kMenus[static_cast<std::size_t>(menu)];
}
constexpr const PopupGeometry& menuBox(int menu) {
    return popupGeometry(menuGeometry(menu).box);
}

/// The number of rows inside a menu's box; the bar of item i stands on box row i + 1.
constexpr int menuRowCount(int menu) {
    return menuBox(menu).rows - 2;
}

/// Whether the bar can stand on item `index` of a menu: its box row holds text, where the
/// other rows are separators or blank.
constexpr bool isMenuItem(int menu, int index) {
    if (index < 0 || index >= menuRowCount(menu)) return false;
    const int width = menuBox(menu).cols;
    const std::span<const std::uint8_t> text = kMenuTexts[static_cast<std::size_t>(menu)];
    const auto at = [&](int col) { return text[cellIndex(index + 1, col, width)]; };
    if (at(0) != 0xB3) return false;  // "├" begins a separator row
    for (int c = 1; c < width - 1; ++c)
        if (at(c) != ' ') return true;
    return false;
}

namespace menu_layout_detail {
template <typename Block>
constexpr bool fits(int menu, const Block& b) {
    const PopupGeometry& box = menuBox(menu);
    const MenuGeometry& m = menuGeometry(menu);
    // The bar covers the inner cells of a box row: one frame cell on either side.
    return box.rows == b.rows && box.cols == b.width && m.bar == box.corner + Cell{1, 1} &&
           m.barCells == b.width - 2;
}
}  // namespace menu_layout_detail

static_assert(menu_layout_detail::fits(kMenuFile, kFileMenuText));
static_assert(menu_layout_detail::fits(kMenuOptions, kOptionsMenuText));
static_assert(menu_layout_detail::fits(kMenuProgram, kProgramMenuText));
static_assert(menu_layout_detail::fits(kMenuSystem, kSystemMenuText));
