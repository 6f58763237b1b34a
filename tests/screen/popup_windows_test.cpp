/*
 * Draws and removes the menu bar on a patterned screen and compares the whole screen each time, so
 * a changed character or a cell painted outside the item fails too.
 */
#include "screen/popup_windows.h"

#include <gtest/gtest.h>

#include "support/screen_fills.h"

namespace {

TEST(DrawBar, PaintsTheBarCellsOfAnItemAndLeavesTheCharacters) {
    static const struct {
        int menu, item;
        Cell first;
        int cells;
    } kBars[] = {{0, 0, {3, 2}, 26}, {1, 3, {6, 8}, 37}, {2, 6, {9, 17}, 34}, {3, 5, {8, 26}, 32}};
    for (const auto& b : kBars) {
        SCOPED_TRACE(b.menu);
        Screen s;
        s.attributes.useColour();
        fillWithPattern(s);
        auto expected = s.text.bytes;
        drawBar(s, b.menu, b.item, true);
        // A cell is two bytes, the character and then its attribute, hence the + 1. Only
        // attributes are expected to change.
        for (int i = 0; i < b.cells; ++i) expected[TextScreen::offset(b.first + Cell{0, i}) + 1] = 0x9E;
        EXPECT_EQ(s.text.bytes, expected);
        drawBar(s, b.menu, b.item, false);
        for (int i = 0; i < b.cells; ++i) expected[TextScreen::offset(b.first + Cell{0, i}) + 1] = 0x1F;
        EXPECT_EQ(s.text.bytes, expected);
    }
}

}  // namespace
