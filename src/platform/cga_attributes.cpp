#include "platform/cga_attributes.h"

int colourCount(Palette palette) {
    switch (palette) {
        case Palette::colours16:
            return 16;
        case Palette::colours8:
            return 8;
        case Palette::monochrome:
            break;
    }
    return 0;
}

Palette paletteFor(int colours, int pairs) {
    if (colours >= 16 && pairs >= 256) return Palette::colours16;
    if (colours >= 8 && pairs >= 64) return Palette::colours8;
    return Palette::monochrome;
}

CellLook cellLook(Palette palette, std::uint8_t attribute) {
    const int fg = attribute & 0x0F, bg = attribute >> 4;
    CellLook look;
    switch (palette) {
        case Palette::colours16:
            // Bit 7 is a bright background: start-up switches blinking off.
            look.foreground = terminalColour(fg);
            look.background = terminalColour(bg);
            break;
        case Palette::colours8:
            // Bright foregrounds become bold of their base colour, bright backgrounds the base.
            look.foreground = terminalColour(fg & 7);
            look.background = terminalColour(bg & 7);
            look.bold = (fg & 8) != 0;
            break;
        case Palette::monochrome:
            // The attributes of the monochrome adapter.
            if ((attribute & 0x77) == 0) {
                look.hidden = true;
            } else if ((bg & 7) == 7 && (fg & 7) == 0) {
                look.reverse = true;
            } else if ((fg & 7) == 1 && (bg & 7) == 0) {
                look.underline = true;
            }
            look.bold = (fg & 8) != 0 && !look.hidden;
            break;
    }
    return look;
}
