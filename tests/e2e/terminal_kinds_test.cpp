// The real program on the terminals a dealer may have: sizes from 80 x 24, xterm and its Alt key,
// 8 colours, monochrome, and terminals that cannot show the screen at all.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_folder.h"
#include "support/tmux_driver.h"

namespace {

using namespace std::chrono_literals;

// An upper limit, not a fixed pause: it is handed to the wait for the title line, while later
// waits, on a program already running, get 5 s.
constexpr auto kStartTimeout = 10s;
constexpr const char* kTitle = "Brindlecot RV417K Pager Programming   Ver 6.07bate";

std::string program() {
    // The literals join at compile time, so RV417K_BINARY has to be a string literal. The single
    // quotes keep a path with blanks one word for the shell; the path itself must hold no single
    // quote.
    return "'" RV417K_BINARY "'";
}

// Turns a cell into words for the failure messages, such as 'S' with its two colour names and ",
// bold". Attributes that are off are left out.
std::string describe(const PaneCell& c) {
    std::string s = "'" + c.ch + "' " + colourName(c.fg) + " on " + colourName(c.bg);
    if (c.bold) s += ", bold";
    if (c.reverse) s += ", reverse";
    if (c.underline) s += ", underline";
    return s;
}

// The cell where `ascii` starts, searched row by row; false when it is not on the screen.
bool findOnScreen(const PaneScreen& s, std::string_view ascii, int* row, int* col) {
    for (int r = 0; r < static_cast<int>(s.rows.size()); ++r) {
        const std::string text = s.text(r);
        // Cells hold one glyph each, so a column is counted over the cells.
        const auto& cells = s.rows[static_cast<std::size_t>(r)];
        // The sum on the left keeps the unsigned arithmetic from wrapping when a row is shorter
        // than the text. With 80 cells and "Main" the last start tried is column 76.
        for (std::size_t c = 0; c + ascii.size() <= cells.size(); ++c) {
            bool match = true;
            // Each cell is compared with a single byte of the text, so only ASCII can be found: a
            // frame glyph takes several bytes in UTF-8 and would never match.
            for (std::size_t i = 0; i < ascii.size() && match; ++i)
                match = cells[c + i].ch == std::string(1, ascii[i]);
            // The outputs are written only on a match; after a false return the caller still has
            // the values it put there.
            if (match) {
                *row = r;
                *col = static_cast<int>(c);
                return true;
            }
        }
    }
    return false;
}

// Shared steps for the tests on each kind of terminal. A usual test builds a session from
// terminal(), calls startProgram, looks at captures and ends with quit. The helpers return void
// because the ASSERT macros need it, and a failed ASSERT leaves only the helper: the test body
// carries on after the call.
class TerminalKinds : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so no test reaches a session without
        // tmux.
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    }

    // Returns once the title line is on the screen, so it suits only terminals on which the
    // program gets that far. A test that expects a refusal calls tmux.start itself.
    void startProgram(TmuxSession& tmux, const std::string& command = program()) {
        std::string err;
        ASSERT_TRUE(tmux.start(command, &err)) << err;
        PaneScreen seen;
        ASSERT_TRUE(tmux.waitForSettled(kTitle, kStartTimeout, &seen)) << "no title line:\n" << seen.dump();
    }

    // Ends the program by its own key and checks for a normal end. The session outlives the
    // program, so a caller may still read the screen or the recorded output afterwards.
    void quit(TmuxSession& tmux) {
        tmux.sendKeys({"F10"});
        // Starts at a value that cannot pass for the expected 0.
        int status = -1;
        ASSERT_TRUE(tmux.waitForExit(5s, &status)) << "F10 did not end the program\n"
                                                   << tmux.capture().dump();
        EXPECT_EQ(status, 0);
    }
};

// Builds the session options from the environment and size. The defaults, 80 x 25, are the size at
// which the function-key bar has its row, row 24 counted from 0.
TmuxSession::Options terminal(std::vector<std::string> env, int cols = 80, int rows = 25) {
    TmuxSession::Options o;
    o.env = std::move(env);
    o.cols = cols;
    o.rows = rows;
    return o;
}

}  // namespace

