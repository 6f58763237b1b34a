#include "platform/cga_attributes.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// One cell of a grid: the terminal's foreground and background colour as two hexadecimal
// digits (none in monochrome), then b bold, u underline, r reverse; "-" plain, "x" hidden.
std::string lookText(const CellLook& look) {
    if (look.hidden) return "x";
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string s;
    if (look.foreground >= 0) {
        s += kHex[look.foreground];
        s += kHex[look.background];
    }
    if (look.bold) s += 'b';
    if (look.underline) s += 'u';
    if (look.reverse) s += 'r';
    return s.empty() ? "-" : s;
}

using Grid = std::array<const char*, 16>;

// Rows are the attribute's high nibble (background), columns its low nibble (foreground), so
// that row r, column c is attribute 0xrc. Every one of the 256 bytes is compared.
void expectGrid(Palette palette, const Grid& expected) {
    for (int bg = 0; bg < 16; ++bg) {
        std::string row;
        for (int fg = 0; fg < 16; ++fg) {
            if (fg != 0) row += ' ';
            row += lookText(cellLook(palette, static_cast<std::uint8_t>(bg << 4 | fg)));
        }
        EXPECT_EQ(row, expected[static_cast<std::size_t>(bg)])
            << "attributes 0x" << std::hex << bg << "0..0x" << bg << "F";
    }
}

}  // namespace

TEST(CgaAttributes, SixteenColoursShowEveryAttributeInItsOwnColours) {
    // Terminal colours number red 1, green 2, blue 4; the adapter's blue 1, green 2, red 4.
    // Bit 7 is a bright background.
    static const Grid kRows{
        "00 40 20 60 10 50 30 70 80 C0 A0 E0 90 D0 B0 F0",  // 0_ on black
        "04 44 24 64 14 54 34 74 84 C4 A4 E4 94 D4 B4 F4",  // 1_ on blue
        "02 42 22 62 12 52 32 72 82 C2 A2 E2 92 D2 B2 F2",  // 2_ on green
        "06 46 26 66 16 56 36 76 86 C6 A6 E6 96 D6 B6 F6",  // 3_ on cyan
        "01 41 21 61 11 51 31 71 81 C1 A1 E1 91 D1 B1 F1",  // 4_ on red
        "05 45 25 65 15 55 35 75 85 C5 A5 E5 95 D5 B5 F5",  // 5_ on magenta
        "03 43 23 63 13 53 33 73 83 C3 A3 E3 93 D3 B3 F3",  // 6_ on brown
        "07 47 27 67 17 57 37 77 87 C7 A7 E7 97 D7 B7 F7",  // 7_ on light grey
        "08 48 28 68 18 58 38 78 88 C8 A8 E8 98 D8 B8 F8",  // 8_ on dark grey
        "0C 4C 2C 6C 1C 5C 3C 7C 8C CC AC EC 9C DC BC FC",  // 9_ on light blue
        "0A 4A 2A 6A 1A 5A 3A 7A 8A CA AA EA 9A DA BA FA",  // A_ on light green
        "0E 4E 2E 6E 1E 5E 3E 7E 8E CE AE EE 9E DE BE FE",  // B_ on light cyan
        "09 49 29 69 19 59 39 79 89 C9 A9 E9 99 D9 B9 F9",  // C_ on light red
        "0D 4D 2D 6D 1D 5D 3D 7D 8D CD AD ED 9D DD BD FD",  // D_ on light magenta
        "0B 4B 2B 6B 1B 5B 3B 7B 8B CB AB EB 9B DB BB FB",  // E_ on yellow
        "0F 4F 2F 6F 1F 5F 3F 7F 8F CF AF EF 9F DF BF FF",  // F_ on white
    };
    expectGrid(Palette::colours16, kRows);
}

