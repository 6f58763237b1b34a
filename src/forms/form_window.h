#pragma once
// What the editing screens' painters share: a window described as data (corner, template,
// attribute spans, joins of the inner lines to the double frame, hot-key tag) and the
// characters-only writers of their values.

#include <array>
#include <cstdint>
#include <span>

#include "screen/attribute_table.h"
#include "screen/screen.h"
#include "screen/screen_id.h"
#include "screen/screen_layout.h"
#include "screen/text_block.h"

// Frame characters that replace the double border where an inner line meets it.
constexpr std::uint8_t kJoinTop = 0xD1;     // ╤
constexpr std::uint8_t kJoinBottom = 0xCF;  // ╧
constexpr std::uint8_t kJoinLeft = 0xC7;    // ╟
constexpr std::uint8_t kJoinRight = 0xB6;   // ╢

/// Cells of one window row, relative to the top-left frame corner, that take an attribute.
struct AttrSpan {
    int row, col, count;
    Attr attr;
};

/// A frame character replaced where an inner line meets the border (window-relative).
struct Join {
    int row, col;
    std::uint8_t ch;
};

/// The single and double line-drawing characters of code page 437, which take the frame
/// attribute inside a window.
constexpr bool isLineCharacter(std::uint8_t ch) {
    return ch >= 0xB3 && ch <= 0xDA;
}

/// Everything a window painter draws before the values. Where the window lies, its size
/// and its tag are the screen's layout.
struct FormWindow {
    ScreenId screen;
    std::span<const std::uint8_t> text;  ///< rows x cols of the layout
    std::span<const AttrSpan> spans;
    std::span<const Join> joins;
    bool colourInnerLines = true;  ///< line-drawing characters of the template take the frame attribute
};

/// Window colours, frame and template, the attribute spans, the frame attribute on the
/// line-drawing characters of the template, the joins and the tag (characters only).
void drawFormWindow(Screen& s, const FormWindow& w, ScreenId current);

/// A vertical inner line at template column c meets the top and the bottom border.
constexpr Join topJoin(int templateCol) {
    return {0, templateCol + 1, kJoinTop};
}
constexpr Join bottomJoin(int rows, int templateCol) {
    return {rows + 1, templateCol + 1, kJoinBottom};
}
/// A horizontal inner line on template row r meets the left or the right border.
constexpr Join leftJoin(int templateRow) {
    return {templateRow + 1, 0, kJoinLeft};
}
constexpr Join rightJoin(int width, int templateRow) {
    return {templateRow + 1, width + 1, kJoinRight};
}
/// The joins of a window parted by one vertical line at template column `lineCol`, top to
/// bottom, and by horizontal lines on the template rows `lineRows`, side to side.
template <std::size_t N>
constexpr std::array<Join, 2 + 2 * N> lineJoins(int rows, int width, int lineCol,
                                                const std::array<int, N>& lineRows) {
    std::array<Join, 2 + 2 * N> joins{topJoin(lineCol), bottomJoin(rows, lineCol)};
    for (std::size_t i = 0; i < N; ++i) {
        joins[2 + 2 * i] = leftJoin(lineRows[i]);
        joins[3 + 2 * i] = rightJoin(width, lineRows[i]);
    }
    return joins;
}

/// Characters only, so a focus highlight on those cells stays.
void putChars(Screen& s, Cell at, std::span<const std::uint8_t> text);
