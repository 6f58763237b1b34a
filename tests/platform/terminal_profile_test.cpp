/*
 * Checks by tables of cases how the program adapts to a terminal: how many screen rows it shows,
 * when it refuses the terminal or puts up a notice, and which glyphs, colours and terminfo entries
 * suit it. The functions under test take plain values, often a TerminalTraits filled in by the
 * case, so no real terminal is opened and the tests share no state. The window and pop-up tables
 * are checked too, because a short terminal cuts off the bottom rows of what they place.
 */
#include "platform/terminal_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/popup_windows.h"
#include "screen/screen_layout.h"

TEST(TerminalProfile, ShowsAllRowsTheBarlessTwentyFourTheShadowlessTwentyThreeOrNone) {
    // More room than 25 rows or 80 columns gains nothing: 50 x 132 still shows 25. One column too
    // few gives 0 however many rows there are, as 25 x 79 does, and so does one row fewer than 23.
    static const struct {
        int lines, cols, shown;
    } kCases[] = {
        {25, 80, 25},  {50, 132, 25}, {24, 80, 24}, {24, 200, 24}, {23, 80, 23},
        {23, 120, 23}, {22, 80, 0},   {25, 79, 0},  {20, 80, 0},   {0, 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.lines));
        EXPECT_EQ(shownScreenRows(c.lines, c.cols), c.shown);
    }
}

// The rows a short terminal leaves out hold no window, menu, box or panel, only their shadows
// and the desktop: else the notice would have to stand there instead.
TEST(TerminalProfile, EveryWindowMenuBoxAndPanelEndsAboveTheRowsLeftOut) {
    for (const ScreenLayout& s : kScreenLayouts) {
        SCOPED_TRACE("window " + std::string(s.tag));
        // The corner is the top frame row and `rows` counts the text rows only, so the bottom
        // frame is at corner + rows + 1: a window at row 2 with 2 text rows ends on row 5. Rows
        // count from 0, hence "less than".
        EXPECT_LT(s.corner.row + s.rows + 1, kFewestScreenRows) << "its bottom frame row";
    }
    for (const PopupGeometry& p : kPopups) {
        SCOPED_TRACE("pop-up " + std::to_string(static_cast<int>(p.kind)));
        // A frame adds two rows that `rows` does not count. A plain box at row 3 with 3 rows ends
        // on row 5; with a frame it would end on row 7.
        const int lastRow = p.corner.row + p.rows - 1 + (p.framed ? 2 : 0);
        EXPECT_LT(lastRow, kFewestScreenRows) << "its last row but the shadow's";
        // Ties the cover to the same sum: if a pop-up's cover grew or shrank without its box, the
        // row cut off would no longer be the shadow's alone.
        EXPECT_EQ(p.cover().corner.row + p.cover().rows - 1, lastRow + 1) << "the shadow is one row";
    }
}

TEST(TerminalProfile, TheNoticeBreaksAtWordsAndSaysThatF10Quits) {
    using Lines = std::vector<std::string>;
    // The arguments are lines first, but the text names columns first. At 40 columns the first
    // line stops at 35 characters, since " more;" would make it 41. At 20 columns "window of 80 x
    // 23 or" fills the line exactly. A size such as "80 x 23" is not broken at its spaces unless
    // it is wider than the terminal, and lines beyond the terminal's height are dropped.
    static const struct {
        int lines, cols;
        Lines notice;
    } kCases[] = {
        {20, 79, {"rv417k needs a window of 80 x 23 or more; this one is 79 x 20. F10 quits."}},
        {10, 40, {"rv417k needs a window of 80 x 23 or", "more; this one is 40 x 10. F10 quits."}},
        {12, 20, {"rv417k needs a", "window of 80 x 23 or", "more; this one is", "20 x 12. F10 quits."}},
        // Too narrow for a size: it is cut, the rest stays whole.
        {8, 6, {"rv417k", "needs", "a", "window", "of", "80 x 2", "3 or", "more;"}},
        {2, 20, {"rv417k needs a", "window of 80 x 23 or"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.lines));
        const Lines notice = smallTerminalNotice(c.lines, c.cols);
        EXPECT_EQ(notice, c.notice);
        // Holds the table's own lines to the width as well, so a wrong expectation cannot pass by
        // agreeing with a wrong result.
        for (const std::string& line : notice)
            EXPECT_LE(line.size(), static_cast<std::size_t>(c.cols)) << line;
    }
}

