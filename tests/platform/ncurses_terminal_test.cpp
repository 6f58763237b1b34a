/*
 * Drives NcursesTerminal without a real terminal: its output goes into a memory file and its keys
 * come from a pipe, so a test can type bytes and examine the escape sequences sent. The usual path
 * is to open, present a whole screen, drop that output with written(), change a cell, present
 * again and look at the difference. Environment variables that steer colours and locale are set
 * before the terminal opens and put back when their scope ends. The last test compiles its own
 * terminfo entry and follows the colour codes to learn how each character was drawn.
 */
#include "platform/ncurses_terminal.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "platform/terminfo_keys.h"
#include "support/latin1_locale.h"
#include "support/scratch_folder.h"
#include "support/startup_like_screen.h"
#include "support/visible_bytes.h"

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
  public:
    // A null value removes the variable, which is not the same as setting it to "": the tests for
    // NO_COLOR and XTERM_VERSION use both. The old value is copied because the pointer from getenv
    // need not survive the setenv that follows. The name is kept as a bare pointer, so it must
    // outlive the object, as the literals used here do.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Tells a variable that was absent from one that was empty, and restores each as it was.
    // Several objects in one scope are undone in reverse order, so nested settings of one variable
    // unwind correctly.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// A terminal that writes into memory and reads from a pipe, for counting and reading its output.
class MemoryTerminal {
  public:
    /// `locale`: LC_ALL for the terminal's open (UTF-8 unless a test says otherwise).
    explicit MemoryTerminal(std::string term = "xterm-256color", int rows = 25, int cols = 80,
                            const char* locale = "C.UTF-8")
        : locale_("LC_ALL", locale) {
        // A memory file keeps the bytes and lets them be read again at any offset, so the terminal
        // can go on writing while the test looks back.
        out_ = memfd_create("terminal-output", MFD_CLOEXEC);
        EXPECT_EQ(pipe(in_), 0);
        NcursesTerminal::Options o;
        o.inFd = in_[0];
        o.outFd = out_;
        o.term = std::move(term);
        o.rows = rows;
        o.cols = cols;
        // Neither end is a terminal here, so the check for one has to be off;
        // RefusesInputThatIsNotATerminal leaves it at its default and is refused.
        o.requireTerminal = false;
        o.handleSignals = false;
        // Short, so that tests with a lone Esc end quickly; the 30 ms sleep and the 10 ms lower
        // bound in the key tests depend on this value.
        o.escapeDelayMs = 10;
        // The terminal is built only now, with LC_ALL already set by locale_ in the initializer
        // list, although `terminal` is declared before it.
        terminal.emplace(o);
    }
    // The terminal is destroyed before its descriptors are closed, so that nothing it does while
    // ending can reach a closed descriptor. LC_ALL is put back after this body, when locale_ goes.
    ~MemoryTerminal() {
        terminal.reset();
        close(out_);
        close(in_[0]);
        if (in_[1] >= 0) close(in_[1]);
    }
    // Expects success and then marks, so written() starts after the opening sequences. A test that
    // expects a refusal, or wants to see those sequences, calls terminal->open() itself.
    bool open() {
        std::string err;
        bool ok = terminal->open(&err);
        EXPECT_TRUE(ok) << err;
        mark();
        return ok;
    }
    // The terminal writes through the same descriptor, so the current offset is the end of what it
    // has sent so far.
    void mark() { mark_ = lseek(out_, 0, SEEK_CUR); }
    /// Output since the last mark; moves the mark.
    std::string written() {
        off_t end = lseek(out_, 0, SEEK_CUR);
        std::string s(static_cast<std::size_t>(end - mark_), '\0');
        // pread leaves the shared offset where it is; a plain seek and read would move the place
        // where the terminal writes next.
        EXPECT_EQ(pread(out_, s.data(), s.size(), mark_), static_cast<ssize_t>(s.size()));
        mark_ = end;
        return s;
    }
    // The bytes wait in the pipe until the terminal asks for them. The strings typed here are far
    // smaller than a pipe's buffer, so the write does not block.
    void type(std::string_view bytes) {
        ASSERT_EQ(write(in_[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // Closing the writing end gives the reader an end of file once the typed bytes are used up.
    // The -1 keeps the destructor from closing the descriptor twice.
    void endInput() {
        close(in_[1]);
        in_[1] = -1;
    }

    // Optional so that the constructor can prepare the options first and the destructor can end
    // the terminal ahead of the descriptors.
    std::optional<NcursesTerminal> terminal;

  private:
    ScopedEnv locale_;
    int out_ = -1;
    int in_[2] = {-1, -1};
    off_t mark_ = 0;
};

// Fills all cells with a space in one attribute, so that a single cell put on it afterwards is the
// one difference the next present has to send.
TextScreen blankScreen(std::uint8_t attr = 0x07) {
    TextScreen s;
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c) s.put({r, c}, ' ', attr);
    return s;
}

}  // namespace

TEST(NcursesTerminal, RefusesInputThatIsNotATerminal) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    NcursesTerminal::Options o;
    o.inFd = p[0];
    o.outFd = p[1];
    // requireTerminal is left at its default here, so the pipe given as input must make open()
    // fail with a message that mentions a terminal.
    o.handleSignals = false;
    NcursesTerminal t(o);
    std::string err;
    EXPECT_FALSE(t.open(&err));
    EXPECT_NE(err.find("terminal"), std::string::npos) << err;
    close(p[0]);
    close(p[1]);
}

TEST(NcursesTerminal, RefusesAnUnknownTerminalType) {
    MemoryTerminal f("no-such-terminal-type");
    std::string err;
    EXPECT_FALSE(f.terminal->open(&err));
    EXPECT_NE(err.find("no-such-terminal-type"), std::string::npos) << err;
}

TEST(NcursesTerminal, SendsOnlyTheCellsThatChanged) {
    MemoryTerminal f;
    ASSERT_TRUE(f.open());
    TextScreen s = startupLikeScreen();
    f.terminal->present(s.bytes);
    f.written();
    // A forced repaint of the same screen gives the size of a full one, the yardstick for the two
    // partial updates below.
    f.terminal->repaintAll();
    const std::size_t full = f.written().size();

    f.terminal->present(s.bytes);
    EXPECT_EQ(visible(f.written()), "") << "an unchanged buffer sends nothing";

    s.putChar({12, 40}, '7');
    f.terminal->present(s.bytes);
    const std::string one = f.written();
    EXPECT_NE(one.find('7'), std::string::npos) << visible(one);
    // A ratio and not a byte count, since the exact sequences depend on the terminfo entry. One
    // cell costs a cursor movement, its colours and one character, while a repaint covers the
    // whole screen.
    EXPECT_GE(full, 50 * one.size()) << "full repaint " << full << " bytes, one cell: " << visible(one);

    // Ten cells in ten different rows, 6 to 15, so each one needs a cursor movement of its own;
    // the characters stay and just the attribute changes.
    for (int i = 0; i < 10; ++i) s.putAttr({6 + i, 10}, 0xB0);
    f.terminal->present(s.bytes);
    const std::size_t ten = f.written().size();
    EXPECT_GE(full, 10 * ten) << "full repaint " << full << " bytes, ten attributes " << ten;
}

TEST(NcursesTerminal, MapsTheColourAdapterPaletteToTerminalColours) {
    // xterm-256color: curses colours 0..15 are sent as 30..37/90..97 and 40..47/100..107.
    static const struct {
        const char* label;
        // Low four bits the character's colour, high four the background. 0x1F is white (15) on
        // blue (1); terminals number blue as 4, so the background is sent as 44 and the bright
        // white as 90 + 7 = 97.
        std::uint8_t attr;
        const char* fg;
        const char* bg;
    } kCases[] = {
        {"white on blue", 0x1F, "\x1b[97m", "\x1b[44m"},
        {"black on light grey", 0x70, "\x1b[30m", "\x1b[47m"},
        {"light red on light grey", 0x7C, "\x1b[91m", "\x1b[47m"},
        {"black on dark grey", 0x80, "\x1b[30m", "\x1b[100m"},
        {"yellow on cyan", 0x3E, "\x1b[93m", "\x1b[46m"},
        {"light blue on cyan", 0x39, "\x1b[94m", "\x1b[46m"},
        {"light green on cyan", 0x3A, "\x1b[92m", "\x1b[46m"},
        {"yellow on light blue", 0x9E, "\x1b[93m", "\x1b[104m"},
        {"black on light cyan", 0xB0, "\x1b[30m", "\x1b[106m"},
        {"white on red", 0x4F, "\x1b[97m", "\x1b[41m"},
        {"yellow on brown", 0x6E, "\x1b[93m", "\x1b[43m"},
        {"dark grey on black", 0x08, "\x1b[90m", "\x1b[40m"},
        {"magenta on black", 0x05, "\x1b[35m", "\x1b[40m"},
    };
    MemoryTerminal f;
    ASSERT_TRUE(f.open());
    EXPECT_FALSE(f.terminal->monochrome());
    // The entry offers 256 colours, yet 16 are reported: as many as an attribute can name for each
    // of its two halves.
    EXPECT_EQ(f.terminal->colours(), 16);
    TextScreen s = blankScreen();
    f.terminal->present(s.bytes);
    f.written();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        // The same cell and character throughout, so a case is sent because its attribute differs
        // from that of the case before.
        s.put({3, 3}, 'x', c.attr);
        f.terminal->present(s.bytes);
        const std::string out = f.written();
        // Foreground, background and character must follow each other directly, so no other colour
        // can slip in before the character.
        EXPECT_NE(out.find(std::string(c.fg) + c.bg + "x"), std::string::npos) << visible(out);
    }
}

