/*
 * Draws framed windows and plain boxes on a desktop screen and checks characters and attributes
 * cell by cell, above all at the edges of the shadow. The colours must be set before drawing, by
 * setWindowColours or directly in the screen's box, since the drawing calls take only place, size
 * and text.
 */
#include "screen/boxes.h"

#include <gtest/gtest.h>

#include "screen/text_block.h"
#include "support/screen_fills.h"

namespace {

constexpr std::uint8_t kHalf = 0xDF;

TEST(DrawWindow, DrawsFrameTextAndShadow) {
    Screen s = desktopScreen();
    // The two ids are equal, which gives the active frame colour; the next test passes different
    // ones and gets the inactive one.
    setWindowColours(s, ScreenId::map1, ScreenId::map1);
    constexpr auto text = textBlock<3>("abc", "def");
    drawWindow(s, {2, 4}, 2, 3, text.cells);
    EXPECT_EQ(screenChars(s, 2, 4, 5), "\xC9\xCD\xCD\xCD\xBB");
    // The literal is split because a, b and c are hex digits and would be read as part of \xBA.
    EXPECT_EQ(screenChars(s, 3, 4, 6),
              "\xBA"
              "abc\xBA ");
    EXPECT_EQ(screenChars(s, 5, 4, 6), "\xC8\xCD\xCD\xCD\xBC ");
    // The bottom shadow is shifted one column right: the window covers columns 4 to 8, its shadow
    // 5 to 9.
    EXPECT_EQ(screenChars(s, 6, 4, 7), " \xDF\xDF\xDF\xDF\xDF ");
    EXPECT_EQ(s.text.attr({2, 4}), 0x3E);  // active frame
    EXPECT_EQ(s.text.attr({3, 5}), 0x3B);  // template text
    EXPECT_EQ(s.text.attr({3, 9}), 0x08);  // right shadow
    EXPECT_EQ(s.text.attr({2, 9}), 0x80);  // the top row has no shadow cell
    EXPECT_EQ(s.text.attr({6, 5}), 0x80);  // bottom shadow: old background, black foreground
    EXPECT_EQ(s.text.attr({6, 4}), 0x80);
    EXPECT_EQ(s.text.ch({6, 4}), ' ');
}

TEST(DrawWindow, BlanksHalfBlocksOfAnEarlierShadowInItsShadowColumn) {
    Screen s = desktopScreen();
    setWindowColours(s, ScreenId::map2, ScreenId::map1);
    constexpr auto text = textBlock<3>("abc", "def");
    drawWindow(s, {2, 4}, 2, 3, text.cells);  // bottom shadow on row 6, columns 5..9
    drawWindow(s, {4, 1}, 2, 3, text.cells);  // right shadow in column 6, rows 5..7
    // Column 6 held a half block of the first shadow; left there, it would show through the new
    // one.
    EXPECT_EQ(s.text.ch({6, 6}), ' ');
    EXPECT_EQ(s.text.attr({6, 6}), 0x08);
    EXPECT_EQ(s.text.ch({6, 7}), kHalf);   // outside the new shadow: unchanged
    EXPECT_EQ(s.text.attr({4, 1}), 0x38);  // inactive frame
}

TEST(DrawPlainBox, ShadowStartsOnItsSecondRow) {
    Screen s = desktopScreen();
    s.box = {.frame = 0, .text = 0x1F, .shadow = 0x07};
    constexpr auto text = textBlock<2>("ab", "cd", "ef");
    drawPlainBox(s, {3, 3}, 3, 2, text.cells);
    EXPECT_EQ(screenChars(s, 3, 3, 3), "ab ");
    // The box covers columns 3 and 4, so its shadow is column 5, from row 4 on; row 3 keeps the
    // desktop's attribute.
    EXPECT_EQ(s.text.attr({3, 5}), 0x80);
    EXPECT_EQ(s.text.attr({4, 5}), 0x07);
    EXPECT_EQ(s.text.attr({5, 5}), 0x07);
    EXPECT_EQ(screenChars(s, 6, 3, 3), " \xDF\xDF");
}

}  // namespace