TEST(TerminalProfile, RefusesOnlyATerminalWithoutCursorAddressing) {
    // The reason quotes the TERM value, and an empty string means that the terminal is accepted.
    EXPECT_EQ(refusalReason({.term = "dumb", .cursorAddress = false}),
              "TERM=dumb: the terminal cannot move its cursor; rv417k needs a full-screen terminal");
    // The alternate screen and a hidden cursor are conveniences: lacking both is no reason to
    // refuse.
    EXPECT_EQ(refusalReason({.term = "vt100", .alternateScreen = false, .hideCursor = false}), "");
}

TEST(TerminalProfile, RefusesALocaleThatIsNotUtf8OnlyWhereTheTerminalHasNoLineDrawing) {
    // Either way of drawing frames is enough, so only the last of the four combinations is
    // refused.
    static const struct {
        bool utf8, lineDrawing, refused;
    } kCases[] = {{true, true, false}, {true, false, false}, {false, true, false}, {false, false, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.utf8 ? "UTF-8" : "not UTF-8") + (c.lineDrawing ? ", acsc" : ", no acsc"));
        const std::string why = refusalReason({.term = "sun", .utf8 = c.utf8, .lineDrawing = c.lineDrawing});
        EXPECT_EQ(!why.empty(), c.refused) << why;
        if (c.refused) {
            EXPECT_NE(why.find("TERM=sun: the terminal has no line drawing (acsc)"), std::string::npos);
        }
    }
}

TEST(TerminalProfile, NamesTheLineDrawingLetterOfEveryFrameCharacter) {
    // The terminal's line drawing set has single lines only, so single, double and mixed forms
    // share a letter: ┌, ╔ and ╓ are all 'l'. A 0 says that the character has no letter and needs
    // another substitute, as the half block does.
    static const struct {
        char32_t c;
        char letter;
    } kCases[] = {
        {U'─', 'q'}, {U'═', 'q'}, {U'│', 'x'}, {U'║', 'x'}, {U'┌', 'l'}, {U'╔', 'l'}, {U'╓', 'l'},
        {U'┐', 'k'}, {U'╗', 'k'}, {U'└', 'm'}, {U'╚', 'm'}, {U'┘', 'j'}, {U'╝', 'j'}, {U'├', 't'},
        {U'╠', 't'}, {U'┤', 'u'}, {U'╣', 'u'}, {U'┬', 'w'}, {U'╦', 'w'}, {U'┴', 'v'}, {U'╩', 'v'},
        {U'┼', 'n'}, {U'╬', 'n'}, {U'▀', 0},   {U'▒', 0},   {U'A', 0},   {U'é', 0},
    };
    for (const auto& c : kCases) {
        // The cast makes the trace show the code point as a number; C++20 streams do not accept a
        // char32_t.
        SCOPED_TRACE(static_cast<unsigned>(c.c));
        EXPECT_EQ(lineDrawingLetter(c.c), c.letter);
    }
}

TEST(TerminalProfile, DrawsAGlyphInALocaleThatIsNotUtf8AsTheLocaleHasIt) {
    // This locale claims to have no character at all, yet 'A' must still come back as itself:
    // plain ASCII may not depend on the answer.
    const auto ascii = [](char32_t) { return false; };
    // Latin-1 is the code points up to 0xFF, so it has é (0xE9) and ¯ (0xAF) but neither ═ nor ▀.
    // That is why ▀ becomes ¯ here and '-' in ASCII.
    const auto latin1 = [](char32_t u) { return u <= 0xFF; };
    static const struct {
        const char* label;
        bool latin1;
        char32_t wanted;
        LocaleGlyph glyph;
    } kCases[] = {
        {"a letter", false, U'A', {U'A', false}},
        {"a frame corner", false, U'╔', {U'l', true}},
        {"a frame line", true, U'═', {U'q', true}},
        {"a single line", true, U'│', {U'x', true}},
        {"the shadow's half block in ASCII", false, U'▀', {U'-', false}},
        {"the shadow's half block in Latin-1", true, U'▀', {U'¯', false}},
        {"the scroll bar's shade", false, U'▓', {U'#', false}},
        {"a letter of the locale", true, U'é', {U'é', false}},
        {"a letter it lacks", false, U'é', {U'?', false}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        const LocaleGlyph g = c.latin1 ? glyphInLocale(c.wanted, latin1) : glyphInLocale(c.wanted, ascii);
        // With line drawing set, the character is the letter to be sent in the alternate character
        // set: 'l' for ╔ is a corner, not an l. Both fields must therefore agree.
        EXPECT_EQ(static_cast<unsigned>(g.ch), static_cast<unsigned>(c.glyph.ch));
        EXPECT_EQ(g.lineDrawing, c.glyph.lineDrawing);
    }
}

TEST(TerminalProfile, KnowsWhereBoldBlackShowsAsDarkGrey) {
    // The name is enough for "linux" itself or "linux-" with a suffix, but not for "linuxish".
    // XTERM_VERSION decides for the others, so "screen" passes with it and "xterm" fails without
    // it.
    static const struct {
        const char* term;
        bool xtermVersion, grey;
    } kCases[] = {
        {"linux", false, true},           {"linux-16color", false, true}, {"xterm", true, true},
        {"screen", true, true},           {"xterm", false, false},  // any look-alike may say xterm
        {"xterm-256color", false, false}, {"vt220", false, false},        {"linuxish", false, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.term) + (c.xtermVersion ? " with XTERM_VERSION" : ""));
        EXPECT_EQ(showsBoldBlackAsGrey({.term = c.term, .xtermVersion = c.xtermVersion}), c.grey);
    }
}