TEST(NcursesTerminal, ShowsCodePage437Glyphs) {
    static const struct {
        // Codes such as 0x01 and 0x7F are control characters in ASCII but visible glyphs on the
        // adapter's screen, so they must come out as glyphs and not as raw bytes.
        std::uint8_t code;
        const char* utf8;
    } kCases[] = {
        {0xC9, "╔"}, {0xCD, "═"}, {0xDF, "▀"}, {0x01, "☺"}, {0x7F, "⌂"}, {0xB1, "▒"}, {0x82, "é"}, {'Q', "Q"},
    };
    MemoryTerminal f;
    ASSERT_TRUE(f.open());
    TextScreen s = blankScreen();
    f.terminal->present(s.bytes);
    f.written();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.utf8);
        s.putChar({7, 7}, c.code);
        f.terminal->present(s.bytes);
        const std::string out = f.written();
        EXPECT_NE(out.find(c.utf8), std::string::npos) << visible(out);
    }
}

TEST(NcursesTerminal, UsesBoldAndSwappedColoursOnEightColourTerminals) {
    static const struct {
        const char* label;
        std::uint8_t attr;
        // With eight colours there is no bright background. For 0x9E, yellow on light blue, the
        // light blue moves to the front as blue (34) with bold, over black (40), and the yellow is
        // given up.
        const char* expected;
        bool bold;
    } kCases[] = {
        {"white on blue", 0x1F, "\x1b[37m\x1b[44m", true},
        {"light grey on blue", 0x17, "\x1b[37m\x1b[44m", false},
        {"yellow on light blue: swapped, the bright colour in front, on black", 0x9E, "\x1b[34m\x1b[40m",
         true},
        {"black on light cyan: swapped", 0xB0, "\x1b[36m\x1b[40m", true},
        {"dark grey on black: grey, which reads without bold", 0x08, "\x1b[37m\x1b[40m", false},
        {"light cyan on cyan: black in front", 0x3B, "\x1b[30m\x1b[46m", false},
    };
    // Either variable would raise the terminal to 16 colours, and the eight-colour path would not
    // be reached if the shell running the tests had one set.
    ScopedEnv noXterm("XTERM_VERSION", nullptr), noColorTerm("COLORTERM", nullptr);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        MemoryTerminal f("xterm");  // colors#8, pairs#64
        ASSERT_TRUE(f.open());
        EXPECT_EQ(f.terminal->colours(), 8);
        TextScreen s = blankScreen();
        s.put({2, 2}, 'x', c.attr);
        f.terminal->present(s.bytes);
        const std::string out = f.written();
        // The blank cells hold spaces and the opening output is already behind the mark, so the
        // first x is the cell under test.
        const std::size_t x = out.find("x");
        ASSERT_NE(x, std::string::npos) << visible(out);
        // The attributes in force for the cell are those set after the last reset before it.
        const std::size_t reset = out.rfind("\x1b(B", x);
        const std::string lead = out.substr(reset == std::string::npos ? 0 : reset, x - reset);
        EXPECT_NE(lead.find(c.expected), std::string::npos) << visible(lead);
        // xterm's entry sends the attributes as one list that starts with the reset, so bold shows
        // as 0;1 and not as a lone 1.
        EXPECT_EQ(lead.find("\x1b[0;1m") != std::string::npos, c.bold) << visible(lead);
    }
}

