#include "platform/terminal_palette.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// initc of the Linux console's entry, written out: ESC ] P, the colour in hex, rrggbb.
std::string linuxInitc(int i, int r, int g, int b) {
    char s[16];
    auto byte = [](int v) { return v * 255 / 1000; };
    std::snprintf(s, sizeof s, "\x1b]P%x%02x%02x%02x", i, byte(r), byte(g), byte(b));
    return s;
}

TEST(TerminalPalette, TheDesignsColoursInTheTerminalsNumbering) {
    const Palette16& p = cgaPalette();
    EXPECT_EQ(p[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(p[1], (Rgb{0xAA, 0, 0}));     // red is the terminal's 1
    EXPECT_EQ(p[3], (Rgb{0xAA, 0x55, 0}));  // brown, not dark yellow
    EXPECT_EQ(p[4], (Rgb{0, 0, 0xAA}));     // blue is the terminal's 4
    EXPECT_EQ(p[8], (Rgb{0x55, 0x55, 0x55}));
    EXPECT_EQ(p[14], (Rgb{0x55, 0xFF, 0xFF}));  // light cyan
}

TEST(TerminalPalette, SetsAllSixteenAndGivesBackWhatWasRead) {
    Palette16 former = cgaPalette();
    former[3] = {0xAA, 0xAA, 0x00};  // a console whose brown is dark yellow
    const auto change = paletteChange(linuxInitc, former, "\x1b]R");
    ASSERT_TRUE(change);
    EXPECT_EQ(change->set.substr(0, 30), "\x1b]P0000000\x1b]P1aa0000\x1b]P200aa00");
    EXPECT_NE(change->set.find("\x1b]P3aa5500"), std::string::npos);
    EXPECT_NE(change->set.find("\x1b]Pfffffff"), std::string::npos);
    // The palette read is given back exactly, not the terminal's defaults.
    EXPECT_NE(change->giveBack.find("\x1b]P3aaaa00"), std::string::npos);
    EXPECT_EQ(change->giveBack.find("\x1b]R"), std::string::npos);
}

TEST(TerminalPalette, WithoutAPaletteToReadTheResetGivesBackAndWithoutEitherNothingChanges) {
    const auto reset = paletteChange(linuxInitc, std::nullopt, "\x1b]104\x07");
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->giveBack, "\x1b]104\x07");
    EXPECT_FALSE(paletteChange(linuxInitc, std::nullopt, ""));
}

TEST(TerminalPalette, KeepKeepsTheTerminalsColours) {
    EXPECT_TRUE(paletteChangeWanted(nullptr));
    EXPECT_TRUE(paletteChangeWanted(""));
    EXPECT_FALSE(paletteChangeWanted("keep"));
}

}  // namespace