TEST_F(TerminalKinds, EightyByTwentyFourShowsTheFrameWithoutTheFunctionKeyBar) {
    TmuxSession tmux(terminal({"TERM=xterm-256color"}, 80, 24));
    startProgram(tmux);
    const PaneScreen s = tmux.capture();
    // Searched for, not compared whole: the serial number stands before the title and the dealer
    // number after it.
    EXPECT_NE(s.text(0).find(kTitle), std::string::npos) << s.dump();
    EXPECT_EQ(s.text(1).substr(0, 31), " File  Options  Program  System") << s.dump();
    EXPECT_TRUE(s.contains("╔═[C-F1]")) << s.dump();
    EXPECT_FALSE(s.contains("F10 Quit")) << s.dump();
    EXPECT_FALSE(s.contains("needs a window")) << s.dump();
    // The keys work as at 25 rows: a menu opens, F10 quits.
    tmux.sendKeys({"M-f"});
    PaneScreen menu;
    EXPECT_TRUE(tmux.waitForSettled("New Code plug", 5s, &menu)) << menu.dump();
    quit(tmux);
}

// tmux's status line in a default 80 x 24 xterm leaves 80 x 23: row 23 holds only shadows.
TEST_F(TerminalKinds, EightyByTwentyThreeShowsTheRowsAboveTheShadowsOfRowTwentyThree) {
    // The 25-row screen is the reference: each of the 23 rows of the smaller terminal must read
    // the same as the row with its number here.
    TmuxSession full(terminal({"TERM=xterm-256color"}, 80, 25));
    startProgram(full);
    const PaneScreen whole = full.capture();
    TmuxSession tmux(terminal({"TERM=xterm-256color"}, 80, 23));
    startProgram(tmux);
    const PaneScreen s = tmux.capture();
    // Has to hold before the loop, which reads rows 0 to 22 by index.
    ASSERT_EQ(s.rows.size(), 23u) << s.dump();
    for (int r = 0; r < 23; ++r) EXPECT_EQ(s.text(r), whole.text(r)) << "row " << r << "\n" << s.dump();
    EXPECT_TRUE(s.contains("╚═")) << "Map1's bottom frame on row 22\n" << s.dump();
    tmux.sendKeys({"M-f"});
    PaneScreen menu;
    EXPECT_TRUE(tmux.waitForSettled("New Code plug", 5s, &menu)) << menu.dump();
    quit(tmux);
}

// A kernel message on a console, or noise on a serial line, scrolls the screen; Ctrl-L brings
// it back whole.
TEST_F(TerminalKinds, CtrlLRepaintsAScreenThatOutputFromElsewhereScrolled) {
    TmuxSession tmux(terminal({"TERM=xterm-256color"}));
    startProgram(tmux);
    const PaneScreen before = tmux.capture();
    std::string tty;
    {
        // Each session has a tmux server of its own, so the query must name it with -L; the plain
        // command would ask the user's default server.
        const std::string command = "tmux -L " + tmux.serverName() + " display-message -p '#{pane_tty}'";
        FILE* p = popen(command.c_str(), "r");
        ASSERT_NE(p, nullptr);
        char buf[256] = {};
        // fgets keeps the line's newline, which has to go before the name can be opened as a path.
        if (fgets(buf, sizeof buf, p) != nullptr) tty = buf;
        pclose(p);
        while (!tty.empty() && (tty.back() == '\n' || tty.back() == '\r')) tty.pop_back();
    }
    ASSERT_FALSE(tty.empty()) << "the pane's terminal";
    {
        // Opening the pane's terminal from here puts text on the screen behind the program's back:
        // its own record of what is displayed does not change, which is why a full repaint is
        // needed.
        FILE* t = std::fopen(tty.c_str(), "w");
        ASSERT_NE(t, nullptr) << tty;
        // The escape sequence counts from 1, so 25;1 is the first cell of the bottom row. A
        // newline there scrolls the screen up a row, and the two of them push the title line off
        // the top.
        std::fputs("\x1b[25;1H[ 1234.567890] parport0: a message of the kernel\n\n", t);
        std::fclose(t);
    }
    PaneScreen scrolled;
    ASSERT_TRUE(tmux.waitForSettled("a message of the kernel", 5s, &scrolled)) << scrolled.dump();
    EXPECT_NE(scrolled.text(0), before.text(0)) << "the screen scrolled\n" << scrolled.dump();
    tmux.sendKeys({"C-l"});
    PaneScreen after;
    // Compares whole cells, colours and attributes included, so a repaint with the right text in
    // wrong colours does not pass.
    ASSERT_TRUE(tmux.waitUntilSettled([&](const PaneScreen& p) { return p.rows == before.rows; }, 5s, &after))
        << "after Ctrl-L:\n"
        << after.dump() << "before:\n"
        << before.dump();
    quit(tmux);
}