TEST(NcursesTerminal, ShowsTheShadowsDarkGreyWhereBoldBlackIsDarkGrey) {
    static const struct {
        const char* term;
        const char* xtermVersion;
        const char* colours;  // the colours in force for the shadow's cell
        // On the Linux console bold black is visible as dark grey, so the true colour 30 can be
        // kept; elsewhere it could vanish into the black background, so plain grey is expected.
        bool bold;
    } kCases[] = {
        {"linux", nullptr, "\x1b[30m\x1b[40m", true},
        {"xterm", nullptr, "\x1b[37m\x1b[40m", false},  // an xterm look-alike may not brighten bold
    };
    ScopedEnv noColorTerm("COLORTERM", nullptr);  // with XTERM_VERSION an xterm has 16 colours
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.term) + (c.xtermVersion ? " with XTERM_VERSION" : ""));
        ScopedEnv version("XTERM_VERSION", c.xtermVersion);
        MemoryTerminal f(c.term);
        ASSERT_TRUE(f.open());
        ASSERT_EQ(f.terminal->colours(), 8);
        TextScreen s = blankScreen();
        s.put({2, 2}, 'x', 0x08);  // a window's shadow over a character
        f.terminal->present(s.bytes);
        const std::string out = f.written();
        const std::size_t x = out.find('x');
        ASSERT_NE(x, std::string::npos) << visible(out);
        const std::size_t reset = out.rfind("\x1b(B", x);
        const std::string lead = out.substr(reset == std::string::npos ? 0 : reset, x - reset);
        EXPECT_NE(lead.find(c.colours), std::string::npos) << visible(lead);
        // Entries differ in how they send bold: at the end of a list, as in ESC [0;1m, or alone,
        // as in ESC [1m. Both spellings count.
        EXPECT_EQ(lead.find(";1m") != std::string::npos || lead.find("[1m") != std::string::npos, c.bold)
            << visible(lead);
    }
}

TEST(NcursesTerminal, UsesMonochromeAttributesWithoutColour) {
    static const struct {
        const char* label;
        const char* term;
        // Null leaves the variable unset. An empty value must have the same effect as none, as the
        // second case shows.
        const char* noColor;
        bool monochrome;
    } kWhen[] = {
        {"NO_COLOR set", "xterm-256color", "1", true},
        {"NO_COLOR empty", "xterm-256color", "", false},
        {"terminal without colours", "vt100", nullptr, true},
    };
    for (const auto& w : kWhen) {
        SCOPED_TRACE(w.label);
        ScopedEnv env("NO_COLOR", w.noColor);
        MemoryTerminal f(w.term);
        ASSERT_TRUE(f.open());
        EXPECT_EQ(f.terminal->monochrome(), w.monochrome);
    }

    static const struct {
        const char* label;
        std::uint8_t attr;
        // The attributes read as on a monochrome adapter: 0x70 is reverse, 0x01 underline, and bit
        // 3 adds bold. In 0xF0 the bright background is likewise shown as bold, next to the
        // reverse.
        const char* sgr;  // expected before the character; empty: plain
    } kCases[] = {
        {"bright", 0x0F, "\x1b[0;1m"},
        {"reverse", 0x70, "\x1b[0;7m"},
        {"reverse on bright background", 0xF0, "\x1b[0;1;7m"},
        {"underline", 0x01, "\x1b[0;4m"},
        {"bright underline", 0x09, "\x1b[0;1;4m"},
        {"normal", 0x07, ""},
    };
    ScopedEnv env("NO_COLOR", "1");
    MemoryTerminal f;
    ASSERT_TRUE(f.open());
    TextScreen s = blankScreen();
    f.terminal->present(s.bytes);
    f.written();
    int col = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        // Each case gets a fresh cell, at columns 2, 4 and so on up to 12, with a blank between
        // neighbours, so the output shows one character with its own attributes.
        s.put({4, col += 2}, 'x', c.attr);
        f.terminal->present(s.bytes);
        const std::string out = f.written();
        if (*c.sgr)
            EXPECT_NE(out.find(std::string(c.sgr) + "x"), std::string::npos) << visible(out);
        else
            EXPECT_EQ(out.find("\x1b[0;"), std::string::npos) << visible(out);
    }
    // Attribute 0x00 is invisible: the character is not shown.
    s.put({4, 4}, 'y', 0x00);
    // Cell (4, 4) still holds the reversed x of the second case, so there is a real change to
    // send; the new character must nevertheless be missing from the output.
    f.terminal->present(s.bytes);
    const std::string out = f.written();
    EXPECT_EQ(out.find('y'), std::string::npos) << visible(out);
}

