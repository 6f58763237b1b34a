// The real program in a real terminal: tmux at 80 x 25, one private server per session.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "codeplug/codeplug_image.h"
#include "codeplug/default_image.h"
#include "support/latin1_locale.h"
#include "support/scratch_folder.h"
#include "support/tmux_driver.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kStartTimeout = 10s;
constexpr const char* kTitle = "Brindlecot RV417K Pager Programming   Ver 6.07bate";

// Terminal palette numbers as tmux reports them.
constexpr int kBlack = 0, kRed = 1, kBlue = 4, kCyan = 6, kGrey = 7, kDarkGrey = 8, kBrightRed = 9,
              kBrightYellow = 11, kBrightWhite = 15;

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

std::string serialText() {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%07u", static_cast<unsigned>(readSerialNumber(defaultImage())));
    return digits;
}

std::string dealerText() {
    std::string digits;
    for (int i = 0; i < kDealerNumberLength; ++i)
        digits += static_cast<char>(defaultImage()[kOffDealerNumber + i]);
    return digits;
}

std::string describe(const PaneCell& c) {
    std::string s = "'" + c.ch + "' " + colourName(c.fg) + " on " + colourName(c.bg);
    if (c.bold) s += ", bold";
    if (c.reverse) s += ", reverse";
    if (c.underline) s += ", underline";
    return s;
}

// The column where `ascii` starts in row `r`, counted in cells; -1 when absent.
int findInRow(const PaneScreen& s, int r, std::string_view ascii) {
    const auto& row = s.rows[static_cast<std::size_t>(r)];
    for (std::size_t c = 0; c + ascii.size() <= row.size(); ++c) {
        bool match = true;
        for (std::size_t i = 0; i < ascii.size() && match; ++i)
            match = row[c + i].ch == std::string(1, ascii[i]);
        if (match) return static_cast<int>(c);
    }
    return -1;
}

bool findOnScreen(const PaneScreen& s, std::string_view ascii, int* row, int* col) {
    for (int r = 0; r < static_cast<int>(s.rows.size()); ++r)
        if (int c = findInRow(s, r, ascii); c >= 0) {
            *row = r;
            *col = c;
            return true;
        }
    return false;
}

// Waits until the window tagged `tag` shows the active frame colour; the last capture and the
// tag's cell are left for the failure message.
bool waitForActiveFrame(TmuxSession& tmux, std::string_view tag, PaneScreen* s, int* r, int* c) {
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    for (;;) {
        *s = tmux.capture();
        *r = *c = -1;
        if (findOnScreen(*s, tag, r, c) && s->at(*r, *c).fg == kBrightYellow && s->at(*r, *c).bg == kCyan)
            return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
}

// Checks that every cell of row r from column `from` to `to` has the colours; one failure per row.
void expectColours(const PaneScreen& s, int r, int from, int to, int fg, int bg, const char* what) {
    for (int c = from; c <= to; ++c) {
        const PaneCell& cell = s.at(r, c);
        if (cell.fg != fg || cell.bg != bg) {
            ADD_FAILURE() << what << ": row " << r << " column " << c << " should be " << colourName(fg)
                          << " on " << colourName(bg) << ", is " << describe(cell) << "\n"
                          << s.dump();
            return;
        }
    }
}

class Program : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    }

    // Runs `command` (the program by default) and waits for its title line.
    void startProgram(TmuxSession& tmux, const std::string& command = quoted(RV417K_BINARY)) {
        std::string err;
        ASSERT_TRUE(tmux.start(command, &err)) << err;
        PaneScreen seen;
        ASSERT_TRUE(tmux.waitForSettled(kTitle, kStartTimeout, &seen)) << "no title line:\n" << seen.dump();
    }

    // Starts the program through a shell that records its pid (exec keeps it).
    void startRecordingPid(TmuxSession& tmux, int* pid) {
        const std::string pidFile = tmux.scratchPath("program.pid");
        startProgram(tmux, "sh -c 'echo $$ > " + pidFile + "; exec \"$0\"' " + quoted(RV417K_BINARY));
        std::ifstream pids(pidFile);
        ASSERT_TRUE(pids >> *pid) << "no pid recorded";
    }
};

// Processor time the process has used, in clock ticks.
long cpuTicks(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the command name, which is in parentheses and may hold blanks.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

TmuxSession::Options colourTerminal(std::vector<std::string> env = {}) {
    TmuxSession::Options o;
    o.env = {"TERM=tmux-256color"};
    o.env.insert(o.env.end(), env.begin(), env.end());
    return o;
}

}  // namespace

