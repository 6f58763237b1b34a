/*
 * Builds two strings for the terminal: one that sets the 16 adapter colours and one that undoes
 * it. A palette read from the console goes through the same sequence builder as the new one; where
 * none could be read, the terminal's reset string serves instead.
 */
#include "platform/terminal_palette.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include <cstring>

namespace {

std::string sequenceFor(const InitColour& initc, const Palette16& palette) {
    std::string s;
    // Rounded up: the entries scale back with a division that rounds down.
    auto scale = [](std::uint8_t v) { return (v * 1000 + 254) / 255; };
    // For example 0x55 (85) becomes 85254 / 255 = 334, and 334 * 255 / 1000 gives 85 again;
    // rounded down, 333 would come back as 84. The ends stay exact: 0 gives 0 and 255 gives 1000.
    for (int i = 0; i < 16; ++i) {
        const Rgb& c = palette[static_cast<std::size_t>(i)];
        s += initc(i, scale(c.r), scale(c.g), scale(c.b));
    }
    return s;
}

}  // namespace

const Palette16& cgaPalette() {
    static const Palette16 palette{{{0x00, 0x00, 0x00},
                                    {0xAA, 0x00, 0x00},
                                    {0x00, 0xAA, 0x00},
                                    {0xAA, 0x55, 0x00},
                                    {0x00, 0x00, 0xAA},
                                    {0xAA, 0x00, 0xAA},
                                    {0x00, 0xAA, 0xAA},
                                    {0xAA, 0xAA, 0xAA},
                                    {0x55, 0x55, 0x55},
                                    {0xFF, 0x55, 0x55},
                                    {0x55, 0xFF, 0x55},
                                    {0xFF, 0xFF, 0x55},
                                    {0x55, 0x55, 0xFF},
                                    {0xFF, 0x55, 0xFF},
                                    {0x55, 0xFF, 0xFF},
                                    {0xFF, 0xFF, 0xFF}}};
    return palette;
}

bool paletteChangeWanted(const char* palette) {
    // Only the exact word counts: unset, empty or "KEEP" all leave the change wanted.
    return palette == nullptr || std::strcmp(palette, "keep") != 0;
}

std::optional<PaletteChange> paletteChange(const InitColour& initc, const std::optional<Palette16>& former,
                                           const std::string& resetColours) {
    PaletteChange change;
    if (former)
        change.giveBack = sequenceFor(initc, *former);
    else if (!resetColours.empty())
        change.giveBack = resetColours;
    else
        return std::nullopt;  // a palette that could not be given back is not changed
    change.set = sequenceFor(initc, cgaPalette());
    return change;
}

std::optional<Palette16> consolePalette(int fd) {
    unsigned char map[48];
    // The ioctl fails where `fd` is no console, and paletteChange then has to rely on the reset
    // string. The map holds red, green and blue for each of the 16 colours, 48 bytes in all.
    if (ioctl(fd, GIO_CMAP, map) != 0) return std::nullopt;
    Palette16 p;
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = {map[i * 3], map[i * 3 + 1], map[i * 3 + 2]};
    return p;
}