TEST_F(TerminalKinds, NoKeyButF10ActsWhileTheNoticeHidesTheScreen) {
    ScratchFolder folder;
    const std::string pagerFile = folder.path() + "/pager.eeprom";
    TmuxSession tmux(terminal({"TERM=xterm-256color", "RV417K_LPT1=sim:" + pagerFile}));
    startProgram(tmux);
    const PaneScreen before = tmux.capture();
    const std::string pagerBefore = ScratchFolder::readFile(pagerFile);
    // Without this check the comparison at the end could pass on two empty strings and prove
    // nothing about writes.
    ASSERT_EQ(pagerBefore.size(), 256u) << "the simulated pager's file";

    // 20 rows are fewer than the 23 the program needs, so the notice replaces the screen; the
    // width stays at 80.
    tmux.resize(80, 20);
    PaneScreen notice;
    ASSERT_TRUE(tmux.waitForSettled("F10 quits.", 5s, &notice)) << notice.dump();
    EXPECT_TRUE(notice.contains("rv417k needs a window of 80 x 23 or more; this one is 80 x 20."))
        << notice.dump();
    // Edits on Map1, a read, a write, a menu, a window switch, the title screen typed into.
    tmux.sendKeys({"+", "Insert", "Right", "7", "F4", "F2", "F3", "M-f", "Enter", "C-F8", "x", "y", "M-z"});
    tmux.sendText("12345");
    std::this_thread::sleep_for(500ms);  // long enough for any of them to have acted
    tmux.resize(80, 25);
    PaneScreen after;
    ASSERT_TRUE(tmux.waitForSettled(kTitle, 5s, &after)) << after.dump();
    // Text is compared row by row first, to name the row that changed; the comparison of all cells
    // after it adds the colours.
    for (int r = 0; r < 25; ++r)
        EXPECT_EQ(after.text(r), before.text(r)) << "row " << r << "\n" << after.dump();
    EXPECT_EQ(after.rows, before.rows) << "colours as before\n" << after.dump();
    EXPECT_EQ(ScratchFolder::readFile(pagerFile), pagerBefore) << "the pager was written";

    // F10 still ends the program from behind the notice.
    tmux.resize(60, 20);
    ASSERT_TRUE(tmux.waitForSettled("F10 quits.", 5s, &notice)) << notice.dump();
    quit(tmux);
}

TEST_F(TerminalKinds, MonochromeShowsTheHotLettersApartFromTheMenuBar) {
    static const char* const kTerminals[] = {"TERM=vt220", "NO_COLOR=1"};
    for (const char* t : kTerminals) {
        SCOPED_TRACE(t);
        // With TERM=vt220 the list names TERM twice, and the test relies on the later entry taking
        // effect. With NO_COLOR=1 the terminal keeps its colours and the program must do without
        // them.
        TmuxSession tmux(terminal({"TERM=xterm-256color", t}));
        startProgram(tmux);
        PaneScreen s = tmux.capture();
        // " File  Options  Program  System": the hot letters at 1, 7, 16 and 25.
        const PaneCell bar = s.at(1, 2);
        EXPECT_TRUE(bar.reverse) << describe(bar);
        for (int c : {1, 7, 16, 25}) {
            EXPECT_TRUE(s.at(1, c).reverse) << describe(s.at(1, c));
            // The same letter with reverse alone is how the bar would draw it. The hot letter must
            // differ by some further attribute; which one is left open.
            const PaneCell plain{.ch = s.at(1, c).ch, .reverse = true};
            EXPECT_NE(s.at(1, c), plain)
                << "hot letter at column " << c << " looks like the bar: " << describe(s.at(1, c));
        }
        // The function-key labels (0xF0) apart from the bar's reverse (0x70) too, the names bold.
        EXPECT_EQ(s.at(24, 11), (PaneCell{.ch = "S", .bold = true, .reverse = true}))
            << describe(s.at(24, 11));
        EXPECT_EQ(s.at(24, 0), (PaneCell{.ch = "F", .bold = true})) << describe(s.at(24, 0));

        // The lit title of an open menu shows as its hot letter does.
        tmux.sendKeys({"M-o"});
        // Waits on the p at column 8, since the O at column 7 is a hot letter and differs from the
        // bar even while the menu is closed.
        ASSERT_TRUE(tmux.waitUntilSettled([](const PaneScreen& p) { return p.at(1, 8).bold; }, 5s, &s))
            << "Alt-O: the Options title is not lit\n"
            << describe(s.at(1, 8)) << "\n"
            << s.dump();
        EXPECT_EQ(s.at(1, 8), (PaneCell{.ch = "p", .bold = true, .reverse = true})) << describe(s.at(1, 8));
        quit(tmux);
    }
}