TEST(NcursesTerminal, ShowsANoticeOnATerminalBelowEightyByTwentyThree) {
    static const struct {
        // The first two cases each miss the limit by one, in rows and then in columns. The third
        // is so narrow that the sentence is broken over several lines, and one of the middle ones
        // is checked.
        int rows, cols;
        const char* line;  // one line of the notice as it must stand
    } kCases[] = {
        {22, 80, "rv417k needs a window of 80 x 23 or more; this one is 80 x 22. F10 quits."},
        {25, 79, "rv417k needs a window of 80 x 23 or more; this one is 79 x 25. F10 quits."},
        {12, 30, "80 x 23 or more; this one is"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line);
        MemoryTerminal f("xterm-256color", c.rows, c.cols);
        ASSERT_TRUE(f.open());
        TextScreen s = startupLikeScreen();
        f.terminal->present(s.bytes);
        EXPECT_EQ(visible(f.written()), "") << "nothing of the screen while it does not fit";
        // present() sends nothing while the screen does not fit, so a repaint is needed to see the
        // notice after the mark that open() set.
        f.terminal->repaintAll();
        const std::string out = f.written();
        EXPECT_NE(out.find(c.line), std::string::npos) << visible(out);
        EXPECT_EQ(out.find("Brindlecot"), std::string::npos) << visible(out);
    }
}

TEST(NcursesTerminal, ShowsTwentyFourRowsWithoutTheFunctionKeyBarAndTwentyThreeWithoutRowTwentyThree) {
    static const struct {
        int rows;
        // Rows count from 0: 23 lines end at row 22, 24 lines add row 23, and 25 lines add row 24
        // with the function key bar. At 30 lines the surplus must not disturb any of this.
        bool row23, keyBar;
    } kCases[] = {{23, false, false}, {24, true, false}, {25, true, true}, {30, true, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows");
        MemoryTerminal f("xterm-256color", c.rows, 80);
        ASSERT_TRUE(f.open());
        TextScreen s = startupLikeScreen();
        // Markers of the test's own in the two rows at the limit, so that it does not depend on
        // what the start screen has there.
        putText(s, {22, 0}, "ROW 22", 0x07);
        putText(s, {23, 0}, "ROW 23", 0x07);
        f.terminal->present(s.bytes);
        const std::string out = f.written();
        EXPECT_NE(out.find("Brindlecot"), std::string::npos) << visible(out);
        EXPECT_NE(out.find("ROW 22"), std::string::npos) << visible(out);
        EXPECT_EQ(out.find("ROW 23") != std::string::npos, c.row23) << visible(out);
        EXPECT_EQ(out.find("Save+1") != std::string::npos, c.keyBar) << visible(out);
    }
}

TEST(NcursesTerminal, DropsEveryKeyButF10WhileTheNoticeStands) {
    MemoryTerminal f("xterm-256color", 20, 80);
    ASSERT_TRUE(f.open());
    // a, Enter, Alt-F, Shift-F10, Ctrl-F10, F2, Esc, F10, z, F10
    f.type(
        "a\r\x1b"
        "f\x1b[21;2~\x1b[21;5~\x1bOQ\x1b");
    // The input ends in a lone Esc, which could still be the start of a longer sequence. Neither
    // the keys before it nor the Esc itself may be reported as waiting.
    EXPECT_FALSE(f.terminal->keyWaiting());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the Esc stands alone
    EXPECT_FALSE(f.terminal->keyWaiting());
    // The z between the two F10 keys must be dropped, so the two waits below return F10 both
    // times.
    f.type("\x1b[21~z\x1b[21~");
    Key k = 0;
    ASSERT_TRUE(f.terminal->waitKey(&k));
    EXPECT_EQ(k, kKeyF10);
    ASSERT_TRUE(f.terminal->waitKey(&k));
    EXPECT_EQ(k, kKeyF10);
    EXPECT_FALSE(f.terminal->keyWaiting());
    f.endInput();
    // At the end of input waitKey returns false instead of blocking for good, even though the
    // notice discards keys.
    EXPECT_FALSE(f.terminal->waitKey(&k));
}

TEST(NcursesTerminal, PlacesTheVisibleCursorAndHidesItAgain) {
    MemoryTerminal f;
    ASSERT_TRUE(f.open());
    TextScreen s = blankScreen();
    f.terminal->present(s.bytes);
    f.written();
    f.terminal->setCursor(true, 5, 10);
    std::string out = f.written();
    // setCursor counts rows and columns from 0 and the terminal from 1, so (5, 10) is sent as
    // 6;11.
    EXPECT_NE(out.find("\x1b[6;11H"), std::string::npos) << visible(out);
    EXPECT_NE(out.find("\x1b[?25h"), std::string::npos) << visible(out);
    f.terminal->setCursor(false, 0, 0);
    out = f.written();
    EXPECT_NE(out.find("\x1b[?25l"), std::string::npos) << visible(out);
}

TEST(NcursesTerminal, RestoreLeavesTheAlternateScreen) {
    MemoryTerminal f;
    ASSERT_TRUE(f.open());
    f.terminal->restore();
    const std::string out = f.written();
    // Leaving the alternate screen brings back what stood in the window before the program; the
    // cursor must be made visible again as well.
    EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos) << visible(out);
    EXPECT_NE(out.find("\x1b[?25h"), std::string::npos) << visible(out);
    f.terminal->restore();
    EXPECT_EQ(visible(f.written()), "") << "a second restore does nothing";
}

TEST(NcursesTerminal, RefusesATerminalThatCannotPlaceTheCursorBeforeSendingAnything) {
    MemoryTerminal f("dumb");
    std::string err;
    EXPECT_FALSE(f.terminal->open(&err));
    EXPECT_NE(err.find("TERM=dumb"), std::string::npos) << err;
    // No mark was set, so written() covers everything from the first byte and would show anything
    // sent before the refusal.
    EXPECT_EQ(visible(f.written()), "");
}

