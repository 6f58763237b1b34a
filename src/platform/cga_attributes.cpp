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

namespace {

// Text on these dark colours reads best in light grey, on the others in black.
constexpr bool isDark(int cga) {
    return cga == 0 || cga == 1 || cga == 4;
}

// 8 colours: no bright background, and bold may be only a heavier face.
CellLook eightColourLook(int fg, int bg, bool boldBlackIsGrey) {
    CellLook look;
    int front = fg & 7, back = bg & 7;
    bool bold = (fg & 8) != 0;
    if (bg >= 9) {
        // A bright background would fall back to its neighbours' base colour (the focus to the
        // window's cyan, the lit title to the bar's grey): the colours swap, and the bright one
        // shows in front, bold.
        front = bg & 7;
        back = fg & 7;
        bold = true;
        // A bright colour in front reads only on a dark one: the highlight bar's light blue on
        // brown would be 1 : 1 in the console's colours, on black it is 4 : 1.
        if (!isDark(back)) back = 0;
    }
    if (front == back && fg != bg) {
        if (boldBlackIsGrey && back == 0) {
            // Dark grey on black, or black on dark grey (which is black here): the shadows, in
            // the dark grey the design gives them, not as light grey bars.
            bold = true;
        } else {
            // Bold cyan on cyan is light cyan only where bold brightens: in front goes a
            // colour that reads on any terminal.
            front = isDark(back) ? 7 : 0;
            bold = false;
        }
    }
    look.foreground = terminalColour(front);
    look.background = terminalColour(back);
    look.bold = bold;
    return look;
}

}  // namespace

CellLook cellLook(Palette palette, std::uint8_t attribute, bool boldBlackIsGrey) {
    const int fg = attribute & 0x0F, bg = attribute >> 4;
    CellLook look;
    switch (palette) {
        case Palette::colours16:
            // Bit 7 is a bright background: start-up switches blinking off.
            look.foreground = terminalColour(fg);
            look.background = terminalColour(bg);
            break;
        case Palette::colours8:
            look = eightColourLook(fg, bg, boldBlackIsGrey);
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
            // Bit 7, the bright background of the hot letters, the key labels, the message
            // boxes and the lit menu title, sets them apart from plain reverse: bold, or
            // underline where bold already stands for a bright foreground.
            if (look.reverse && (bg & 8) != 0) (look.bold ? look.underline : look.bold) = true;
            break;
    }
    return look;
}