TEST_F(Program, ShowsTheMainFrameInItsColours) {
    TmuxSession tmux(colourTerminal());
    startProgram(tmux);
    const PaneScreen s = tmux.capture();

    // Title line: serial number, title, dealer number, bright white on blue.
    EXPECT_EQ(s.text(0), "SN:" + serialText() + "   " + kTitle + "   Dealer:" + dealerText()) << s.dump();
    expectColours(s, 0, 0, 79, kBrightWhite, kBlue, "title line");

    // Menu bar: black on grey, the hot letters bright red.
    EXPECT_EQ(s.text(1).substr(0, 31), " File  Options  Program  System");
    for (int c = 0; c < 80; ++c) {
        const bool hot = c == 1 || c == 7 || c == 16 || c == 25;
        expectColours(s, 1, c, c, hot ? kBrightRed : kBlack, kGrey, hot ? "hot letter" : "menu bar");
    }

    // Desktop: the row above the windows is grey.
    expectColours(s, 2, 0, 79, kBlack, kDarkGrey, "desktop");

    // Function-key bar: key names bright yellow, labels grey, all on blue; "F10" whole.
    EXPECT_EQ(s.text(24), "F1      F2 Save F3Save+1F4 Read F5      F6      F7      F8      F9      F10 Quit");
    expectColours(s, 24, 72, 74, kBrightYellow, kBlue, "F10");
    expectColours(s, 24, 75, 79, kGrey, kBlue, "Quit");
    expectColours(s, 24, 0, 1, kBrightYellow, kBlue, "F1");
    expectColours(s, 24, 2, 7, kGrey, kBlue, "F1 label");

    // Map1 lies on top with the active frame; the stack below shows inactive frames.
    int r = 0, c = 0;
    ASSERT_TRUE(findOnScreen(s, "[C-F1]", &r, &c)) << s.dump();
    expectColours(s, r, c, c + 5, kBrightYellow, kCyan, "Map1 tag in the active frame");
    ASSERT_TRUE(findOnScreen(s, "[C-F6]", &r, &c)) << s.dump();
    expectColours(s, r, c, c + 5, kDarkGrey, kCyan, "an inactive frame");
}

TEST_F(Program, DrawsForTheColoursTheTerminalHas) {
    static const struct {
        const char* label;
        std::vector<std::string> env;
        PaneCell title;    // row 0, column 0
        PaneCell menuBar;  // row 1, column 0
    } kCases[] = {
        {"16 colours",
         {"TERM=tmux-256color"},
         {.ch = "S", .fg = kBrightWhite, .bg = kBlue},
         {.ch = " ", .fg = kBlack, .bg = kGrey}},
        {"empty NO_COLOR",
         {"TERM=tmux-256color", "NO_COLOR="},
         {.ch = "S", .fg = kBrightWhite, .bg = kBlue},
         {.ch = " ", .fg = kBlack, .bg = kGrey}},
        {"8 colours: bright becomes bold",
         {"TERM=screen"},
         {.ch = "S", .fg = kGrey, .bg = kBlue, .bold = true},
         {.ch = " ", .fg = kBlack, .bg = kGrey}},
        {"NO_COLOR: monochrome",
         {"TERM=tmux-256color", "NO_COLOR=1"},
         {.ch = "S", .bold = true},
         {.ch = " ", .reverse = true}},
        {"no colours: monochrome", {"TERM=vt220"}, {.ch = "S", .bold = true}, {.ch = " ", .reverse = true}},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.label);
        TmuxSession::Options o;
        o.env = k.env;
        TmuxSession tmux(o);
        startProgram(tmux);
        const PaneScreen s = tmux.capture();
        EXPECT_EQ(s.at(0, 0), k.title) << describe(s.at(0, 0));
        EXPECT_EQ(s.at(1, 0), k.menuBar) << describe(s.at(1, 0));
    }
}

TEST_F(Program, DrawsCodePage437GlyphsInAnyLocale) {
    // In a locale that is not UTF-8 the frames are the terminal's line drawing (tmux shows them
    // as light lines) and the shadow's half block a plain stand-in.
    static const struct {
        const char* locale;
        const char* frame;
        const char* shadow;
    } kLocales[] = {
        {"LC_ALL=C", "┌─[C-F1]", "---"},
        {"LC_ALL=POSIX", "┌─[C-F1]", "---"},
        {"LC_ALL=C.UTF-8", "╔═[C-F1]", "▀▀▀"},  // 0xC9, 0xCD; 0xDF, the window shadow
    };
    for (const auto& k : kLocales) {
        SCOPED_TRACE(k.locale);
        TmuxSession tmux(colourTerminal({k.locale}));
        startProgram(tmux);
        const PaneScreen s = tmux.capture();
        EXPECT_TRUE(s.contains(k.frame)) << s.dump();
        EXPECT_TRUE(s.contains(k.shadow)) << s.dump();
    }
}

