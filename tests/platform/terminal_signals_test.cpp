/*
 * Forks a child that opens an NcursesTerminal on a pseudo-terminal, draws a screen and then ends
 * by a signal, a crash, an exit or a plain restore. The parent collects the bytes written to the
 * terminal, the wait status and the final terminal modes. The tests hand runOnPty() what the child
 * shall do and judge the ChildResult it returns. Expectations run in the parent only, because the
 * child is a fork that does not live to report them.
 */
#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux_speaker.h"
#include "platform/ncurses_terminal.h"
#include "support/startup_like_screen.h"
#include "support/visible_bytes.h"

namespace {

struct ChildResult {
    // The raw value from waitpid, to be taken apart with WIFEXITED, WIFSIGNALED and their kin.
    int status = 0;
    std::string output;
    // True when ICANON and ECHO are on after the child has ended and ICANON was on before it
    // started.
    bool canonicalAgain = false;
};

// Opens a terminal on a pseudo-terminal in a child, draws a screen and runs `afterOpen`;
// gives back how the child ended, what it wrote and whether the modes are as before.
ChildResult runOnPty(void (*afterOpen)(NcursesTerminal&), void (*beforeOpen)() = nullptr,
                     const char* term = "xterm-256color") {
    ChildResult r;
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    // The parent keeps this end open as well. That way the master reports no hang-up when the
    // child dies, and the modes can still be read at the end. O_NOCTTY keeps the pty from becoming
    // the controlling terminal of the test runner.
    int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave, 0);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ioctl(slave, TIOCSWINSZ, &ws);
    termios before{};
    tcgetattr(slave, &before);

    pid_t pid = fork();
    if (pid == 0) {
        // The sanitizers' report of the crash case is expected; keep it out of the test log.
        int devNull = ::open("/dev/null", O_WRONLY);
        dup2(devNull, 2);
        if (beforeOpen) beforeOpen();
        NcursesTerminal::Options o;
        o.inFd = slave;
        o.outFd = slave;
        o.term = term;
        NcursesTerminal t(o);
        std::string err;
        // _exit skips the exit handlers and stdio buffers that the fork copied from the test
        // runner. A status of 99 means that the terminal could not be opened.
        if (!t.open(&err)) _exit(99);
        TextScreen s = startupLikeScreen();
        t.present(s.bytes);
        afterOpen(t);
        // No destructor of t runs here, so the terminal must have been given back inside afterOpen
        // or by a handler it set off.
        _exit(0);
    }
    // Read until the child has gone and the pty is drained.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool exited = false;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
            char buf[4096];
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) r.output.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        // The child may have written just before it ended, so the loop stops only at a quiet 50 ms
        // poll after waitpid has reported it. The break also keeps waitpid from being asked again
        // for a child already reaped.
        if (exited) break;
        exited = waitpid(pid, &r.status, WNOHANG) == pid;
    }
    if (!exited) {
        kill(pid, SIGKILL);
        waitpid(pid, &r.status, 0);
        ADD_FAILURE() << "the child did not end";
    }
    termios after{};
    tcgetattr(slave, &after);
    r.canonicalAgain = (after.c_lflag & ICANON) && (after.c_lflag & ECHO) && (before.c_lflag & ICANON);
    close(slave);
    close(master);
    return r;
}

}  // namespace