TEST(NcursesTerminal, ClearsTheScreenAtTheEndWhereThereIsNoAlternateScreen) {
    static const struct {
        const char* term;
        const char* clear;  // its clear, without the padding
        bool cleared;       // as the last thing restore() sends
    } kCases[] = {
        {"vt100", "\x1b[H\x1b[J", true},
        {"linux", "\x1b[H\x1b[J", true},
        {"xterm-256color", "\x1b[H\x1b[2J", false},  // it leaves the alternate screen instead
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.term);
        MemoryTerminal f(c.term);
        ASSERT_TRUE(f.open());
        TextScreen s = startupLikeScreen();
        f.terminal->present(s.bytes);
        f.written();
        f.terminal->restore();
        const std::string out = f.written();
        const std::size_t at = out.rfind(c.clear);
        if (c.cleared) {
            // The last clear must end exactly where the output ends: anything sent after it would
            // leave traces on the cleared screen.
            EXPECT_EQ(at, out.size() - std::strlen(c.clear)) << visible(out);
        } else {
            EXPECT_EQ(at, std::string::npos) << visible(out);
            EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos) << visible(out);
        }
    }
}

TEST(NcursesTerminal, GivesTheDefaultCursorShapeBackWhereItSetTheUnderline) {
    MemoryTerminal f;
    ASSERT_TRUE(f.open());
    TextScreen s = blankScreen();
    f.terminal->present(s.bytes);
    f.terminal->setCursor(true, 4, 31);
    // The number before " q" picks the cursor's shape: 3 is a blinking underline, 2 a steady
    // block, and 0 the terminal's own default.
    EXPECT_NE(f.written().find("\x1b[3 q"), std::string::npos) << "the underline";
    f.terminal->restore();
    const std::string out = f.written();
    EXPECT_NE(out.find("\x1b[0 q"), std::string::npos) << visible(out);
    // A 2 would force a steady block on a user whose terminal is set to another shape, which is
    // why the reset has to be 0.
    EXPECT_EQ(out.find("\x1b[2 q"), std::string::npos) << "not a steady block: " << visible(out);

    MemoryTerminal untouched;  // a run that never showed the cursor leaves the shape alone
    ASSERT_TRUE(untouched.open());
    untouched.terminal->present(s.bytes);
    untouched.terminal->restore();
    EXPECT_EQ(untouched.written().find(" q"), std::string::npos);
}

// Whether the terminfo entry of `term` has the cursor style capability, as infocmp prints it;
// nullopt where infocmp does not know the entry.
std::optional<bool> entryHasCursorStyle(const std::string& term) {
    // -x adds the extended capabilities, of which the cursor style is one, and -1 prints one
    // capability per line. Each then follows a tab, so the search for "\tSs=" cannot match inside
    // another capability's value.
    const std::string command = "infocmp -1x " + term + " 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return std::nullopt;
    std::string text;
    char buf[4096];
    // Reads until fread gives 0 and appends only the bytes it got, since the text may be longer
    // than one buffer and is not null-terminated.
    for (std::size_t got; (got = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, got);
    if (pclose(p) != 0 || text.empty()) return std::nullopt;
    return text.find("\tSs=") != std::string::npos;
}

TEST(NcursesTerminal, SetsAndGivesBackTheCursorStyleOnlyWhereTheEntryHasOne) {
    std::string missing;
    for (const char* term :
         {"xterm-256color", "rxvt-unicode-256color", "st-256color", "tmux-256color", "linux"}) {
        SCOPED_TRACE(term);
        // The expectation is taken from the installed entry and not from a table, because the same
        // terminal type can have different capabilities on different systems.
        const std::optional<bool> hasStyle = entryHasCursorStyle(term);
        if (!hasStyle) {
            missing += std::string(" ") + term;
            continue;
        }
        MemoryTerminal f(term);
        ASSERT_TRUE(f.open());
        f.terminal->present(blankScreen().bytes);
        f.terminal->setCursor(true, 4, 31);
        const std::string shown = f.written();
        f.terminal->restore();
        const std::string end = f.written();
        EXPECT_EQ(shown.find("\x1b[3 q") != std::string::npos, *hasStyle) << visible(shown);
        EXPECT_EQ(end.find("\x1b[0 q") != std::string::npos, *hasStyle) << visible(end);
        if (!*hasStyle) {
            EXPECT_EQ(end.find(" q"), std::string::npos) << "no cursor style: " << visible(end);
        }
    }
    // Skips only after the loop, so the terminal types that are installed have been tested in full
    // by then.
    if (!missing.empty()) GTEST_SKIP() << "infocmp knows no entry for" << missing;
}

TEST(NcursesTerminal, RepaintsEverythingOnCtrlLAndHandsTheKeyOn) {
    MemoryTerminal f;
    ASSERT_TRUE(f.open());
    const TextScreen s = startupLikeScreen();
    f.terminal->present(s.bytes);
    f.written();
    // Two literals, because a hexadecimal escape takes in every hexadecimal digit after it:
    // "\x0ca" would be a single character and not Ctrl-L followed by a.
    f.type(
        "\x0c"
        "a");
    Key k = 0;
    ASSERT_TRUE(f.terminal->waitKey(&k));
    // A key is the PC's scan code in the high byte and the character in the low one: 0x1E is the A
    // key and 0x61 is 'a'.
    EXPECT_EQ(k, 0x1E61) << "Ctrl-L is no key of the screen";
    const std::string out = f.written();
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos) << "the terminal cleared: " << visible(out);
    EXPECT_NE(out.find("Brindlecot"), std::string::npos) << visible(out);
    EXPECT_NE(out.find("Save+1"), std::string::npos) << "the last row too: " << visible(out);

    f.type("\x0c");
    EXPECT_FALSE(f.terminal->keyWaiting()) << "a Ctrl-L alone leaves no key waiting";
    // keyWaiting() alone has done the repaint: it had to read the Ctrl-L to find that no key is
    // left, and nothing else was called in between.
    EXPECT_NE(f.written().find("Brindlecot"), std::string::npos);
    f.type("b");
    EXPECT_TRUE(f.terminal->keyWaiting());
    ASSERT_TRUE(f.terminal->waitKey(&k));
    EXPECT_EQ(k, 0x3062);
}

// Bytes above 0x7F in `s`, as a terminal of another encoding would show them as garbage.
std::size_t eightBitBytes(std::string_view s) {
    // The cast matters where char is signed: a byte such as 0xE2 would be negative there and never
    // reach 0x80.
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
}

