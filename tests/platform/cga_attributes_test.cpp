#include "platform/cga_attributes.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "screen/attribute_table.h"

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

TEST(CgaAttributes, EightColoursShowBrightForegroundsBoldAndSwapBrightBackgroundsToTheFront) {
    // A bright background (but dark grey, which is black) swaps with the foreground and shows
    // bold in front, on the foreground's colour where that is dark (black, blue, red), else on
    // black. Where the two colours would then be the same, or differ only by bold (light cyan
    // on cyan), light grey goes in front of black, blue and red, black in front of the others.
    static const Grid kRows{
        "00 40 20 60 10 50 30 70 70 40b 20b 60b 10b 50b 30b 70b",           // 0_ on black
        "04 44 24 64 14 54 34 74 04b 74 24b 64b 14b 54b 34b 74b",           // 1_ on blue
        "02 42 22 62 12 52 32 72 02b 42b 02 62b 12b 52b 32b 72b",           // 2_ on green
        "06 46 26 66 16 56 36 76 06b 46b 26b 06 16b 56b 36b 76b",           // 3_ on cyan
        "01 41 21 61 11 51 31 71 01b 41b 21b 61b 71 51b 31b 71b",           // 4_ on red
        "05 45 25 65 15 55 35 75 05b 45b 25b 65b 15b 05 35b 75b",           // 5_ on magenta
        "03 43 23 63 13 53 33 73 03b 43b 23b 63b 13b 53b 03 73b",           // 6_ on brown
        "07 47 27 67 17 57 37 77 07b 47b 27b 67b 17b 57b 37b 07",           // 7_ on light grey
        "70 40 20 60 10 50 30 70 00b 40b 20b 60b 10b 50b 30b 70b",          // 8_ on dark grey
        "40b 74 40b 40b 41b 40b 40b 40b 40b 44b 40b 40b 41b 40b 40b 40b",   // 9_ on light blue
        "20b 24b 20b 20b 21b 20b 20b 20b 20b 24b 20b 20b 21b 20b 20b 20b",  // A_ on light green
        "60b 64b 60b 60b 61b 60b 60b 60b 60b 64b 60b 60b 61b 60b 60b 60b",  // B_ on light cyan
        "10b 14b 10b 10b 71 10b 10b 10b 10b 14b 10b 10b 11b 10b 10b 10b",   // C_ on light red
        "50b 54b 50b 50b 51b 50b 50b 50b 50b 54b 50b 50b 51b 50b 50b 50b",  // D_ on light magenta
        "30b 34b 30b 30b 31b 30b 30b 30b 30b 34b 30b 30b 31b 30b 30b 30b",  // E_ on yellow
        "70b 74b 70b 70b 71b 70b 70b 70b 70b 74b 70b 70b 71b 70b 70b 70b",  // F_ on white
    };
    expectGrid(Palette::colours8, kRows);
}

TEST(CgaAttributes, EightColoursShowDarkGreyAsBoldBlackWhereTheTerminalShowsItGrey) {
    static const struct {
        std::uint8_t attr;
        const char* grey;  // where bold black is dark grey
        const char* elsewhere;
    } kCases[] = {
        {0x08, "00b", "70"},   // the shadows: dark grey on black
        {0x38, "06b", "06b"},  // the frame of another window: bold black on cyan either way
        {0x80, "00b", "70"},   // the bottom shadow's half block over the desktop
        {0x07, "70", "70"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.attr));
        EXPECT_EQ(lookText(cellLook(Palette::colours8, c.attr, true)), c.grey);
        EXPECT_EQ(lookText(cellLook(Palette::colours8, c.attr, false)), c.elsewhere);
    }
}

TEST(CgaAttributes, EightColoursKeepEveryForegroundOffItsBackground) {
    // Bold may be only a heavier face, so bold does not count as a difference.
    for (int attr = 0; attr < 256; ++attr) {
        const int fg = attr & 0x0F, bg = attr >> 4;
        if (fg == bg) continue;
        const CellLook look = cellLook(Palette::colours8, static_cast<std::uint8_t>(attr));
        EXPECT_NE(look.foreground, look.background) << "attribute 0x" << std::hex << attr;
    }
}

