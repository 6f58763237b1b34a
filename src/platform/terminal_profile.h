#pragma once
// What the terminal layer decides from the terminal's size, its terminfo entry and the
// environment, as plain functions: how much of the screen fits, the notice when it does not,
// and what a terminal type can and cannot do. Nothing here talks to a terminal.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/box_drawing.h"

/// The fewest rows the screen is shown on: every window, menu, box and panel ends above row 23,
/// which holds shadows only, and row 24 only names the keys (a tmux status line in an 80 x 24
/// window leaves 23).
constexpr int kFewestScreenRows = 23;

/// Rows of the 25-row screen that a terminal of `lines` x `cols` shows: all 25, the 24 above
/// the function-key bar, the 23 above the shadows of row 23, or 0 when the screen does not fit
/// and the notice stands instead.
int shownScreenRows(int lines, int cols);

/// The notice of a terminal too small for the screen, broken at words to lines of at most
/// `cols` characters, at most `lines` of them.
std::vector<std::string> smallTerminalNotice(int lines, int cols);

/// What the terminfo entry offers, and what the environment says about the terminal.
struct TerminalTraits {
    std::string term;           ///< the terminal type as TERM names it
    bool cursorAddress = true;  ///< cup
    bool alternateScreen = true;
    bool hideCursor = true;  ///< civis
    int colours = 0;
    bool xtermVersion = false;  ///< XTERM_VERSION is set
    bool colorTerm = false;     ///< COLORTERM is set
    bool noColor = false;       ///< NO_COLOR is set and not empty
    bool utf8 = true;           ///< the locale's characters are UTF-8
    bool lineDrawing = true;    ///< acsc: the terminal's own line drawing
};

/// Why the terminal cannot show the screen at all (no cursor addressing; neither UTF-8 nor
/// line drawing for the frames), or empty.
std::string refusalReason(const TerminalTraits& t);

/// True for an xterm or a terminal that says it is one: xterm's "meta sends escape" mode is
/// then asked for, and given back at the end.
bool askForMetaSendsEscape(const TerminalTraits& t);

/// True where bold black shows as dark grey: the Linux console, and xterm (XTERM_VERSION; an
/// entry named xterm may be any look-alike, where bold is only a heavier face).
bool showsBoldBlackAsGrey(const TerminalTraits& t);

/// Terminal types with 16 colours or more to use in place of `t.term`, best first, when the
/// environment says the terminal shows more colours than its entry declares (XTERM_VERSION,
/// COLORTERM). Empty when the entry is good as it is or colour is not wanted.
std::vector<std::string> colourfulAlternatives(const TerminalTraits& t);

/// A terminfo string without its padding ("$<50>"): what is written where curses does not
/// write it itself. Emulators need no padding.
std::string withoutPadding(std::string_view capability);

/// How a glyph is drawn where the locale is not UTF-8: the character itself where the locale
/// has it in one cell, a frame in the terminal's line drawing, anything else (the blocks and
/// shades) as a plain stand-in the locale has.
struct LocaleGlyph {
    char32_t ch;
    bool lineDrawing;  ///< ch is a letter of lineDrawingLetter()
    bool operator==(const LocaleGlyph&) const = default;
};
LocaleGlyph glyphInLocale(char32_t wanted, const std::function<bool(char32_t)>& localeHas);