TEST(TerminalProfile, AsksForMetaSendsEscapeOfXtermsAndWhatSaysItIsOne) {
    // Unlike the test for grey, a name that begins with "xterm" is enough here, even for a
    // look-alike. Inside screen the name says nothing, and only XTERM_VERSION brings the request.
    static const struct {
        const char* term;
        bool xtermVersion, asked;
    } kCases[] = {
        {"xterm", false, true},  {"xterm-256color", false, true}, {"xterm-kitty", false, true},
        {"screen", true, true},  {"screen", false, false},        {"tmux-256color", false, false},
        {"linux", false, false}, {"rxvt", false, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.term) + (c.xtermVersion ? " with XTERM_VERSION" : ""));
        EXPECT_EQ(askForMetaSendsEscape({.term = c.term, .xtermVersion = c.xtermVersion}), c.asked);
    }
}

TEST(TerminalProfile, OffersColourfulEntriesWhenTheEnvironmentSaysTheTerminalHasMoreColours) {
    using Names = std::vector<std::string>;
    // The values are separate bits so that one case can say several things: xtermVersion | noColor
    // is 5, which the masks below split into true, false and true.
    enum Says { nothing = 0, xtermVersion = 1, colorTerm = 2, noColor = 4 };
    // The order of the names counts in the comparison: the terminal's own name comes before
    // xterm's, and 16 colours before 256. XTERM_VERSION adds the xterm names, without repeating
    // them when the terminal is already "xterm"; COLORTERM only extends the terminal's own name.
    // NO_COLOR overrides both.
    static const struct {
        const char* label;
        const char* term;
        int colours;
        int says;
        Names names;
    } kCases[] = {
        {"xterm in an xterm", "xterm", 8, xtermVersion, {"xterm-16color", "xterm-256color"}},
        {"xterm with COLORTERM", "xterm", 8, colorTerm, {"xterm-16color", "xterm-256color"}},
        {"screen with COLORTERM", "screen", 8, colorTerm, {"screen-16color", "screen-256color"}},
        {"screen in an xterm",
         "screen",
         8,
         xtermVersion,
         {"screen-16color", "screen-256color", "xterm-16color", "xterm-256color"}},
        {"xterm-color",
         "xterm-color",
         8,
         xtermVersion,
         {"xterm-color-16color", "xterm-color-256color", "xterm-16color", "xterm-256color"}},
        {"nothing says more", "xterm", 8, nothing, {}},
        {"NO_COLOR", "xterm", 8, xtermVersion | noColor, {}},
        {"16 colours already", "xterm-16color", 16, xtermVersion, {}},
        {"no colours: a choice, not a shortcoming", "vt100", 0, colorTerm, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        // Built here rather than in the table: GCC 12 at -O2 takes a std::string member of a
        // static table for uninitialized.
        TerminalTraits traits;
        traits.term = c.term;
        traits.colours = c.colours;
        traits.xtermVersion = (c.says & xtermVersion) != 0;
        traits.colorTerm = (c.says & colorTerm) != 0;
        traits.noColor = (c.says & noColor) != 0;
        EXPECT_EQ(colourfulAlternatives(traits), c.names);
    }
}

TEST(TerminalProfile, DropsPaddingFromACapability) {
    // Terminfo writes a delay as $<...>, which tputs would interpret; sent to the terminal
    // directly it would appear as text.
    EXPECT_EQ(withoutPadding("\x1b[H\x1b[J$<50>"), "\x1b[H\x1b[J");
    // Padding may stand at several places and carry the marks * and /. The bytes between and after
    // must survive.
    EXPECT_EQ(withoutPadding("$<2*/>\x1b[K$<5>x"), "\x1b[Kx");
    EXPECT_EQ(withoutPadding("\x1b[?1049l"), "\x1b[?1049l");
    EXPECT_EQ(withoutPadding("cost $<"), "cost $<");  // no closing bracket: no padding
}
