#pragma once
// Where each pull-down menu lies: its title on the menu bar, its box and its bar.

#include <array>
#include <cstdint>
#include <span>

#include "menus/menu_state.h"
#include "menus/menu_texts.h"
#include "screen/save_areas.h"

constexpr int kMenuCount = 4;

struct MenuLayout {
    int titleFirstCol, titleLastCol;  ///< title cells on row 1
    Cell corner;                      ///< top-left cell of the box
    int rows, cols;                   ///< size of the box, frame included
    std::span<const std::uint8_t> text;

    /// The box with its drop shadow: the cells saved in the menu area.
    constexpr Rect cover() const { return {corner, rows + 1, cols + 1}; }
    /// The first cell of the bar of an item, and the bar's length.
    constexpr Cell barCell(int item) const { return {corner.row + 1 + item, corner.col + 1}; }
    constexpr int barCells() const { return cols - 2; }
};

constexpr std::array<MenuLayout, kMenuCount> kMenuLayouts{{
    {1, 4, {2, 1}, kFileMenuText.rows, kFileMenuText.width, kFileMenuText.cells},
    {7, 13, {2, 7}, kOptionsMenuText.rows, kOptionsMenuText.width, kOptionsMenuText.cells},
    {16, 22, {2, 16}, kProgramMenuText.rows, kProgramMenuText.width, kProgramMenuText.cells},
    {25, 30, {2, 25}, kSystemMenuText.rows, kSystemMenuText.width, kSystemMenuText.cells},
}};

static_assert(kMenuLayouts[kMenuFile].barCells() == 26 && kMenuLayouts[kMenuOptions].barCells() == 37);
static_assert(kMenuLayouts[kMenuProgram].barCells() == 34 && kMenuLayouts[kMenuSystem].barCells() == 32);
static_assert(kMenuLayouts[kMenuOptions].cover().rows * kMenuLayouts[kMenuOptions].cover().cols * 2 <= 1600);