// A terminal whose encoding is not UTF-8 shows every byte above 0x7F as a character of its own:
// the program sends none it did not mean, only the locale's own characters.
TEST_F(Program, SendsOnlyTheLocalesOwnBytesWhereItIsNotUtf8) {
    ScratchFolder folder(ScratchFolder::Place::aside);
    std::string why;
    const std::string latin1 = makeLatin1Locale(folder.path(), &why);
    static const struct {
        const char* label;
        bool latin1;
        bool eightBit;  // bytes above 0x7F allowed: the locale's characters
    } kCases[] = {{"C", false, false}, {"ISO-8859-1", true, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        if (c.latin1 && latin1.empty()) {
            std::printf("skipped the ISO-8859-1 locale: %s\n", why.c_str());
            continue;
        }
        TmuxSession::Options o =
            colourTerminal(c.latin1 ? std::vector<std::string>{"LOCPATH=" + folder.path(), "LC_ALL=" + latin1}
                                    : std::vector<std::string>{"LC_ALL=C"});
        o.recordOutput = true;
        TmuxSession tmux(o);
        startProgram(tmux);
        tmux.sendKeys({"M-f"});  // the File menu's single frame too
        PaneScreen s;
        ASSERT_TRUE(tmux.waitForSettled("New Code plug", 5s, &s)) << s.dump();
        tmux.sendKeys({"F10"});
        int status = -1;
        ASSERT_TRUE(tmux.waitForExit(5s, &status));
        const std::string out = tmux.rawOutput();
        EXPECT_EQ(out.find("\xe2\x95"), std::string::npos) << "a frame in UTF-8";
        EXPECT_EQ(out.find("\xe2\x96"), std::string::npos) << "a block in UTF-8";
        const bool eightBit =
            std::any_of(out.begin(), out.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
        if (!c.eightBit) {
            EXPECT_FALSE(eightBit) << "a byte above 0x7F in an ASCII locale";
        }
        EXPECT_NE(out.find('\x0e'), std::string::npos)
            << "the frames in the line drawing of tmux-256color (SO)";
    }
}

TEST_F(Program, F10EndsWithStatusZeroAndGivesTheShellScreenBack) {
    // From the desktop and with a pull-down menu open.
    static const struct {
        const char* label;
        std::vector<std::string> before;
        const char* shows;
    } kCases[] = {
        {"on the desktop", {}, nullptr},
        {"with the File menu open", {"M-f"}, "New Code plug"},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.label);
        TmuxSession tmux(colourTerminal());
        startProgram(tmux);
        if (!k.before.empty()) tmux.sendKeys(k.before);
        if (k.shows != nullptr) {
            PaneScreen seen;
            ASSERT_TRUE(tmux.waitForSettled(k.shows, 5s, &seen))
                << "keys sent, expected \"" << k.shows << "\"\n"
                << seen.dump();
        }
        tmux.sendKeys({"F10"});
        int status = -1;
        ASSERT_TRUE(tmux.waitForExit(5s, &status)) << "F10 did not end the program\n"
                                                   << tmux.capture().dump();
        EXPECT_EQ(status, 0);
        const PaneScreen s = tmux.capture();
        EXPECT_TRUE(s.contains("rv417k-e2e-shell-screen")) << "shell screen not back:\n" << s.dump();
        EXPECT_FALSE(s.contains("Brindlecot")) << s.dump();
    }
}

TEST_F(Program, ModifiedFunctionKeysReachTheirScreens) {
    // key -> the window whose tag then shows the active frame colour.
    static const struct {
        std::vector<std::string> keys;
        const char* tag;
    } kRows[] = {
        {{"C-F6"}, "[C-F6]"},         {{"C-F1"}, "[C-F1]"}, {{"M-F1"}, "[A-F1]"},
        {{"Escape", "F2"}, "[A-F2]"}, {{"C-F8"}, "[C-F8]"}, {{"M-z"}, "[DS]"},
        {{"Escape", "F3"}, "[A-F3]"}, {{"C-F7"}, "[C-F7]"}, {{"C-F2"}, "[C-F2]"},
    };
    TmuxSession tmux(colourTerminal());
    startProgram(tmux);
    for (const auto& k : kRows) {
        std::string keys;
        for (const std::string& key : k.keys) keys += key + " ";
        tmux.sendKeys(k.keys);
        PaneScreen s;
        int r = -1, c = -1;
        const bool active = waitForActiveFrame(tmux, k.tag, &s, &r, &c);
        EXPECT_TRUE(active) << "keys " << keys << "-> expected " << k.tag << " in the active frame, saw "
                            << (r < 0 ? std::string("no such tag") : describe(s.at(r, c))) << "\n"
                            << s.dump();
    }
}

TEST_F(Program, EscapeThenAKeyIsItsAltFormWithinTheEscapeDelay) {
    // A hand on the keyboard needs a longer delay than the default: ESCDELAY gives it.
    TmuxSession tmux(colourTerminal({"ESCDELAY=2000"}));
    startProgram(tmux);
    tmux.sendKeys({"Escape"});
    std::this_thread::sleep_for(300ms);
    tmux.sendKeys({"F3"});
    PaneScreen s;
    int r = -1, c = -1;
    EXPECT_TRUE(waitForActiveFrame(tmux, "[A-F3]", &s, &r, &c))
        << "Escape, a pause of 300 ms, F3 -> expected [A-F3] in the active frame\n"
        << s.dump();
}

TEST_F(Program, AMalformedCommandLinePrintsTheUsageAndEndsWithStatusOne) {
    TmuxSession tmux(colourTerminal());
    std::string err;
    ASSERT_TRUE(tmux.start(quoted(RV417K_BINARY) + " /P4", &err)) << err;
    int status = -1;
    ASSERT_TRUE(tmux.waitForExit(5s, &status));
    EXPECT_EQ(status, 1);
    const PaneScreen s = tmux.capture();
    EXPECT_TRUE(s.contains("Brindlecot RV417K Pager Programming Version 6.07bate")) << s.dump();
    EXPECT_TRUE(s.contains(std::string(80, '-'))) << s.dump();
    EXPECT_TRUE(s.contains(" /P3 = couect port LPT3:        /S3 = high speed programming")) << s.dump();
}

TEST_F(Program, SignalsGiveTheShellScreenBack) {
    static const struct {
        const char* label;
        int signal;
    } kCases[] = {{"SIGTERM", SIGTERM},
                  {"SIGHUP", SIGHUP},
                  {"SIGINT", SIGINT},
                  {"SIGABRT", SIGABRT},
                  {"SIGSEGV", SIGSEGV}};
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.label);
        // The address sanitizer would take the crash signal for a report of its own.
        TmuxSession tmux(colourTerminal({"ASAN_OPTIONS=handle_segv=0"}));
        int pid = 0;
        startRecordingPid(tmux, &pid);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, k.signal), 0);
        int status = -1;
        ASSERT_TRUE(tmux.waitForExit(5s, &status));
        EXPECT_EQ(status, 128 + k.signal);
        const PaneScreen s = tmux.capture();
        EXPECT_TRUE(s.contains("rv417k-e2e-shell-screen")) << s.dump();
        EXPECT_FALSE(s.contains("Brindlecot")) << s.dump();
    }
}

