#pragma once
// The design's 16 colours of the colour adapter, set for the run where the terminal lets a
// program set its palette (`ccc` and `initc` in its entry; the Linux console's palette among
// them), and the former palette given back: read first where it can be read (the Linux
// console's GIO_CMAP), else the terminal's own reset of its colours (`oc`).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

/// 16 colours in the terminal's numbering (red 1, green 2, blue 4, bright 8).
using Palette16 = std::array<Rgb, 16>;

/// The colour adapter's colours, in the terminal's numbering: brown, not dark yellow.
const Palette16& cgaPalette();

/// False where RV417K_PALETTE (its value `palette`, null when unset) asks to keep the
/// terminal's own colours: "keep".
bool paletteChangeWanted(const char* palette);

/// One colour set through the entry's `initc`: colour number, red, green, blue in 0..1000.
using InitColour = std::function<std::string(int colour, int r, int g, int b)>;

/// What sets `palette` and what gives the former colours back.
struct PaletteChange {
    std::string set;
    std::string giveBack;
};

/// The change for a terminal with `initc`: `former` where the terminal's palette could be
/// read, else `resetColours` (the entry's `oc`). None where neither gives the colours back.
std::optional<PaletteChange> paletteChange(const InitColour& initc, const std::optional<Palette16>& former,
                                           const std::string& resetColours);

/// The Linux console's palette (GIO_CMAP) on `fd`, where `fd` is a console.
std::optional<Palette16> consolePalette(int fd);