TEST(NcursesTerminal, DrawsFramesInTheTerminalsLineDrawingWhereTheLocaleIsNotUtf8) {
    for (const char* locale : {"C", "POSIX"}) {
        SCOPED_TRACE(locale);
        MemoryTerminal f("xterm-256color", 25, 80, locale);
        ASSERT_TRUE(f.open());
        f.terminal->present(startupLikeScreen().bytes);
        const std::string out = f.written();
        // In these locales a single byte above 0x7F would be wrong, so frames, shadow and all
        // other glyphs must be expressed in ASCII or through the terminal's line-drawing set.
        EXPECT_EQ(eightBitBytes(out), 0u) << visible(out);
        // xterm's entry: smacs ESC ( 0, then the corner and the line of the top frame (a repeat of
        // a character may follow, as REP).
        EXPECT_NE(out.find("\x1b(0\x1b[0m\x1b[93m\x1b[46mlq"), std::string::npos) << visible(out);
        EXPECT_NE(out.find('-'), std::string::npos) << "the shadow's stand-in: " << visible(out);
        // The undecodable byte 0xE9 comes first and a q after it. The first key returned must be
        // the q, 0x10 for its scan code and 0x71 for the character, with no error in between.
        f.type("\xe9q");
        f.endInput();
        Key k = 0;
        ASSERT_TRUE(f.terminal->waitKey(&k));
        EXPECT_EQ(k, 0x1071) << "a byte the locale has no character for is no key";
    }
}

TEST(NcursesTerminal, ShowsAndTakesTheCharactersOfALatin1Locale) {
    ScratchFolder folder;
    std::string why;
    // Where the locale cannot be made on this machine the result is empty and the test is skipped
    // with the reason.
    const std::string locale = makeLatin1Locale(folder.path(), &why);
    if (locale.empty()) GTEST_SKIP() << why;
    // LOCPATH makes the C library look for locales in the scratch folder. It has to be set before
    // the terminal opens, or the new locale would not be found.
    ScopedEnv path("LOCPATH", folder.path().c_str());
    MemoryTerminal f("xterm-256color", 25, 80, locale.c_str());
    ASSERT_TRUE(f.open());
    TextScreen s = startupLikeScreen();
    s.put({2, 2}, 0x82, 0x07);  // e acute
    f.terminal->present(s.bytes);
    const std::string out = f.written();
    EXPECT_NE(out.find("\xe9"), std::string::npos) << "e acute in Latin-1: " << visible(out);
    EXPECT_NE(out.find("\xaf"), std::string::npos) << "the shadow as macrons: " << visible(out);
    // Latin-1 has no frame characters, so the frames use the terminal's line drawing, as in the C
    // locale, while accented letters go out as single bytes.
    EXPECT_NE(out.find("\x1b(0\x1b[0m\x1b[93m\x1b[46mlq"), std::string::npos) << visible(out);
    // 0xE2 0x95 begins the UTF-8 form of the double-line frame characters.
    EXPECT_EQ(out.find("\xe2\x95"), std::string::npos) << "no UTF-8 frame: " << visible(out);
    f.type("\xe9\xfc");
    f.endInput();
    Key k = 0;
    ASSERT_TRUE(f.terminal->waitKey(&k));
    // Input is translated back to code page 437: the byte 0xE9 becomes 0x82, the code the screen
    // cell above used. The high byte is 0, as no scan code belongs to such a character.
    EXPECT_EQ(k, 0x0082);
    ASSERT_TRUE(f.terminal->waitKey(&k));
    EXPECT_EQ(k, 0x0081);  // u umlaut
}

TEST(NcursesTerminal, RefusesALocaleThatIsNotUtf8WhereTheEntryHasNoLineDrawing) {
    {
        MemoryTerminal f("sun", 25, 80, "C");
        std::string err;
        EXPECT_FALSE(f.terminal->open(&err));
        EXPECT_NE(err.find("TERM=sun: the terminal has no line drawing (acsc)"), std::string::npos) << err;
        EXPECT_EQ(f.written(), "") << "refused before anything is sent";
    }
    // The same entry under the default UTF-8 locale, which shows that the refusal comes from the
    // two conditions together and not from the terminal type alone.
    MemoryTerminal utf8("sun");
    EXPECT_TRUE(utf8.open()) << "UTF-8 draws the frames itself";
}

TEST(NcursesTerminal, AsksAnXtermToSendEscapeForMetaAndGivesTheSettingBack) {
    static const struct {
        const char* term;
        const char* xtermVersion;
        bool asked;
    } kCases[] = {
        {"xterm", nullptr, true},       {"xterm-256color", nullptr, true},
        {"screen", "XTerm(379)", true},  // screen inside an xterm still has the xterm's keys
        {"screen", nullptr, false},     {"linux", nullptr, false},
        {"vt100", nullptr, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.term) + (c.xtermVersion ? " with XTERM_VERSION" : ""));
        ScopedEnv version("XTERM_VERSION", c.xtermVersion), colorTerm("COLORTERM", nullptr);
        MemoryTerminal f(c.term);
        std::string err;
        // Opened directly and not through f.open(), whose mark would drop the opening sequences
        // that are examined here.
        ASSERT_TRUE(f.terminal->open(&err)) << err;
        const std::string opened = f.written();
        f.terminal->restore();
        const std::string restored = f.written();
        // Mode 1036 makes xterm send Esc before a key pressed with Meta. The s saves the user's
        // setting and must come before the h that switches the mode on; the r at the end brings
        // the saved setting back.
        EXPECT_EQ(opened.find("\x1b[?1036s\x1b[?1036h") != std::string::npos, c.asked) << visible(opened);
        EXPECT_EQ(restored.find("\x1b[?1036r") != std::string::npos, c.asked) << visible(restored);
    }
}