TEST_F(Program, WaitsForAKeyWithoutUsingTheProcessor) {
    TmuxSession tmux(colourTerminal());
    int pid = 0;
    startRecordingPid(tmux, &pid);
    ASSERT_GT(pid, 0);
    const long before = cpuTicks(pid);
    std::this_thread::sleep_for(1500ms);
    const long used = cpuTicks(pid) - before;
    // A busy wait would use all 150 ticks of the pause; a blocked one none.
    EXPECT_LE(used, 5) << "clock ticks used while idle";
}

TEST_F(Program, ASmallTerminalShowsANoticeUntilItIsResized) {
    TmuxSession::Options o = colourTerminal();
    o.cols = 60;
    o.rows = 20;
    TmuxSession tmux(o);
    std::string err;
    ASSERT_TRUE(tmux.start(quoted(RV417K_BINARY), &err)) << err;
    PaneScreen seen;
    ASSERT_TRUE(tmux.waitForText("80 x 23 or more", kStartTimeout, &seen)) << seen.dump();
    tmux.resize(80, 25);
    ASSERT_TRUE(tmux.waitForSettled(kTitle, 5s, &seen)) << "after the resize:\n" << seen.dump();
    EXPECT_EQ(seen.text(24).substr(72), "F10 Quit");
}
