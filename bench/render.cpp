// What presenting the screen costs on a terminal: bytes written and time, for the start-up
// screen, one changed cell and ten attribute-only changes, each against a full repaint measured
// in the same run. The terminal writes into memory (xterm-256color, 80 x 25).
//
// Fails (exit 1) when one changed cell costs less than 50 times fewer bytes than a full repaint.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/ncurses_terminal.h"
#include "shell/lifecycle.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 400;
constexpr double kRequiredCellRatio = 50.0;

// A terminal whose output goes into a memory file, so that every byte can be counted.
class CountedTerminal {
  public:
    CountedTerminal() {
        out_ = memfd_create("terminal-output", MFD_CLOEXEC);
        if (pipe(in_) != 0) in_[0] = in_[1] = -1;
        NcursesTerminal::Options o;
        o.inFd = in_[0];
        o.outFd = out_;
        o.term = "xterm-256color";
        o.rows = 25;
        o.cols = 80;
        o.requireTerminal = false;
        o.handleSignals = false;
        terminal = std::make_unique<NcursesTerminal>(o);
    }
    ~CountedTerminal() {
        terminal.reset();
        for (int fd : {out_, in_[0], in_[1]})
            if (fd >= 0) close(fd);
    }
    bool open() {
        std::string err;
        if (out_ < 0 || in_[0] < 0 || !terminal->open(&err)) {
            std::fprintf(stderr, "render: cannot open the terminal: %s\n", err.c_str());
            return false;
        }
        written();
        return true;
    }
    /// Bytes written since the last call.
    long written() {
        const off_t end = lseek(out_, 0, SEEK_CUR);
        const long n = static_cast<long>(end - mark_);
        mark_ = end;
        return n;
    }

    std::unique_ptr<NcursesTerminal> terminal;

  private:
    int out_ = -1;
    int in_[2] = {-1, -1};
    off_t mark_ = 0;
};

struct Cost {
    double bytes = 0;  // per present
    double ns = 0;     // median time of one present
};

// Runs `step` kRounds times; `step` does one present and returns the bytes it wrote.
template <typename Step>
Cost measure(Step step) {
    std::vector<double> times;
    times.reserve(kRounds);
    long bytes = 0;
    for (int i = 0; i < kRounds; ++i) {
        const auto t0 = Clock::now();
        bytes += step(i);
        times.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
    }
    std::nth_element(times.begin(), times.begin() + kRounds / 2, times.end());
    return {static_cast<double>(bytes) / kRounds, times[kRounds / 2]};
}

// The screen as the program shows it after start-up.
std::unique_ptr<App> startedApp(NcursesTerminal& terminal) {
    auto app = std::make_unique<App>();
    app->platform.terminal = &terminal;
    app->platform.keys = &terminal;
    startUp(*app, LinkSwitches{});
    return app;
}

void report(const char* what, Cost c, Cost full) {
    std::printf("%-34s %9.0f bytes %9.1f us   full repaint / this: bytes %7.1fx  time %6.1fx\n", what,
                c.bytes, c.ns / 1000, full.bytes / c.bytes, full.ns / c.ns);
}

}  // namespace

int main() {
    CountedTerminal t;
    if (!t.open()) return 1;
    auto app = startedApp(*t.terminal);
    TextScreen& screen = app->screen.text;
    t.terminal->present(screen.bytes);
    t.written();

    // Baseline: the whole screen cleared and drawn again, as after a resize.
    const Cost full = measure([&](int) {
        t.terminal->repaintAll();
        return t.written();
    });

    // (b) One cell of a value field changes its character.
    const Cell cell{12, 40};
    const std::uint8_t original = screen.ch(cell);
    const Cost oneCell = measure([&](int i) {
        screen.putChar(cell, i % 2 ? original : static_cast<std::uint8_t>('0' + i % 10));
        t.terminal->present(screen.bytes);
        return t.written();
    });
    screen.putChar(cell, original);
    t.terminal->present(screen.bytes);
    t.written();

    // (c) Ten cells in ten rows change their attribute only, as a moving highlight does.
    std::array<std::uint8_t, 10> before{};
    for (int k = 0; k < 10; ++k) before[static_cast<std::size_t>(k)] = screen.attr({6 + k, 10 + 5 * k});
    const Cost tenAttributes = measure([&](int i) {
        for (int k = 0; k < 10; ++k) {
            const std::uint8_t a = before[static_cast<std::size_t>(k)];
            screen.putAttr({6 + k, 10 + 5 * k}, i % 2 ? a : static_cast<std::uint8_t>(a ^ 0x40));
        }
        t.terminal->present(screen.bytes);
        return t.written();
    });

    // (a) The first present after the terminal is taken over, on a terminal of its own each
    // round (ncurses keeps one open at a time).
    t.terminal->restore();
    long startUpBytes = 0;
    std::vector<double> startUpTimes;
    for (int i = 0; i < kRounds / 8; ++i) {
        CountedTerminal fresh;
        if (!fresh.open()) return 1;
        auto a = startedApp(*fresh.terminal);
        const auto t0 = Clock::now();
        fresh.terminal->present(a->screen.text.bytes);
        startUpTimes.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
        startUpBytes += fresh.written();
    }
    std::sort(startUpTimes.begin(), startUpTimes.end());
    const Cost startUp{static_cast<double>(startUpBytes) / static_cast<double>(startUpTimes.size()),
                       startUpTimes[startUpTimes.size() / 2]};

    std::printf("render: presenting the 80 x 25 screen on xterm-256color, %d rounds, median times\n",
                kRounds);
    std::printf("%-34s %9.0f bytes %9.1f us\n", "full repaint (baseline)", full.bytes, full.ns / 1000);
    report("(a) start-up screen", startUp, full);
    report("(b) one changed cell", oneCell, full);
    report("(c) ten attribute-only changes", tenAttributes, full);

    const double cellRatio = full.bytes / oneCell.bytes;
    if (cellRatio < kRequiredCellRatio) {
        std::printf("FAIL: one changed cell costs only %.1fx fewer bytes than a full repaint (need %.0fx)\n",
                    cellRatio, kRequiredCellRatio);
        return 1;
    }
    std::printf("ok: one changed cell costs %.1fx fewer bytes than a full repaint (need %.0fx)\n", cellRatio,
                kRequiredCellRatio);
    return 0;
}