TEST(NcursesTerminal, UsesSixteenColoursWhereTheTerminalSaysItHasMoreThanItsEntry) {
    static const struct {
        const char* label;
        const char* term;
        const char* xtermVersion;
        const char* colorTerm;
        const char* noColor;
        int colours;
    } kCases[] = {
        {"xterm", "xterm", nullptr, nullptr, nullptr, 8},
        {"xterm with XTERM_VERSION", "xterm", "XTerm(379)", nullptr, nullptr, 16},
        {"xterm with COLORTERM", "xterm", nullptr, "truecolor", nullptr, 16},
        {"screen with COLORTERM", "screen", nullptr, "truecolor", nullptr, 16},
        {"NO_COLOR still wins", "xterm", "XTerm(379)", "truecolor", "1", 0},
        {"no colours at all", "vt100", "XTerm(379)", "truecolor", nullptr, 0},
        {"empty values say nothing", "xterm", "", "", nullptr, 8},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        // All three variables are set or removed for each case, so that the environment of the
        // shell running the tests cannot change a result.
        ScopedEnv version("XTERM_VERSION", c.xtermVersion), colorTerm("COLORTERM", c.colorTerm),
            noColor("NO_COLOR", c.noColor);
        MemoryTerminal f(c.term);
        ASSERT_TRUE(f.open());
        EXPECT_EQ(f.terminal->colours(), c.colours);
        // Only the cases with 16 colours can show a bright background as such; 106 is 100 + 6,
        // cyan in its bright form.
        if (c.colours != 16) continue;
        TextScreen s = blankScreen();
        s.put({2, 2}, 'x', 0xB0);  // black on light cyan, as the adapter shows it
        f.terminal->present(s.bytes);
        const std::string out = f.written();
        EXPECT_NE(out.find("\x1b[30m\x1b[106mx"), std::string::npos) << visible(out);
    }
}

TEST(NcursesTerminal, ReadsKeysFromItsInput) {
    MemoryTerminal f;
    ASSERT_TRUE(f.open());
    Key k = 0;
    EXPECT_FALSE(f.terminal->keyWaiting());
    // Two keys in one write: the whole sequence must be taken as Ctrl-F1 and the a after it left
    // for the next wait.
    f.type("\x1b[1;5Pa");
    EXPECT_TRUE(f.terminal->keyWaiting());
    ASSERT_TRUE(f.terminal->waitKey(&k));
    EXPECT_EQ(k, kKeyCtrlF1);
    ASSERT_TRUE(f.terminal->waitKey(&k));
    EXPECT_EQ(k, 0x1E61);

    // A lone ESC is the Esc key once the escape delay has passed.
    f.type("\x1b");
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(f.terminal->waitKey(&k));
    EXPECT_EQ(k, kKeyEsc);
    // Only a lower bound is checked, the escapeDelayMs of 10 that MemoryTerminal sets; an upper
    // one would fail on a busy machine.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));

    f.type("\x1b[21~");
    f.endInput();
    ASSERT_TRUE(f.terminal->waitKey(&k)) << "keys typed before the end still arrive";
    EXPECT_EQ(k, kKeyF10);
    EXPECT_FALSE(f.terminal->waitKey(&k));
    // Asked twice, because the end of input must be a lasting state and not a single report.
    EXPECT_FALSE(f.terminal->waitKey(&k));
}

TEST(NcursesTerminal, TakesTheKeysOfItsTerminalTypesEntry) {
    static const struct {
        const char* term;
        std::string_view bytes;
        Key key;
    } kCases[] = {
        {"linux", "\x1b\t", 0x0F00},  // the console's back-tab, by its entry
        {"xterm", "\x1b\t", 0xA500},  // elsewhere ESC Tab is Alt-Tab
        {"st-256color", "\x1b[4h", kKeyIns},
        {"st-256color", "\x1b[P", kKeyDel},
    };
    std::string missing;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.term);
        // The entry's keys are not used further; the call just tells whether the entry is
        // installed. A missing one is noted and the loop goes on, so the others are still tested.
        if (std::vector<EntryKeyString> entry; !readEntryKeys(c.term, 2, &entry)) {
            missing += std::string(" ") + c.term;
            continue;
        }
        MemoryTerminal f(c.term);
        ASSERT_TRUE(f.open());
        f.type(c.bytes);
        f.endInput();
        Key k = 0;
        ASSERT_TRUE(f.terminal->waitKey(&k));
        EXPECT_EQ(k, c.key);
        // Nothing may remain after the one key: leftover bytes of the sequence would arrive as
        // keys of their own.
        EXPECT_FALSE(f.terminal->waitKey(&k));
    }
    if (!missing.empty()) GTEST_SKIP() << "no terminfo entry for" << missing << " (ncurses-term)";
}

TEST(NcursesTerminal, DiscardsKeysTypedSoFar) {
    MemoryTerminal f;
    ASSERT_TRUE(f.open());
    // Three whole keys and the beginning of ESC [1;5P. The unfinished part has to be discarded
    // with the keys, or the bytes typed next would complete it.
    f.type("abc\x1b[1;");
    EXPECT_TRUE(f.terminal->keyWaiting());
    f.terminal->discardPending();
    EXPECT_FALSE(f.terminal->keyWaiting());
    f.type("5P");  // the tail of the dropped sequence is not Ctrl-F1
    f.type("z");
    Key k = 0;
    ASSERT_TRUE(f.terminal->waitKey(&k));
    // 0x06 is the scan code of the 5 key and 0x35 the character '5', so the tail is read as
    // ordinary typing.
    EXPECT_EQ(k, 0x0635);
}