TEST_F(TerminalKinds, EightColoursShowTheFocusAndTheLitTitleOnBackgroundsOfTheirOwn) {
    static const char* const kTerminals[] = {"TERM=xterm", "TERM=linux", "TERM=screen"};
    for (const char* t : kTerminals) {
        SCOPED_TRACE(t);
        TmuxSession tmux(terminal({t}));
        startProgram(tmux);
        PaneScreen s = tmux.capture();
        int r = 0, c = 0;
        // Map1's first field, "ENB" of slot A1, has the focus; "Main" is template text beside it.
        ASSERT_TRUE(findOnScreen(s, "Main", &r, &c)) << s.dump();
        // The offsets here are bytes, not cells: "│" takes three bytes in UTF-8 and ENB three
        // more, hence 6. In cells the bar is at c + 4 and the E at c + 5, the cell taken as the
        // focus below.
        ASSERT_EQ(s.text(r).substr(s.text(r).find("Main") + 4, 6), "│ENB") << s.dump();
        const PaneCell focus = s.at(r, c + 5), window = s.at(r, c), value = s.at(r, c + 14);
        EXPECT_NE(focus.bg, window.bg) << "focus " << describe(focus) << ", window " << describe(window);
        // Equal foreground and background would make the text invisible, which can happen when 16
        // colours are folded into 8.
        EXPECT_NE(focus.fg, focus.bg) << describe(focus);
        EXPECT_NE(window.fg, window.bg) << "template text " << describe(window);
        EXPECT_NE(value.fg, value.bg) << "a value " << describe(value);
        EXPECT_EQ(value.ch, "8") << s.dump();
        EXPECT_EQ(window.bg, value.bg);

        tmux.sendKeys({"M-p"});
        ASSERT_TRUE(tmux.waitForSettled("Read Codeplug Archive", 5s, &s)) << s.dump();
        const PaneCell lit = s.at(1, 17), bar = s.at(1, 2);  // "Program": the r
        EXPECT_NE(lit.bg, bar.bg) << "lit title " << describe(lit) << ", bar " << describe(bar);
        EXPECT_NE(lit.fg, lit.bg) << describe(lit);
        quit(tmux);
    }
}

TEST_F(TerminalKinds, ATerminalThatCannotPlaceTheCursorIsRefusedWithStatusOne) {
    TmuxSession tmux(terminal({"TERM=dumb"}));
    std::string err;
    // Started directly, because startProgram would wait for a title line that must not appear
    // here.
    ASSERT_TRUE(tmux.start(program(), &err)) << err;
    int status = -1;
    ASSERT_TRUE(tmux.waitForExit(5s, &status)) << tmux.capture().dump();
    EXPECT_EQ(status, 1);
    PaneScreen s;
    EXPECT_TRUE(tmux.waitForSettled("rv417k: TERM=dumb: the terminal cannot move its cursor", 5s, &s))
        << s.dump();
    EXPECT_FALSE(s.contains("Brindlecot")) << s.dump();
}

TEST_F(TerminalKinds, WithoutAnAlternateScreenTheEndClearsTheFrame) {
    static const char* const kTerminals[] = {"TERM=vt100", "TERM=linux"};
    for (const char* t : kTerminals) {
        SCOPED_TRACE(t);
        TmuxSession tmux(terminal({t}));
        startProgram(tmux);
        quit(tmux);
        PaneScreen s;
        // Polls instead of taking one capture, as tmux may still be processing the last output
        // when the exit is noticed.
        EXPECT_TRUE(
            tmux.waitUntilSettled([](const PaneScreen& p) { return !p.contains("Brindlecot"); }, 5s, &s))
            << "the frame stayed behind\n"
            << s.dump();
        EXPECT_FALSE(s.contains("Personal")) << s.dump();
    }
}

