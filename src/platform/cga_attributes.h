#pragma once
// How the attribute byte of a cell is shown on a terminal: in the 16 colours of the colour
// adapter, in 8 colours, or with the attributes of the monochrome adapter. Nothing here talks
// to the terminal; the terminal applies what it says.

#include <cstdint>

enum class Palette : std::uint8_t { monochrome, colours8, colours16 };

/// 16, 8, or 0 for monochrome.
int colourCount(Palette palette);
/// The palette of a terminal with `colours` colours and `pairs` colour pairs.
Palette paletteFor(int colours, int pairs);

/// The look of one attribute byte. Colours are the terminal's numbers (red 1, green 2,
/// blue 4, bright 8), -1 in monochrome.
struct CellLook {
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool underline = false;
    bool reverse = false;
    bool hidden = false;  ///< the character is not shown
    bool operator==(const CellLook&) const = default;
};

/// `boldBlackIsGrey`: the terminal shows bold black as dark grey (the Linux console, xterm), so
/// that dark grey on 8 colours is bold black, the design's colour, and not light grey.
CellLook cellLook(Palette palette, std::uint8_t attribute, bool boldBlackIsGrey = false);

/// A colour of the colour adapter (blue 1, green 2, red 4, bright 8) as the terminal's.
constexpr int terminalColour(int cga) {
    return ((cga & 1) << 2 | (cga & 2) | (cga & 4) >> 2) + (cga & 8);
}
