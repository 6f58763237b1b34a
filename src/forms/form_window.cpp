/*
 * Draws a form's window from its data in layers, later ones writing over earlier ones: template,
 * spans, line colours, joins, tag.
 */
#include "forms/form_window.h"

#include <cassert>

#include "screen/boxes.h"

void drawFormWindow(Screen& s, const FormWindow& w, ScreenId current) {
    const ScreenLayout& l = *screenLayout(w.screen);
    assert(w.text.size() == static_cast<std::size_t>(l.rows * l.cols));
    setWindowColours(s, w.screen, current);
    drawWindow(s, l.corner, l.rows, l.cols, w.text);
    for (const AttrSpan& a : w.spans)
        for (int i = 0; i < a.count; ++i) s.text.putAttr(l.corner + Cell{a.row, a.col + i}, s.attr(a.attr));
    for (int r = 0; w.colourInnerLines && r < l.rows; ++r)
        for (int c = 0; c < l.cols; ++c) {
            // Template cells lie one row and one column inside the frame, so this loop leaves the
            // border's attributes alone; the joins later change only its characters.
            const Cell cell = l.corner + Cell{r + 1, c + 1};
            if (isLineCharacter(s.text.ch(cell))) s.text.putAttr(cell, s.box.frame);
        }
    for (const Join& j : w.joins) s.text.putChar(l.corner + Cell{j.row, j.col}, j.ch);
    putWindowTag(s, w.screen);
}

void putChars(Screen& s, Cell at, std::span<const std::uint8_t> text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        s.text.putChar({at.row, at.col + static_cast<int>(i)}, text[i]);
}
