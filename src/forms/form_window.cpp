#include "forms/form_window.h"

#include "screen/boxes.h"

namespace {
// The single and double line-drawing characters of code page 437.
constexpr bool isLineCharacter(std::uint8_t ch) {
    return ch >= 0xB3 && ch <= 0xDA;
}
}  // namespace

void drawFormWindow(Screen& s, const FormWindow& w, ScreenId current) {
    setWindowColours(s, w.screen, current);
    drawWindow(s, w.corner, w.rows, w.width, w.text);
    for (const AttrSpan& a : w.spans)
        for (int i = 0; i < a.count; ++i) s.text.putAttr(w.corner + Cell{a.row, a.col + i}, s.attr(a.attr));
    for (int r = 0; w.colourInnerLines && r < w.rows; ++r)
        for (int c = 0; c < w.width; ++c) {
            const Cell cell = w.corner + Cell{r + 1, c + 1};
            if (isLineCharacter(s.text.ch(cell))) s.text.putAttr(cell, s.box.frame);
        }
    for (const Join& j : w.joins) s.text.putChar(w.corner + Cell{j.row, j.col}, j.ch);
    for (std::size_t i = 0; i < w.tag.size(); ++i)
        s.text.putChar(w.corner + Cell{0, 2 + static_cast<int>(i)}, static_cast<std::uint8_t>(w.tag[i]));
}

void putChars(Screen& s, Cell at, std::span<const std::uint8_t> text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        s.text.putChar({at.row, at.col + static_cast<int>(i)}, text[i]);
}