namespace {

// A terminal type compiled into a private terminfo folder: xterm-256color cut down to
// `colours` colours and `pairs` pairs.
class CutDownTerminfo {
  public:
    // infocmp prints the source of xterm-256color, sed renames the entry and replaces its two
    // numbers, and tic compiles the result into the private folder. The patterns also accept
    // hexadecimal numbers, as infocmp may print 256 as 0x100.
    CutDownTerminfo(int colours, int pairs) {
        const std::string source = folder_.path("cut.src");
        const std::string cmd =
            "infocmp -x xterm-256color | sed -e 's/^xterm-256color|[^,]*,/rv417k-cut|cut down,/'"
            " -e 's/colors#[0-9a-fx]*/colors#" +
            std::to_string(colours) + "/'" + " -e 's/pairs#[0-9a-fx]*/pairs#" + std::to_string(pairs) +
            "/' > " + source + " && tic -x -o " + folder_.path() + " " + source + " 2>/dev/null";
        // A shell status of 0 means that tic has run and succeeded, as it is the last command
        // after the &&.
        ok_ = std::system(cmd.c_str()) == 0;
    }
    bool ok() const { return ok_; }
    // The value for TERMINFO. The folder belongs to this object, which therefore has to live as
    // long as a terminal uses the entry.
    const std::string& dir() const { return folder_.path(); }

  private:
    ScratchFolder folder_{ScratchFolder::Place::aside};
    bool ok_ = false;
};

// The colours a terminal is left in by what it was sent: SGR state only (-1 its own colours).
struct SgrState {
    // Kept between calls, because the terminal sends a colour only when it changes; all output has
    // to pass through follow() in order, or the state goes wrong. Bright colours are stored as 8
    // to 15.
    int fg = -1, bg = -1;
    /// Follows the bytes; returns the colours `mark` was drawn in, if it came.
    std::optional<std::pair<int, int>> follow(std::string_view out, char mark) {
        std::optional<std::pair<int, int>> seen;
        for (std::size_t i = 0; i < out.size(); ++i) {
            // Checked at each byte outside a sequence's parameters; if the character comes more
            // than once, the last drawing counts.
            if (out[i] == mark) seen = std::pair{fg, bg};
            if (out[i] != '\x1b' || i + 1 >= out.size() || out[i + 1] != '[') continue;
            // Skips the parameters up to the final byte, which lies in 0x40 to 0x7E. Sequences
            // that end in something other than m, such as cursor movements, leave the colours
            // alone.
            std::size_t j = i + 2;
            while (j < out.size() && !(out[j] >= 0x40 && out[j] <= 0x7E)) ++j;
            if (j < out.size() && out[j] == 'm') apply(out.substr(i + 2, j - i - 2));
            // Lands on the final byte, and the loop's own step goes past it. For a sequence cut
            // off at the end, j is the size and the loop ends.
            i = j;
        }
        return seen;
    }
    void apply(std::string_view params) {
        int v = 0;
        // Runs one step past the last character so that the last number is applied too. "0;93"
        // first resets both colours and then sets the foreground to 93 - 90 + 8 = 11; an empty
        // list counts as 0, the full reset.
        for (std::size_t k = 0; k <= params.size(); ++k) {
            if (k < params.size() && params[k] >= '0' && params[k] <= '9') {
                v = v * 10 + (params[k] - '0');
                continue;
            }
            if (v == 0)
                fg = bg = -1;
            else if (v >= 30 && v <= 37)
                fg = v - 30;
            else if (v == 39)
                fg = -1;
            else if (v >= 40 && v <= 47)
                bg = v - 40;
            else if (v == 49)
                bg = -1;
            else if (v >= 90 && v <= 97)
                fg = v - 90 + 8;
            else if (v >= 100 && v <= 107)
                bg = v - 100 + 8;
            // Starts the next number from zero. Values without a branch above, such as 1 for bold,
            // change nothing.
            v = 0;
        }
    }
};

}  // namespace

TEST(NcursesTerminal, DrawsEveryAttributeInItsColours) {
    // CGA colour c is terminal colour ((c&1)<<2 | (c&2) | (c&4)>>2) + (c&8); bit 7 of the
    // attribute is a bright background. With exactly 256 pairs, pair 0 stands for 0x07, and
    // must still come out as grey on black, not as the terminal's own colours.
    CutDownTerminfo sixteen(16, 256);
    ASSERT_TRUE(sixteen.ok()) << "infocmp and tic make the 16-colour terminal";
    static const struct {
        const char* label;
        const char* term;
        const char* terminfo;
    } kTerminals[] = {
        {"256 colours", "xterm-256color", nullptr},
        {"16 colours, 256 pairs", "rv417k-cut", sixteen.dir().c_str()},
    };
    // Swaps the red and blue bits and keeps the bright one. For the attribute 0x4E, background 4
    // becomes 1 (red), and foreground 14 becomes 2 + 1 + 8 = 11 (bright yellow).
    auto terminalColour = [](int c) { return ((c & 1) << 2 | (c & 2) | (c & 4) >> 2) + (c & 8); };
    for (const auto& t : kTerminals) {
        SCOPED_TRACE(t.label);
        // Null removes TERMINFO for the first terminal, so the system's entry is found; the second
        // needs the private folder before it opens.
        ScopedEnv env("TERMINFO", t.terminfo);
        MemoryTerminal f(t.term);
        ASSERT_TRUE(f.open());
        ASSERT_EQ(f.terminal->colours(), 16);
        TextScreen s = blankScreen(0x4E);
        SgrState state;
        f.terminal->present(s.bytes);
        // The first paint is followed as well, since the colours it leaves in force are the
        // starting point for the first attribute.
        state.follow(f.written(), 'x');
        for (int attr = 0; attr < 256; ++attr) {
            SCOPED_TRACE("attribute " + std::to_string(attr));
            s.put({3, 3}, 'x', static_cast<std::uint8_t>(attr));
            f.terminal->present(s.bytes);
            const std::string out = f.written();
            const auto drawn = state.follow(out, 'x');
            // Without the x in the output there would be no colours to compare. It must be sent
            // even where both colours are equal, as in attribute 0x00.
            ASSERT_TRUE(drawn.has_value()) << visible(out);
            EXPECT_EQ(*drawn, std::pair(terminalColour(attr & 0x0F), terminalColour(attr >> 4)))
                << visible(out);
            // Puts the blank back so that the next x is a change again, and follows that output
            // too, because the next attribute may rely on a colour this step leaves set.
            s.put({3, 3}, ' ', 0x4E);
            f.terminal->present(s.bytes);
            state.follow(f.written(), 'x');
        }
    }
}