TEST(CgaAttributes, EightColoursShowBrightForegroundsBoldAndBrightBackgroundsAsTheirBase) {
    static const Grid kRows{
        "00 40 20 60 10 50 30 70 00b 40b 20b 60b 10b 50b 30b 70b",  // 0_ on black
        "04 44 24 64 14 54 34 74 04b 44b 24b 64b 14b 54b 34b 74b",  // 1_ on blue
        "02 42 22 62 12 52 32 72 02b 42b 22b 62b 12b 52b 32b 72b",  // 2_ on green
        "06 46 26 66 16 56 36 76 06b 46b 26b 66b 16b 56b 36b 76b",  // 3_ on cyan
        "01 41 21 61 11 51 31 71 01b 41b 21b 61b 11b 51b 31b 71b",  // 4_ on red
        "05 45 25 65 15 55 35 75 05b 45b 25b 65b 15b 55b 35b 75b",  // 5_ on magenta
        "03 43 23 63 13 53 33 73 03b 43b 23b 63b 13b 53b 33b 73b",  // 6_ on brown
        "07 47 27 67 17 57 37 77 07b 47b 27b 67b 17b 57b 37b 77b",  // 7_ on light grey
        "00 40 20 60 10 50 30 70 00b 40b 20b 60b 10b 50b 30b 70b",  // 8_ on dark grey
        "04 44 24 64 14 54 34 74 04b 44b 24b 64b 14b 54b 34b 74b",  // 9_ on light blue
        "02 42 22 62 12 52 32 72 02b 42b 22b 62b 12b 52b 32b 72b",  // A_ on light green
        "06 46 26 66 16 56 36 76 06b 46b 26b 66b 16b 56b 36b 76b",  // B_ on light cyan
        "01 41 21 61 11 51 31 71 01b 41b 21b 61b 11b 51b 31b 71b",  // C_ on light red
        "05 45 25 65 15 55 35 75 05b 45b 25b 65b 15b 55b 35b 75b",  // D_ on light magenta
        "03 43 23 63 13 53 33 73 03b 43b 23b 63b 13b 53b 33b 73b",  // E_ on yellow
        "07 47 27 67 17 57 37 77 07b 47b 27b 67b 17b 57b 37b 77b",  // F_ on white
    };
    expectGrid(Palette::colours8, kRows);
}

TEST(CgaAttributes, MonochromeShowsTheAttributesOfTheMonochromeAdapter) {
    // Black on black is hidden, black on grey reverse, blue on black underlined, bit 3 bright.
    static const Grid kRows{
        "x u - - - - - - x bu b b b b b b",  // 0_ on black
        "- - - - - - - - b b b b b b b b",   // 1_ on blue
        "- - - - - - - - b b b b b b b b",   // 2_ on green
        "- - - - - - - - b b b b b b b b",   // 3_ on cyan
        "- - - - - - - - b b b b b b b b",   // 4_ on red
        "- - - - - - - - b b b b b b b b",   // 5_ on magenta
        "- - - - - - - - b b b b b b b b",   // 6_ on brown
        "r - - - - - - - br b b b b b b b",  // 7_ on light grey
        "x u - - - - - - x bu b b b b b b",  // 8_ on dark grey
        "- - - - - - - - b b b b b b b b",   // 9_ on light blue
        "- - - - - - - - b b b b b b b b",   // A_ on light green
        "- - - - - - - - b b b b b b b b",   // B_ on light cyan
        "- - - - - - - - b b b b b b b b",   // C_ on light red
        "- - - - - - - - b b b b b b b b",   // D_ on light magenta
        "- - - - - - - - b b b b b b b b",   // E_ on yellow
        "r - - - - - - - br b b b b b b b",  // F_ on white
    };
    expectGrid(Palette::monochrome, kRows);
}

TEST(CgaAttributes, PaletteFollowsTheColoursAndPairsOfTheTerminal) {
    static const struct {
        const char* label;
        int colours, pairs;
        Palette palette;
        int count;
    } kCases[] = {
        {"xterm-256color", 256, 65536, Palette::colours16, 16},
        {"16 colours, 256 pairs", 16, 256, Palette::colours16, 16},
        {"16 colours, too few pairs for all", 16, 255, Palette::colours8, 8},
        {"xterm", 8, 64, Palette::colours8, 8},
        {"8 colours, too few pairs", 8, 63, Palette::monochrome, 0},
        {"no colours", 0, 0, Palette::monochrome, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(paletteFor(c.colours, c.pairs), c.palette);
        EXPECT_EQ(colourCount(c.palette), c.count);
    }
}
