#include "platform/ncurses_terminal.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <set>
#include <vector>

#include "charset/cp437.h"
#include "platform/cga_attributes.h"
#include "platform/console_font_map.h"
#include "platform/console_keyboard.h"
#include "platform/key_decoder.h"
#include "platform/terminal_guardian.h"
#include "platform/terminal_palette.h"
#include "platform/terminal_profile.h"
#include "platform/terminal_signals.h"
#include "platform/terminfo_keys.h"

// Last: its capability macros (lines, columns, ...) would rename what the headers above declare.
#include <term.h>

namespace {

using Clock = std::chrono::steady_clock;

// The display the logic draws on: 25 rows of 80 cells, character and attribute.
constexpr int kScreenRows = 25, kScreenCols = 80, kScreenBytes = kScreenRows * kScreenCols * 2;

const char* capability(const char* name) {
    const char* s = tigetstr(name);
    // (char*)-1: the name is no string capability.
    return s == nullptr || reinterpret_cast<std::intptr_t>(s) == -1 ? nullptr : s;
}

// Ctrl-L: the terminal's own repaint (after a kernel message or line noise), never a key of the
// design.
constexpr Key kKeyCtrlL{0x260C};

// The terminal's default cursor shape (DECSCUSR 0), not the steady block that Se often is.
constexpr const char* kDefaultCursorShape = "\x1b[0 q";
// xterm's "meta sends escape": saved, set, and the saved setting put back.
constexpr const char* kMetaSendsEscapeOn = "\x1b[?1036s\x1b[?1036h";
constexpr const char* kMetaSendsEscapeBack = "\x1b[?1036r";

bool isSet(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

// What the terminfo entry `name` offers, read without a screen (setupterm writes nothing to
// the terminal). False when there is no such entry.
bool probeTerminfo(const std::string& name, int fd, TerminalTraits* t, int* pairs) {
    TERMINAL* const before = cur_term;
    int status = 0;
    if (setupterm(name.c_str(), fd, &status) != OK) {
        set_curterm(before);
        return false;
    }
    t->cursorAddress = capability("cup") != nullptr;
    t->alternateScreen = capability("smcup") != nullptr;
    t->hideCursor = capability("civis") != nullptr;
    t->lineDrawing = capability("acsc") != nullptr;
    t->colours = std::max(tigetnum("colors"), 0);
    *pairs = std::max(tigetnum("pairs"), 0);
    del_curterm(cur_term);
    set_curterm(before);
    return true;
}

// The locale of the environment: true when its characters are UTF-8. Another one is kept, since
// the terminal shows the locale's encoding, not UTF-8.
bool takeLocale() {
    std::setlocale(LC_ALL, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// Whether the locale has `u` as a character of one cell.
bool localeShows(char32_t u) {
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const auto w = static_cast<wchar_t>(u);
    return std::wcrtomb(bytes, w, &state) != static_cast<std::size_t>(-1) && wcwidth(w) == 1;
}

// Typed text as the locale encodes it: one byte a character where it is not UTF-8 (a locale of
// several bytes a character but not UTF-8 gives nothing beyond ASCII).
TextEncoding localeTextEncoding(bool utf8) {
    TextEncoding e;
    e.utf8 = utf8;
    if (utf8 || MB_CUR_MAX != 1) return e;
    for (std::size_t b = 0x80; b <= 0xFF; ++b) {
        const char c = static_cast<char>(b);
        wchar_t w = 0;
        std::mbstate_t state{};
        if (std::mbrtowc(&w, &c, 1, &state) == 1) e.upperHalf[b - 0x80] = static_cast<char32_t>(w);
    }
    return e;
}

// The terminal type given, else $TERM; empty where neither names one.
std::string terminalType(const std::string& given) {
    if (!given.empty()) return given;
    const char* t = std::getenv("TERM");
    return t == nullptr ? std::string() : std::string(t);
}

// The modes to put back from a signal handler, taken before curses changes them: of the output
// if it is a terminal, else of the input; fd -1 where neither is.
struct TtyModes {
    int fd = -1;
    termios modes{};
};

TtyModes ttyModesOf(int outFd, int inFd) {
    TtyModes tty;
    tty.fd = isatty(outFd) ? outFd : isatty(inFd) ? inFd : -1;
    if (tty.fd >= 0 && tcgetattr(tty.fd, &tty.modes) != 0) tty.fd = -1;
    return tty;
}

}  // namespace

struct NcursesTerminal::Impl {
    Options options;
    bool isOpen = false;
    SCREEN* screen = nullptr;
    FILE* outFile = nullptr;
    FILE* inFile = nullptr;
    int wake[2] = {-1, -1};

    Palette palette = Palette::monochrome;
    bool pairZeroShared = false;  // too few pairs: white on black uses pair 0
    bool boldBlackIsGrey = false;
    std::array<wchar_t, 256> glyphs{};
    std::array<bool, 256> lineDrawn{};  // glyphs of the terminal's line drawing (A_ALTCHARSET)

    std::array<std::uint8_t, kScreenBytes> last{};   // the buffer as the logic last presented it
    std::array<std::uint8_t, kScreenBytes> shown{};  // what stdscr holds
    bool haveLast = false;
    bool shownValid = false;
    bool tooSmall = false;
    int rowsShown = kScreenRows;  // 24 leaves out the function-key bar

    bool cursorVisible = false;
    int cursorRow = 0, cursorCol = 0;
    bool cursorShapeAsked = false;
    bool cursorShapeSet = false;  // only where the entry has Ss: given back at the end
    TtyModes tty;                 // the modes the signal restore puts back
    TerminalTraits traits;
    bool metaSendsEscape = false;  // asked for at open, given back at restore

    KeyDecoder decoder;
    ConsoleKeyboard console;  // the Linux console's keys, where its keyboard could be taken
    TerminalGuardian guardian;
    std::optional<PaletteChange> colours;  // the design's palette for the run, and the way back
    int heldF10 = 0;           // F10s typed while the notice stood: every other key then is dropped
    std::optional<Key> ahead;  // taken by keyWaiting(), for the next waitKey()
    int escapeDelay = 25;
    Clock::time_point lastByte{};
    bool inputEnded = false;

    explicit Impl(Options o) : options(std::move(o)) {}

    // --- drawing ---

    // A sequence curses does not send itself, after what curses has sent (putp would write to
    // standard output, not to this terminal).
    void emit(const char* sequence) {
        if (sequence == nullptr) return;
        std::fputs(sequence, outFile);
        std::fflush(outFile);
    }

    // Pair 0 is white on black and cannot be changed; with too few pairs it stands for that
    // combination, else every combination has a pair of its own.
    short pairFor(int foreground, int background) const {
        const int n = colourCount(palette);
        const int index = background * n + foreground, whiteOnBlack = 7;
        return static_cast<short>(pairZeroShared ? index ^ whiteOnBlack : index + 1);
    }

    void initPairs() {
        const int n = colourCount(palette);
        pairZeroShared = COLOR_PAIRS < n * n + 1;
        for (int bg = 0; bg < n; ++bg)
            for (int fg = 0; fg < n; ++fg)
                if (const short p = pairFor(fg, bg); p != 0)
                    init_pair(p, static_cast<short>(fg), static_cast<short>(bg));
    }

    void drawCell(int row, int col, std::uint8_t ch, std::uint8_t attr) {
        const CellLook look = cellLook(palette, attr, boldBlackIsGrey);
        attr_t a = A_NORMAL;
        if (look.bold) a |= A_BOLD;
        if (look.underline) a |= A_UNDERLINE;
        if (look.reverse) a |= A_REVERSE;
        if (lineDrawn[ch] && !look.hidden) a |= A_ALTCHARSET;
        const short pair = look.foreground < 0 ? short{0} : pairFor(look.foreground, look.background);
        wchar_t text[2] = {look.hidden ? L' ' : glyphs[ch], L'\0'};
        cchar_t cc;
        setcchar(&cc, text, a, pair, nullptr);
        // Does not move the cursor, so the last cell of the screen is written like any other.
        mvwadd_wchnstr(stdscr, row, col, &cc, 1);
    }

    void drawChanged(bool all) {
        for (int r = 0; r < rowsShown; ++r)
            for (int c = 0; c < kScreenCols; ++c) {
                const std::size_t i =
                    (static_cast<std::size_t>(r) * kScreenCols + static_cast<std::size_t>(c)) * 2;
                if (all || !shownValid || last[i] != shown[i] || last[i + 1] != shown[i + 1])
                    drawCell(r, c, last[i], last[i + 1]);
            }
        shown = last;
        shownValid = true;
    }

    void update() {
        if ((!cursorVisible || tooSmall) && !traits.hideCursor) {
            // A cursor that cannot be hidden waits in the bottom-right cell, out of the way.
            leaveok(stdscr, FALSE);
            if (tooSmall)
                wmove(stdscr, LINES - 1, COLS - 1);
            else
                wmove(stdscr, rowsShown - 1, kScreenCols - 1);
            wnoutrefresh(stdscr);
            doupdate();
            return;
        }
        if (!cursorVisible || tooSmall) {
            curs_set(0);
            leaveok(stdscr, TRUE);
            wnoutrefresh(stdscr);
            doupdate();
            return;
        }
        leaveok(stdscr, FALSE);
        wmove(stdscr, std::min(cursorRow, rowsShown - 1), cursorCol);
        wnoutrefresh(stdscr);
        doupdate();
        if (!cursorShapeAsked) {
            // The text cursor is an underline, as on the PC display: DECSCUSR 3 where the terminal has it.
            cursorShapeAsked = true;
            if (const char* ss = capability("Ss")) {
                emit(tiparm(ss, 3));
                cursorShapeSet = true;
                if (options.handleSignals) rearmRestore();
            }
        }
        curs_set(1);
        fflush(outFile);
    }

    void showNotice() {
        werase(stdscr);
        int row = 0;
        for (const std::string& line : smallTerminalNotice(LINES, COLS))
            mvwaddnstr(stdscr, row++, 0, line.c_str(), static_cast<int>(line.size()));
        shownValid = false;  // stdscr no longer holds the screen
        update();
    }

    void checkSize() {
        rowsShown = shownScreenRows(LINES, COLS);
        tooSmall = rowsShown == 0;
    }

    // While the notice hides the screen nothing may act unseen: every key but F10 goes.
    void dropUnseenKeys() {
        if (!tooSmall) return;
        for (Key k = 0; decoder.next(&k) || console.next(&k);)
            if (k == kKeyF10) ++heldF10;
    }

    // The next decoded key; a Ctrl-L on the way repaints the terminal instead.
    bool takeKey(Key* key) {
        if (ahead) {
            *key = *ahead;
            ahead.reset();
            return true;
        }
        while (decoder.next(key) || console.next(key)) {
            if (*key != kKeyCtrlL) return true;
            if (!isOpen) continue;
            set_term(screen);
            redrawWhole();
        }
        return false;
    }

    void redrawWhole() {
        clearok(curscr, TRUE);
        checkSize();
        if (tooSmall) {
            showNotice();
            return;
        }
        werase(stdscr);
        drawChanged(true);
        update();
    }

    void onResize() {
        if (options.rows > 0) return;  // a fixed size: nothing to ask
        winsize ws{};
        if (ioctl(options.outFd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return;
        resize_term(ws.ws_row, ws.ws_col);
        redrawWhole();
    }

    // --- opening ---

    // Streams of our own on copies of the descriptors, for curses to write and read.
    bool openStreams(std::string* err) {
        const int outDup = dup(options.outFd), inDup = dup(options.inFd);
        if (outDup < 0 || inDup < 0) {
            const std::string why = std::strerror(errno);
            if (outDup >= 0) close(outDup);
            if (inDup >= 0) close(inDup);
            *err = "cannot use the terminal: " + why;
            return false;
        }
        outFile = fdopen(outDup, "w");
        inFile = fdopen(inDup, "r");
        return true;
    }

    void closeStreams() {
        fclose(outFile);
        fclose(inFile);
        outFile = inFile = nullptr;
    }

    void closeWake() {
        for (int& fd : wake)
            if (fd >= 0) close(fd), fd = -1;
    }

    // What the terminal can do, before anything is sent to it, and the terminfo entry curses is
    // to use for it. False, with the reason, where the program cannot run on it.
    bool probeTerminal(const std::string& term, bool utf8, std::string* cursesTerm, std::string* why) {
        traits = TerminalTraits{.term = term,
                                .xtermVersion = isSet("XTERM_VERSION"),
                                .colorTerm = isSet("COLORTERM"),
                                .noColor = isSet("NO_COLOR"),
                                .utf8 = utf8};
        int pairs = 0;
        if (!probeTerminfo(term, options.outFd, &traits, &pairs)) {
            *why = "unknown terminal type \"" + term + "\"";
            return false;
        }
        if (*why = refusalReason(traits); !why->empty()) return false;
        // An entry that declares fewer colours than the terminal shows gives way to a better one.
        *cursesTerm = term;
        for (const std::string& name : colourfulAlternatives(traits)) {
            TerminalTraits better = traits;
            int betterPairs = 0;
            if (probeTerminfo(name, options.outFd, &better, &betterPairs) && better.cursorAddress &&
                paletteFor(better.colours, betterPairs) == Palette::colours16) {
                *cursesTerm = name;
                break;
            }
        }
        return true;
    }

    // The curses screen on our streams. False where curses does not know the terminal type.
    bool startCurses(const std::string& cursesTerm) {
        if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
        // Our handlers go in first: curses installs its own only where none is set.
        struct sigaction before[NSIG];
        for (int sig : {SIGINT, SIGTERM, SIGTSTP, SIGWINCH}) sigaction(sig, nullptr, &before[sig]);
        if (options.handleSignals) holdTerminalSignals(this, wake[1]);

        screen = newterm(cursesTerm.c_str(), outFile, inFile);
        if (screen == nullptr) {
            releaseTerminalSignals(this);
            closeWake();
            return false;
        }
        set_term(screen);
        if (!options.handleSignals) {
            // Leave the signals of the hosting program (a test, a benchmark) as they were.
            for (int sig : {SIGINT, SIGTERM, SIGTSTP, SIGWINCH}) sigaction(sig, &before[sig], nullptr);
        }
        if (options.rows > 0 && options.cols > 0) resize_term(options.rows, options.cols);
        return true;
    }

    void setUpScreen() {
        // Keys are decoded by us: curses' keypad decoding cannot read modified function keys.
        raw();
        noecho();
        nonl();
        keypad(stdscr, FALSE);
        intrflush(stdscr, FALSE);
        leaveok(stdscr, TRUE);
        curs_set(0);

        palette = Palette::monochrome;
        if (!traits.noColor && has_colors() && start_color() == OK) palette = paletteFor(COLORS, COLOR_PAIRS);
        if (palette != Palette::monochrome) initPairs();
    }

    // What each CP437 character is drawn as.
    void fillGlyphs(bool utf8) {
        for (int c = 0; c < 256; ++c) {
            auto u = static_cast<wchar_t>(unicodeFromCp437(static_cast<std::uint8_t>(c)));
            // A glyph the locale cannot show in one cell would shift the rest of the row.
            lineDrawn[static_cast<std::size_t>(c)] = false;
            if (!utf8) {
                // The frames in the terminal's own line drawing, the rest as the locale has it.
                const LocaleGlyph g = glyphInLocale(static_cast<char32_t>(u), localeShows);
                const chtype acs = g.lineDrawing ? NCURSES_ACS(g.ch) : static_cast<chtype>(g.ch);
                u = static_cast<wchar_t>(g.lineDrawing ? acs & A_CHARTEXT : g.ch);
                lineDrawn[static_cast<std::size_t>(c)] = g.lineDrawing && (acs & A_ALTCHARSET) != 0;
            } else if ((c >= 0x80 || c < 0x20 || c == 0x7F) && wcwidth(u) != 1) {
                u = L'?';
            }
            glyphs[static_cast<std::size_t>(c)] = u;
        }
        glyphs[0] = L' ';
    }

    // What the signal handler writes: attributes off, the cursor back, the shell's screen.
    void armRestore() {
        // CAN first: it ends an escape sequence that the signal cut in half.
        std::array<std::string, 8> sequences{"\x18"};
        std::size_t count = 1;
        auto add = [&](const char* name) {
            if (const char* cap = capability(name)) sequences[count++] = withoutPadding(cap);
        };
        add("sgr0");
        if (colours) sequences[count++] = colours->giveBack;
        if (cursorShapeSet) sequences[count++] = kDefaultCursorShape;
        if (askForMetaSendsEscape(traits)) sequences[count++] = kMetaSendsEscapeBack;
        add("cnorm");
        // Without an alternate screen the frame would stay behind: the screen is cleared.
        add(traits.alternateScreen ? "rmcup" : "clear");
        std::array<std::string_view, sequences.size()> views;
        for (std::size_t i = 0; i < count; ++i) views[i] = sequences[i];
        armTerminalRestore(options.outFd, std::span(views.data(), count), tty.fd, tty.modes);
    }

    // What the signal restore writes, again after a change it must give back; no signal may
    // find it half written.
    void rearmRestore() {
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before);
        armRestore();
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }

    // The design's colours where the entry can set them and the former ones can be given back.
    void planPalette() {
        colours.reset();
        if (palette == Palette::monochrome || !paletteChangeWanted(std::getenv("RV417K_PALETTE"))) return;
        const char* initc = capability("initc");
        if (tigetflag("ccc") <= 0 || initc == nullptr) return;
        const char* oc = capability("oc");
        colours = paletteChange(
            [initc](int i, int r, int g, int b) { return withoutPadding(tiparm(initc, i, r, g, b)); },
            consolePalette(options.outFd), oc == nullptr ? std::string() : withoutPadding(oc));
    }

    // The console's keyboard and the palette for the run, with the guardian that gives them
    // back should the program end without doing so; nothing changes without a guardian.
    void takeForTheRun(const TtyModes& tty) {
        const int mode = ConsoleKeyboard::formerMode(options.inFd);
        if (mode < 0 && !colours) return;
        GuardianDuty duty;
        duty.ttyFd = mode >= 0 ? options.inFd : options.outFd;
        duty.outFd = options.outFd;
        duty.keyboardMode = mode;
        if (colours) duty.output = colours->giveBack;
        duty.restoreModes = tty.fd >= 0;
        duty.modes = tty.modes;
        if (!guardian.start(duty)) {
            colours.reset();
            return;
        }
        if (mode >= 0) console.take(options.inFd);
        if (colours) emit(colours->set.c_str());
        if (!console.active() && !colours) {
            guardian.dismiss();
            return;
        }
        setTerminalRestoreEpilogue(afterSignal, this);
    }

    // A signal or exit() gave the terminal back (the palette among its sequences): the keyboard
    // too, and the guardian has nothing left to do.
    static void afterSignal(void* self) {
        auto* m = static_cast<Impl*>(self);
        m->console.giveBack();
        m->guardian.dismissFromSignal();
    }

    // A glyph the Linux console's font lacks is drawn with a stand-in the font has.
    void fitGlyphsToConsoleFont() {
        const std::set<char32_t> font = consoleFontCharacters(options.outFd);
        if (font.empty()) return;
        auto fontHas = [&font](char32_t c) { return font.contains(c); };
        for (wchar_t& g : glyphs) g = static_cast<wchar_t>(glyphInFont(static_cast<char32_t>(g), fontHas));
    }

    // --- input ---

    int msSinceLastByte() const {
        return static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastByte).count());
    }

    void drainWake() {
        char buf[64];
        while (read(wake[0], buf, sizeof buf) > 0) {
        }
    }

    // Waits up to timeoutMs (-1: without end) for input, a resize or the end of the escape delay,
    // and takes what came. False when input has ended.
    bool pump(int timeoutMs) {
        if (inputEnded) return false;
        int wait = timeoutMs;
        if (decoder.incomplete()) {
            int left = std::max(0, decoder.waitMs(escapeDelay) - msSinceLastByte());
            wait = wait < 0 ? left : std::min(wait, left);
        }
        pollfd fds[2] = {{options.inFd, POLLIN, 0}, {wake[0], POLLIN, 0}};
        int n = poll(fds, wake[0] >= 0 ? 2 : 1, wait);
        if (n < 0) return errno == EINTR || errno == EAGAIN;
        if (n == 0) {
            if (decoder.incomplete() && msSinceLastByte() >= decoder.waitMs(escapeDelay)) decoder.expire();
            dropUnseenKeys();
            return true;
        }
        // Keys first: those typed before a resize are judged by the size they were typed at.
        if (fds[0].revents & POLLNVAL) {
            inputEnded = true;
        } else if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            std::uint8_t buf[256];
            ssize_t got = read(options.inFd, buf, sizeof buf);
            if (got > 0) {
                const std::span<const std::uint8_t> bytes(buf, static_cast<std::size_t>(got));
                if (console.active())
                    console.feed(bytes);
                else
                    decoder.feed(bytes);
                lastByte = Clock::now();
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                inputEnded = true;
            }
        }
        if (inputEnded) decoder.expire();  // what was typed before the end still counts
        dropUnseenKeys();
        if (wake[0] >= 0 && (fds[1].revents & POLLIN)) {
            drainWake();
            onResize();
        }
        return !inputEnded;
    }
};

NcursesTerminal::NcursesTerminal() : NcursesTerminal(Options{}) {}
NcursesTerminal::NcursesTerminal(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}
NcursesTerminal::~NcursesTerminal() {
    restore();
}

bool NcursesTerminal::open(std::string* err) {
    Impl& m = *impl_;
    if (m.isOpen) return true;
    const Options& o = m.options;
    auto fail = [&](std::string why) {
        *err = std::move(why);
        return false;
    };
    if (o.requireTerminal && (!isatty(o.inFd) || !isatty(o.outFd)))
        return fail("standard input and output must be a terminal");
    if (o.handleSignals && terminalSignalsHeld()) return fail("another terminal is open");

    const bool utf8 = takeLocale();
    const std::string term = terminalType(o.term);
    if (term.empty()) return fail("TERM is not set");
    if (!m.openStreams(err)) return false;
    auto undo = [&](std::string why) {
        m.closeStreams();
        return fail(std::move(why));
    };
    std::string cursesTerm;
    if (std::string why; !m.probeTerminal(term, utf8, &cursesTerm, &why)) return undo(why);
    m.boldBlackIsGrey = showsBoldBlackAsGrey(m.traits);
    std::vector<EntryKeyString> entryKeys;  // of TERM's own entry, not of a more colourful one
    readEntryKeys(term, o.outFd, &entryKeys);
    m.tty = ttyModesOf(o.outFd, o.inFd);
    if (!m.startCurses(cursesTerm)) return undo("unknown terminal type \"" + cursesTerm + "\"");
    m.setUpScreen();
    m.fillGlyphs(utf8);
    if (utf8) m.fitGlyphsToConsoleFont();
    if (o.handleSignals) m.planPalette();
    if (o.handleSignals) m.armRestore();
    if (o.handleSignals) m.takeForTheRun(m.tty);

    m.decoder = KeyDecoder(functionKeyNumberingFor(term), entryKeys);
    m.decoder.setTextEncoding(localeTextEncoding(utf8));
    m.escapeDelay = o.escapeDelayMs >= 0 ? o.escapeDelayMs : escapeDelayMs(std::getenv("ESCDELAY"));
    m.inputEnded = false;
    m.isOpen = true;
    // Alt and a letter as ESC and the letter, not as a character with the eighth bit set.
    m.metaSendsEscape = askForMetaSendsEscape(m.traits);
    if (m.metaSendsEscape) m.emit(kMetaSendsEscapeOn);
    m.checkSize();
    if (m.tooSmall) m.showNotice();
    return true;
}

void NcursesTerminal::restore() {
    Impl& m = *impl_;
    if (!m.isOpen) return;
    set_term(m.screen);
    releaseTerminalSignals(impl_.get());
    if (m.cursorShapeSet) m.emit(kDefaultCursorShape);
    m.cursorShapeAsked = m.cursorShapeSet = false;
    if (m.metaSendsEscape) m.emit(kMetaSendsEscapeBack);
    m.console.giveBack();
    if (m.colours) m.emit(m.colours->giveBack.c_str());
    m.colours.reset();
    endwin();  // normal cursor, the shell's screen and modes
    // Without an alternate screen the frame would stay behind.
    if (!m.traits.alternateScreen)
        if (const char* clear = capability("clear")) m.emit(withoutPadding(clear).c_str());
    delscreen(m.screen);
    m.screen = nullptr;
    m.closeStreams();
    m.closeWake();
    m.guardian.dismiss();
    m.isOpen = false;
}

bool NcursesTerminal::monochrome() const {
    return impl_->palette == Palette::monochrome;
}

int NcursesTerminal::colours() const {
    return colourCount(impl_->palette);
}

void NcursesTerminal::present(std::span<const std::uint8_t, 4000> cells) {
    Impl& m = *impl_;
    std::copy(cells.begin(), cells.end(), m.last.begin());
    m.haveLast = true;
    if (!m.isOpen || m.tooSmall) return;
    set_term(m.screen);
    if (m.shownValid && m.last == m.shown) return;
    m.drawChanged(false);
    m.update();
}

void NcursesTerminal::repaintAll() {
    Impl& m = *impl_;
    if (!m.isOpen) return;
    set_term(m.screen);
    m.redrawWhole();
}

void NcursesTerminal::setCursor(bool visible, int row, int col) {
    Impl& m = *impl_;
    if (visible == m.cursorVisible && (!visible || (row == m.cursorRow && col == m.cursorCol))) return;
    m.cursorVisible = visible;
    m.cursorRow = std::clamp(row, 0, kScreenRows - 1);  // shown rows: in update()
    m.cursorCol = std::clamp(col, 0, kScreenCols - 1);
    if (!m.isOpen || m.tooSmall) return;
    set_term(m.screen);
    if (!m.shownValid && m.haveLast) m.drawChanged(true);
    m.update();
}

void NcursesTerminal::beep() {
    if (!impl_->isOpen) return;
    set_term(impl_->screen);
    ::beep();
}

bool NcursesTerminal::waitKey(Key* key) {
    Impl& m = *impl_;
    for (;;) {
        if (m.heldF10 > 0) {
            --m.heldF10;
            *key = kKeyF10;
            return true;
        }
        if (m.takeKey(key)) return true;
        if (m.inputEnded || !m.isOpen) return false;
        m.pump(-1);
    }
}

bool NcursesTerminal::keyWaiting() {
    Impl& m = *impl_;
    auto waiting = [&m] {
        if (m.heldF10 > 0 || m.ahead) return true;
        Key k = 0;
        if (!m.takeKey(&k)) return false;
        m.ahead = k;
        return true;
    };
    if (waiting()) return true;
    if (m.isOpen) m.pump(0);
    return waiting();
}

void NcursesTerminal::discardPending() {
    Impl& m = *impl_;
    if (!m.isOpen) return;
    tcflush(m.options.inFd, TCIFLUSH);
    // Input that is not a terminal (a pipe) has no queue to flush: read what is there.
    for (int i = 0; i < 64; ++i) {
        pollfd fd{m.options.inFd, POLLIN, 0};
        if (poll(&fd, 1, 0) <= 0 || !(fd.revents & (POLLIN | POLLHUP))) break;
        std::uint8_t buf[256];
        ssize_t got = read(m.options.inFd, buf, sizeof buf);
        if (got <= 0) {
            if (got == 0) m.inputEnded = true;
            break;
        }
    }
    m.decoder.clear();
    m.console.afterDiscard();
    m.heldF10 = 0;
    m.ahead.reset();
}

#if defined(__SANITIZE_ADDRESS__)
// ncurses keeps the terminal it set up before newterm() returned and never frees it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:new_prescr\n";
}
#endif