TEST_F(TerminalKinds, ACursorThatCannotBeHiddenWaitsInTheBottomRightCellOrOnTheNameBox) {
    static const struct {
        const char* label;
        std::vector<std::string> env;
        int rows;
        // Counted from 0, so the bottom right cell of 25 rows is 24, 79 and that of 24 rows is 23,
        // 79. A row of -1 selects the visibility check in place of the position.
        int row, col;  // where the cursor waits after start-up; -1: hidden
    } kCases[] = {
        {"vt100", {"TERM=vt100"}, 25, 24, 79},
        {"vt100 at 24 rows", {"TERM=vt100"}, 24, 23, 79},
        {"xterm hides it", {"TERM=xterm-256color"}, 25, -1, -1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        TmuxSession tmux(terminal(c.env, 80, c.rows));
        startProgram(tmux);
        int row = -1, col = -1;
        bool visible = false;
        ASSERT_TRUE(tmux.cursor(&row, &col, &visible));
        if (c.row < 0) {
            EXPECT_FALSE(visible) << "at " << row << ", " << col;
        } else {
            EXPECT_EQ(row, c.row);
            EXPECT_EQ(col, c.col);
        }
        // The File menu's "Load Power ON display text": the cursor stands in the Name box.
        tmux.sendKeys({"M-f", "Down", "Enter"});
        PaneScreen s;
        ASSERT_TRUE(tmux.waitForSettled("┌─ Name ─┐", 5s, &s)) << s.dump();
        ASSERT_TRUE(tmux.cursor(&row, &col, &visible));
        // Holds for the xterm case too: a cursor hidden at start-up must be shown while the Name
        // box is open and hidden again once it closes.
        EXPECT_TRUE(visible);
        EXPECT_EQ(row, 4);
        EXPECT_EQ(col, 31);
        // Closed again, the browser's cells come back in the middle of the screen; the cursor
        // goes back to where it waits.
        tmux.sendKeys({"Escape"});
        // The cursor is read only after the box has gone; earlier it could still be standing in
        // it.
        ASSERT_TRUE(
            tmux.waitUntilSettled([](const PaneScreen& p) { return !p.contains("┌─ Name ─┐"); }, 5s, &s))
            << s.dump();
        ASSERT_TRUE(tmux.cursor(&row, &col, &visible));
        if (c.row < 0) {
            EXPECT_FALSE(visible) << "at " << row << ", " << col;
        } else {
            EXPECT_EQ(row, c.row);
            EXPECT_EQ(col, c.col);
        }
        quit(tmux);
    }
}

TEST_F(TerminalKinds, InAnXtermMetaSendsEscapeForTheRunAndAltZOpensItsWindow) {
    TmuxSession::Options o = terminal({"TERM=xterm", "XTERM_VERSION=XTerm(379)"});
    // Needed for rawOutput: the mode sequences leave no trace in the captured cells, so they can
    // be checked only in the bytes sent.
    o.recordOutput = true;
    TmuxSession tmux(o);
    startProgram(tmux);
    EXPECT_NE(tmux.rawOutput().find("\x1b[?1036s\x1b[?1036h"), std::string::npos)
        << "mode 1036 saved and set";
    tmux.sendKeys({"M-z"});
    PaneScreen s;
    EXPECT_TRUE(tmux.waitForSettled("Dealer Number│", 5s, &s)) << "Alt-Z\n" << s.dump();
    quit(tmux);
    const std::string out = tmux.rawOutput();
    // The first set and the last restore are compared, so the mode is given back after it was set.
    // If the set were absent, find would return npos, and the check for order would fail.
    const std::size_t set = out.find("\x1b[?1036h"), back = out.rfind("\x1b[?1036r");
    ASSERT_NE(back, std::string::npos) << "mode 1036 given back";
    EXPECT_LT(set, back);
    // Without XTERM_VERSION and with a TERM that is no xterm, nothing of it is sent.
    TmuxSession::Options plain = terminal({"TERM=screen"});
    plain.recordOutput = true;
    TmuxSession other(plain);
    startProgram(other);
    quit(other);
    // The bare number covers saving, setting and restoring the mode in one search.
    EXPECT_EQ(other.rawOutput().find("1036"), std::string::npos);
}
