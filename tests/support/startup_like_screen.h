/*
 * Paints a fixed picture into a TextScreen: text lines first, then attributes laid over them, then
 * three windows from back to front. Each call overwrites what is already there, and a window's
 * shadow recolours the cells it falls on, so whatever lies beneath must be painted first.
 */
#pragma once
// A screen like the one the program shows after start-up: title line, menu bar, desktop,
// function-key bar and a stack of framed windows with shadows. For measuring the terminal.

#include <string_view>

#include "screen/text_screen.h"

inline void putText(TextScreen& s, Cell at, std::string_view text, std::uint8_t attr) {
    for (std::size_t i = 0; i < text.size() && at.col + int(i) < kScreenCols; ++i)
        s.put({at.row, at.col + int(i)}, static_cast<std::uint8_t>(text[i]), attr);
}

// rows and cols count the inside; the frame adds two each way and the shadow one more. At {3, 9}
// with 14 by 60, the frame spans rows 3..18 and columns 9..70, with the shadow in column 71 and
// row 19.
inline void putWindow(TextScreen& s, Cell at, int rows, int cols, std::uint8_t frame, std::uint8_t text) {
    for (int r = 0; r < rows + 2; ++r)
        for (int c = 0; c < cols + 2; ++c) {
            const bool top = r == 0, bottom = r == rows + 1, left = c == 0, right = c == cols + 1;
            std::uint8_t ch = top && left       ? 0xC9
                              : top && right    ? 0xBB
                              : bottom && left  ? 0xC8
                              : bottom && right ? 0xBC
                              : top || bottom   ? 0xCD
                              : left || right
                                  ? 0xBA
                                  : static_cast<std::uint8_t>(" Cap code  ENB 0001234 "[(r + c) % 23]);
            s.put(at + Cell{r, c}, ch, top || bottom || left || right ? frame : text);
        }
    for (int r = 1; r < rows + 3; ++r) s.putAttr(at + Cell{r, cols + 2}, 0x08);  // shadow column
    // The lower shadow keeps the background and blackens the foreground, so 0x3B becomes 0x30.
    for (int c = 1; c < cols + 3; ++c)
        s.put(at + Cell{rows + 2, c}, 0xDF, s.attr(at + Cell{rows + 2, c}) & 0xF0);
}

inline TextScreen startupLikeScreen() {
    TextScreen s;
    putText(s, {0, 0}, "SN:0000000   Brindlecot RV417K Pager Programming   Ver 6.07bate   Dealer:0000000",
            0x1F);
    putText(s, {1, 0}, " File  Options  Program  System                                                 ",
            0x70);
    // Columns of the first letters of the four menu names.
    for (int col : {1, 7, 16, 25}) s.putAttr({1, col}, 0x7C);
    for (int r = 2; r < 24; ++r)
        putText(s, {r, 0},
                std::string_view(
                    "                                                                                "),
                0x80);
    putText(s, {24, 0}, "F1      F2 Save F3Save+1F4 Read F5      F6      F7      F8      F9      F10 Quit",
            0x17);
    for (int k = 0; k < 10; ++k) {
        s.putAttr({24, 8 * k}, 0x1E);
        s.putAttr({24, 8 * k + 1}, 0x1E);
    }
    // F10 fills columns 72..74, one cell more than the loop colours.
    s.putAttr({24, 74}, 0x1E);
    putWindow(s, {3, 9}, 14, 60, 0x38, 0x3B);
    putWindow(s, {4, 6}, 15, 66, 0x38, 0x3B);
    putWindow(s, {5, 3}, 16, 73, 0x3E, 0x3B);
    return s;
}
