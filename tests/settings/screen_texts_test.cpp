// The screens' cells as UTF-8 text: each code page 437 code as its glyph, and the rows of a
// screen's table with their padding.

#include "settings/screen_texts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/text_block.h"

namespace {

// Code 0x00 becomes an ordinary space but 0xFF a no-break space, so the two blanks stay distinct
// in the text. Codes 0x01, 0x1F and 0x7F give glyphs, not control characters.
TEST(ScreenTexts, CellsAreTheirCodePage437Glyphs) {
    static const struct {
        std::vector<std::uint8_t> cells;
        std::string text;
    } kCases[] = {
        {{}, ""},      {{'A', ' ', '~'}, "A ~"},    {{0x00}, " "},        {{0x01, 0x1F}, "☺▼"},
        {{0x7F}, "⌂"}, {{0x80, 0xB0, 0xDB}, "Ç░█"}, {{0xE1, 0xFE}, "ß■"}, {{0xFF}, "\u00A0"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(cellsText(c.cells.data(), c.cells.size()), c.text);
    }
}

// The count is in cells, not in UTF-8 bytes: three cells give "abß", which is four bytes long, and
// zero cells give an empty string.
TEST(ScreenTexts, OnlyTheCellsCountedAreRead) {
    const std::array<std::uint8_t, 4> cells{'a', 'b', 0xE1, 'd'};
    EXPECT_EQ(cellsText(cells.data(), 3), "abß");
    EXPECT_EQ(cellsText(cells.data(), 0), "");
}

TEST(ScreenTexts, RowsOfATableKeepTheirPadding) {
    constexpr std::array kTable{cp437Row<4>("No"), cp437Row<4>("Yes"), cp437Row<4>("")};
    EXPECT_EQ(screenRows(kTable), (std::vector<std::string>{"No  ", "Yes ", "    "}));

    // The width counts cells too: "ß░█" takes eight bytes in UTF-8, yet it fills a row of three
    // without padding.
    constexpr TextBlock<3, 3> kBlock = textBlock<3>("ab", "ß░█", "");
    EXPECT_EQ(screenRows(kBlock), (std::vector<std::string>{"ab ", "ß░█", "   "}));
}

}  // namespace
