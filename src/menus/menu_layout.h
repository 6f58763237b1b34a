#pragma once
// Each pull-down menu's text, beside the geometry of its box, title and bar.

#include <array>
#include <cstdint>
#include <span>

#include "app/menu_state.h"
#include "menus/menu_texts.h"
#include "screen/popup_windows.h"

constexpr std::array<std::span<const std::uint8_t>, kMenuCount> kMenuTexts{
    kFileMenuText.cells, kOptionsMenuText.cells, kProgramMenuText.cells, kSystemMenuText.cells};

constexpr const MenuGeometry& menuGeometry(int menu) {
    return kMenus[static_cast<std::size_t>(menu)];
}
constexpr const PopupGeometry& menuBox(int menu) {
    return popupGeometry(menuGeometry(menu).box);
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