TEST(TerminalSignals, GivesTheTerminalBackOnSignals) {
    static const struct {
        const char* label;
        void (*act)(NcursesTerminal&);
        // The signal expected to end the child; 0 stands for an ordinary exit, whatever its code.
        int signal;
    } kCases[] = {
        {"normal restore", [](NcursesTerminal& t) { t.restore(); }, 0},
        {"SIGTERM", [](NcursesTerminal&) { raise(SIGTERM); }, SIGTERM},
        {"SIGINT", [](NcursesTerminal&) { raise(SIGINT); }, SIGINT},
        {"SIGHUP", [](NcursesTerminal&) { raise(SIGHUP); }, SIGHUP},
        {"abort", [](NcursesTerminal&) { abort(); }, SIGABRT},
        {"SIGQUIT", [](NcursesTerminal&) { raise(SIGQUIT); }, SIGQUIT},
        {"SIGUSR1", [](NcursesTerminal&) { raise(SIGUSR1); }, SIGUSR1},
        {"SIGUSR2", [](NcursesTerminal&) { raise(SIGUSR2); }, SIGUSR2},
        {"SIGALRM", [](NcursesTerminal&) { raise(SIGALRM); }, SIGALRM},
        {"SIGVTALRM", [](NcursesTerminal&) { raise(SIGVTALRM); }, SIGVTALRM},
        {"SIGPROF", [](NcursesTerminal&) { raise(SIGPROF); }, SIGPROF},
        {"SIGPIPE", [](NcursesTerminal&) { raise(SIGPIPE); }, SIGPIPE},
        {"SIGXCPU", [](NcursesTerminal&) { raise(SIGXCPU); }, SIGXCPU},
        {"SIGXFSZ", [](NcursesTerminal&) { raise(SIGXFSZ); }, SIGXFSZ},
        {"SIGTRAP", [](NcursesTerminal&) { raise(SIGTRAP); }, SIGTRAP},
        {"SIGBUS sent", [](NcursesTerminal&) { raise(SIGBUS); }, SIGBUS},
        {"SIGFPE sent", [](NcursesTerminal&) { raise(SIGFPE); }, SIGFPE},
        {"SIGILL sent", [](NcursesTerminal&) { raise(SIGILL); }, SIGILL},
        {"exit without restore", [](NcursesTerminal&) { exit(3); }, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        ChildResult r = runOnPty(c.act);
        // The address sanitizer has handlers of its own for the crash signals, which report
        // and exit once ours have given the terminal back.
        const bool sanitizerMayEnd = c.signal == SIGBUS || c.signal == SIGFPE || c.signal == SIGILL;
        // For the three crash signals a non-zero exit is accepted and neither status check runs,
        // but the checks of output and modes below still apply.
        if (c.signal != 0 && !(sanitizerMayEnd && WIFEXITED(r.status) && WEXITSTATUS(r.status) != 0)) {
            ASSERT_TRUE(WIFSIGNALED(r.status)) << "status " << r.status;
            EXPECT_EQ(WTERMSIG(r.status), c.signal);
        } else if (c.signal == 0) {
            EXPECT_TRUE(WIFEXITED(r.status)) << "status " << r.status;
        }
        EXPECT_NE(r.output.find("\x1b[?1049h"), std::string::npos) << "alternate screen entered";
        const std::size_t leave = r.output.rfind("\x1b[?1049l");
        ASSERT_NE(leave, std::string::npos)
            << visible(r.output.substr(r.output.size() > 200 ? r.output.size() - 200 : 0));
        EXPECT_NE(r.output.find("\x1b[?25h"), std::string::npos) << "cursor shown";
        EXPECT_TRUE(r.canonicalAgain) << "terminal modes restored";
    }
}

TEST(TerminalSignals, ASignalGivesBackWhatTheTerminalTypeWasGiven) {
    static const struct {
        const char* term;
        const char* last;  // how the handler's restore ends
        bool metaBack;     // xterm's "meta sends escape" put back as it was
    } kCases[] = {
        {"xterm-256color", "\x1b[?1049l\x1b[23;0;0t", true},
        {"vt100", "\x1b[H\x1b[J", false},  // no alternate screen: cleared, without padding
        {"linux", "\x1b[H\x1b[J", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.term);
        ChildResult r = runOnPty([](NcursesTerminal&) { raise(SIGTERM); }, nullptr, c.term);
        ASSERT_TRUE(WIFSIGNALED(r.status)) << "status " << r.status;
        const std::size_t cancel = r.output.rfind('\x18');  // the handler's first byte
        ASSERT_NE(cancel, std::string::npos) << visible(r.output);
        // From the last 0x18 on there is only the handler's restore, so bytes from open() or
        // present() cannot satisfy the checks below.
        const std::string restore = r.output.substr(cancel);
        const std::size_t n = std::strlen(c.last);
        // Only the tail is compared, and min() keeps the subtraction from wrapping when the
        // restore is too short. For vt100 n is 6, so a restore of 40 bytes would be cut at 34.
        EXPECT_EQ(visible(restore.substr(restore.size() - std::min(n, restore.size()))), visible(c.last))
            << visible(restore);
        EXPECT_EQ(restore.find("\x1b[?1036r") != std::string::npos, c.metaBack) << visible(restore);
        EXPECT_TRUE(r.canonicalAgain);
    }
}

// SIGHUP is set to SIG_IGN before open(), which must leave it ignored. The raise then simply
// returns, and the child goes on to draw, restore and exit.
TEST(TerminalSignals, ASignalTheShellIgnoresLeavesTheTerminalAlone) {
    ChildResult r = runOnPty(
        [](NcursesTerminal& t) {
            raise(SIGHUP);
            TextScreen s = startupLikeScreen();
            putText(s, {12, 30}, "STILL DRAWING", 0x1F);
            t.present(s.bytes);
            t.restore();
        },
        [] { signal(SIGHUP, SIG_IGN); });  // as nohup starts it
    ASSERT_TRUE(WIFEXITED(r.status)) << "status " << r.status;
    const std::size_t drawn = r.output.find("STILL DRAWING");
    const std::size_t leave = r.output.find("\x1b[?1049l");
    ASSERT_NE(drawn, std::string::npos);
    ASSERT_NE(leave, std::string::npos);
    EXPECT_LT(drawn, leave) << "drawn on the alternate screen, which is left once, at the end";
    EXPECT_EQ(leave, r.output.rfind("\x1b[?1049l")) << visible(r.output.substr(leave));
}

namespace {
int gSpeakerDevice = -1;  // the write end of a pipe that stands for the PC speaker
}

TEST(TerminalSignals, ASignalThatEndsTheProgramStopsASoundingTone) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    // runOnPty() takes plain function pointers, so its lambdas cannot capture. The descriptor
    // travels through this global, set before the fork that copies it into the child.
    gSpeakerDevice = fds[1];
    ChildResult r = runOnPty([](NcursesTerminal&) {
        const auto speaker = adoptInputSpeaker(gSpeakerDevice);
        speaker->toneOn(1193);
        raise(SIGTERM);  // the speaker is never destroyed
    });
    ::close(fds[1]);
    ASSERT_TRUE(WIFSIGNALED(r.status)) << "status " << r.status;
    std::vector<int> tones;
    input_event ev{};
    while (::read(fds[0], &ev, sizeof ev) == static_cast<ssize_t>(sizeof ev))
        if (ev.type == EV_SND && ev.code == SND_TONE) tones.push_back(ev.value);
    ::close(fds[0]);
    // A tone value of 0 is silence, so the tone starts once and is stopped once. The 1000 agrees
    // with the PC timer clock of 1193182 Hz divided by the 1193 given to toneOn, rounded down.
    EXPECT_EQ(tones, (std::vector<int>{1000, 0}));
}

// Here the kernel sends the signal for a failed store, where the cases above raise it themselves.
// An exit with code 0 fails the test, as it would mean that the store went through.
TEST(TerminalSignals, GivesTheTerminalBackOnACrash) {
    ChildResult r = runOnPty([](NcursesTerminal&) {
        // A real fault: a store to a page that may not be written.
        void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;
    });
    // Under the address sanitizer its own report ends the child; otherwise the signal does.
    EXPECT_TRUE(WIFSIGNALED(r.status) ? WTERMSIG(r.status) == SIGSEGV : WEXITSTATUS(r.status) != 0)
        << "status " << r.status;
    EXPECT_NE(r.output.rfind("\x1b[?1049l"), std::string::npos);
    EXPECT_TRUE(r.canonicalAgain);
}