TEST(CgaAttributes, EightColoursShowTheFocusTheHighlightBarAndTheLitTitleOnABackgroundOfTheirOwn) {
    const AttributeSet& a = kColourAttributes;
    constexpr std::uint8_t kLit = 0xF0;  // the lit menu title ORs it in
    static const struct {
        const char* label;
        std::uint8_t attr;
        std::vector<std::uint8_t> around;
    } kCases[] = {
        {"focus in a window",
         a[kAttrFocus],
         {a[kAttrFrameActive], a[kAttrFrameInactive], a[kAttrTemplate], a[kAttrValue], a[kAttrMapNumber],
          a[kAttrChosen], a[kAttrMessageType]}},
        {"highlight bar in a menu", a[kAttrMenuHighlight], {a[kAttrMenuText], a[kAttrPortAbsent]}},
        {"lit title",
         static_cast<std::uint8_t>(a[kAttrMenuBar] | kLit),
         {a[kAttrMenuBar], a[kAttrHotLetter]}},
        {"hot letter of the lit title",
         static_cast<std::uint8_t>(a[kAttrHotLetter] | kLit),
         {a[kAttrMenuBar], a[kAttrHotLetter]}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        const CellLook look = cellLook(Palette::colours8, c.attr);
        EXPECT_NE(look.foreground, look.background);
        for (std::uint8_t other : c.around)
            EXPECT_NE(look.background, cellLook(Palette::colours8, other).background)
                << "beside 0x" << std::hex << int(other) << ": " << lookText(look) << " and "
                << lookText(cellLook(Palette::colours8, other));
    }
}

TEST(CgaAttributes, MonochromeShowsEveryEntryOfTheMonochromeSetAsTheAdapterDoes) {
    // Plain 0x07, bright 0x0F, reverse 0x70; 0xF0, reverse on a bright background, adds bold.
    static const struct {
        Attr index;
        const char* look;
    } kEntries[] = {
        {kAttrTitle, "b"},       {kAttrMenuBar, "r"},       {kAttrHotLetter, "br"},    {kAttrDesktop, "-"},
        {kAttrSpare4, "b"},      {kAttrKeyLabel, "br"},     {kAttrKeyName, "b"},       {kAttrSpare7, "b"},
        {kAttrFrameActive, "b"}, {kAttrFrameInactive, "b"}, {kAttrTemplate, "-"},      {kAttrValue, "b"},
        {kAttrFocus, "r"},       {kAttrMapNumber, "b"},     {kAttrWindowShadow, "b"},  {kAttrChosen, "b"},
        {kAttrMessageType, "b"}, {kAttrMenuText, "-"},      {kAttrMenuHighlight, "r"}, {kAttrPortAbsent, "-"},
        {kAttrMenuShadow, "b"},  {kAttrBoxFrame, "br"},     {kAttrBoxText, "br"},      {kAttrBoxShadow, "b"},
        {kAttrHelpText, "br"},   {kAttrHelpShadow, "b"},
    };
    static_assert(std::size(kEntries) == kAttributeCount);
    for (const auto& e : kEntries) {
        SCOPED_TRACE("entry " + std::to_string(e.index));
        EXPECT_EQ(lookText(cellLook(Palette::monochrome, kMonochromeAttributes[e.index])), e.look);
    }
    // The lit menu title ORs 0xF0 into the bar and its hot letter: both show as the hot letters.
    for (Attr under : {kAttrMenuBar, kAttrHotLetter}) {
        SCOPED_TRACE("lit title over entry " + std::to_string(under));
        EXPECT_EQ(lookText(cellLook(Palette::monochrome, kMonochromeAttributes[under] | 0xF0)), "br");
    }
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
