/*
 * Draws text boxes with drop shadows into the screen's cells, and sets the colours and border tag
 * of a screen's window. The drawing functions take their attributes from the shared s.box, so it
 * must be filled first, as setWindowColours does. Shadows are made from the cells already on the
 * screen, so what lies beneath a box must be painted before it.
 */
#include "screen/boxes.h"

#include <cassert>

#include "screen/screen_layout.h"

namespace {
constexpr std::uint8_t kDoubleTopLeft = 0xC9, kDoubleTopRight = 0xBB, kDoubleBottomLeft = 0xC8,
                       kDoubleBottomRight = 0xBC, kDoubleHorizontal = 0xCD, kDoubleVertical = 0xBA;
constexpr std::uint8_t kUpperHalfBlock = 0xDF;

// The right-hand shadow cell: the character stays, but a half block left by an earlier
// bottom shadow would look like a stray line, so it becomes a blank.
void shadowCell(Screen& s, Cell c) {
    if (s.text.ch(c) == kUpperHalfBlock) s.text.putChar(c, ' ');
    s.text.putAttr(c, s.box.shadow);
}

void bottomShadow(Screen& s, int row, int fromCol, int toCol) {
    for (int c = fromCol; c <= toCol; ++c) {
        const Cell cell{row, c};
        // Black ink over the background already there gives a shadow half a row high: a cell with
        // attribute 0x17 becomes 0x10.
        s.text.put(cell, kUpperHalfBlock, s.text.attr(cell) & 0xF0);
    }
}
}  // namespace

void setWindowColours(Screen& s, ScreenId window, ScreenId current) {
    s.box.frame = s.attr(window == current ? kAttrFrameActive : kAttrFrameInactive);
    s.box.text = s.attr(kAttrTemplate);
    s.box.shadow = s.attr(kAttrWindowShadow);
}

// Call it after drawWindow, which overwrites the whole top border. The window must have a layout.
void putWindowTag(Screen& s, ScreenId window) {
    const ScreenLayout& w = *screenLayout(window);
    for (std::size_t i = 0; i < w.tag.size(); ++i)
        s.text.putChar(w.corner + Cell{0, 2 + static_cast<int>(i)}, static_cast<std::uint8_t>(w.tag[i]));
}

// The shadow starts one row down and one column in. With 2 rows of 10 at {5, 5}, the frame covers
// rows 5..8 and columns 5..16, the right shadow column 17 on rows 6..8, the bottom shadow row 9
// from column 6 to 17.
void drawWindow(Screen& s, Cell corner, int rows, int width, std::span<const std::uint8_t> text) {
    assert(text.size() >= static_cast<std::size_t>(rows * width));
    const int r = corner.row, c = corner.col;
    s.text.put({r, c}, kDoubleTopLeft, s.box.frame);
    for (int i = 1; i <= width; ++i) s.text.put({r, c + i}, kDoubleHorizontal, s.box.frame);
    s.text.put({r, c + width + 1}, kDoubleTopRight, s.box.frame);
    std::size_t next = 0;  // the text, row after row
    for (int k = 0; k < rows; ++k) {
        const int row = r + 1 + k;
        s.text.put({row, c}, kDoubleVertical, s.box.frame);
        for (int i = 0; i < width; ++i) s.text.put({row, c + 1 + i}, text[next++], s.box.text);
        s.text.put({row, c + width + 1}, kDoubleVertical, s.box.frame);
        shadowCell(s, {row, c + width + 2});
    }
    const int bottom = r + rows + 1;
    s.text.put({bottom, c}, kDoubleBottomLeft, s.box.frame);
    for (int i = 1; i <= width; ++i) s.text.put({bottom, c + i}, kDoubleHorizontal, s.box.frame);
    s.text.put({bottom, c + width + 1}, kDoubleBottomRight, s.box.frame);
    shadowCell(s, {bottom, c + width + 2});
    bottomShadow(s, bottom + 1, c + 1, c + width + 2);
}

void drawPlainBox(Screen& s, Cell corner, int rows, int width, std::span<const std::uint8_t> text) {
    assert(text.size() >= static_cast<std::size_t>(rows * width));
    const int r = corner.row, c = corner.col;
    std::size_t next = 0;  // the text, row after row
    for (int k = 0; k < rows; ++k) {
        for (int i = 0; i < width; ++i) s.text.put({r + k, c + i}, text[next++], s.box.text);
        // The first row gets no shadow cell, so that the shadow seems to fall from the upper left.
        if (k > 0) shadowCell(s, {r + k, c + width});
    }
    bottomShadow(s, r + rows, c + 1, c + width);
}
