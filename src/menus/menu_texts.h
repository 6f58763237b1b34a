/*
 * Builds the four menu boxes at compile time as code page 437 cells, and stops the build if a
 * frame is broken or a box changes height. The same cells decide where the highlight bar may
 * stand: isMenuItem takes a row that begins with │ and holds text as an item, and passes over
 * separators and blank rows. An item's index is its box row less one, so adding or removing a row
 * renumbers the items below it.
 */
#pragma once
// The four pull-down menus as they look: each box carries its own single-line frame.

#include <cstdint>

#include "screen/text_block.h"

// clang-format off
constexpr auto kFileMenuText = textBlock<28>(
    "┌──────────────────────────┐",
    "│New Code plug             │",
    "│                          │",
    "│                          │",
    "├──────────────────────────┤",
    "│Load Power ON display text│",
    "│Save Power ON display text│",
    "├──────────────────────────┤",
    "│                          │",
    "│                          │",
    "│                          │",
    "│                          │",
    "├──────────────────────────┤",
    "│                          │",
    "│                          │",
    "└──────────────────────────┘");

// Blank rows and separators count in the numbering: Operation Setup stands on box row 12 and is
// therefore item 11.
constexpr auto kOptionsMenuText = textBlock<39>(
    "┌─────────────────────────────────────┐",
    "│Map1 Cap Code Parameter setup Ctrl-F1│",
    "│Map2 Cap Code Parameter setup Ctrl-F2│",
    "│Map3 Cap Code Parameter setup Ctrl-F3│",
    "├─────────────────────────────────────┤",
    "│                                     │",
    "│                                     │",
    "│Read message display mode     Ctrl-F6│",
    "│Icon display setup parameter  Ctrl-F7│",
    "│Power ON display Title        Ctrl-F8│",
    "│                                     │",
    "├─────────────────────────────────────┤",
    "│Operation Setup               Alt-F1 │",
    "│RF Receiver setup             Alt-F2 │",
    "│4-Line display setup          Alt-F3 │",
    "└─────────────────────────────────────┘");

// Only items 0 and 1 hold text, so the bar cannot stand on the five rows below them.
constexpr auto kProgramMenuText = textBlock<36>(
    "┌──────────────────────────────────┐",
    "│Save Codeplug Archive           F2│",
    "│Read Codeplug Archive           F4│",
    "│                                  │",
    "├──────────────────────────────────┤",
    "│                                  │",
    "│                                  │",
    "│                                  │",
    "└──────────────────────────────────┘");

// The four zeros of each port row are overwritten with the port's address when the box opens.
constexpr auto kSystemMenuText = textBlock<34>(
    "┌────────────────────────────────┐",
    "│Port = LPT1: [0000H]            │",
    "│       LPT2: [0000H]            │",
    "│       LPT3: [0000H]            │",
    "├────────────────────────────────┤",
    "│                                │",
    "│                                │",
    "└────────────────────────────────┘");
// clang-format on

namespace menu_texts_detail {
// A row shorter than its box would be filled with blanks and lose its right-hand frame.
template <typename Block>
constexpr bool framed(const Block& b) {
    const auto at = [&](int r, int c) { return b.cell(r, c); };
    // Either side of the frame has two valid bytes, so the calls below pass the second one twice
    // to fill the third choice.
    const auto one = [](std::uint8_t ch, std::uint8_t a, std::uint8_t e, std::uint8_t f) {
        return ch == a || ch == e || ch == f;
    };
    if (at(0, 0) != 0xDA || at(0, b.width - 1) != 0xBF) return false;                    // ┌ ┐
    if (at(b.rows - 1, 0) != 0xC0 || at(b.rows - 1, b.width - 1) != 0xD9) return false;  // └ ┘
    // The corner rows are checked above, so this covers rows 1 to rows - 2, where │ marks a plain
    // row and ├ or ┤ a separator.
    for (int r = 1; r < b.rows - 1; ++r)
        if (!one(at(r, 0), 0xB3, 0xC3, 0xC3) || !one(at(r, b.width - 1), 0xB3, 0xB4, 0xB4)) return false;
    return true;
}
}  // namespace menu_texts_detail

// Sixteen rows leave 14 inside the frame, items 0 to 13; a new height must also be given to the
// box geometry that menu_layout.h compares with this block.
static_assert(menu_texts_detail::framed(kFileMenuText) && kFileMenuText.rows == 16);
static_assert(menu_texts_detail::framed(kOptionsMenuText) && kOptionsMenuText.rows == 16);
static_assert(menu_texts_detail::framed(kProgramMenuText) && kProgramMenuText.rows == 9);
static_assert(menu_texts_detail::framed(kSystemMenuText) && kSystemMenuText.rows == 8);
