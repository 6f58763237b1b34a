#include "platform/terminal_signals.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/signal_cleanup.h"

namespace {

// What a signal handler needs to give the terminal back, prepared beforehand: only write()
// and tcsetattr() run in the handler.
struct TerminalRestore {
    std::atomic<bool> armed{false};
    int outFd = -1;
    char sequence[512] = {};
    std::size_t length = 0;
    int ttyFd = -1;
    termios modes{};
    int wakeFd = -1;
};
TerminalRestore gRestore;

const void* gOwner = nullptr;  // the terminal that holds the signals
bool gAtExitRegistered = false;

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
struct sigaction gPrevious[NSIG];
bool gInstalled[NSIG];

void restoreTerminal() {
    if (!gRestore.armed.exchange(false)) return;
    std::size_t done = 0;
    while (done < gRestore.length) {
        ssize_t n = write(gRestore.outFd, gRestore.sequence + done, gRestore.length - done);
        if (n <= 0 && errno != EINTR) break;
        if (n > 0) done += static_cast<std::size_t>(n);
    }
    if (gRestore.ttyFd >= 0) tcsetattr(gRestore.ttyFd, TCSANOW, &gRestore.modes);
}

void onFatalSignal(int sig, siginfo_t* info, void*) {
    runSignalCleanups();
    restoreTerminal();
    // Hand the signal to whoever had it before us (the default action, usually). A fault the
    // processor raised repeats by itself when the handler returns; anything else is raised
    // again, and arrives once the handler has returned.
    sigaction(sig, &gPrevious[sig], nullptr);
    gInstalled[sig] = false;
    bool fault = (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) && info->si_code > 0;
    if (!fault) raise(sig);
}

void onResize(int) {
    int saved = errno;
    if (gRestore.wakeFd >= 0) {
        char c = 'w';
        [[maybe_unused]] ssize_t n = write(gRestore.wakeFd, &c, 1);
    }
    errno = saved;
}

void install(int sig, void (*handler)(int, siginfo_t*, void*), void (*simple)(int)) {
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    // A signal the shell ignores (nohup) stays ignored.
    const bool ignorable = sig == SIGINT || sig == SIGTERM || sig == SIGHUP || sig == SIGQUIT;
    if (ignorable && now.sa_handler == SIG_IGN) return;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    if (handler != nullptr) {
        sa.sa_sigaction = handler;
        sa.sa_flags = SA_SIGINFO;
    } else {
        sa.sa_handler = simple;
        sa.sa_flags = SA_RESTART;
    }
    gPrevious[sig] = now;
    gInstalled[sig] = sigaction(sig, &sa, nullptr) == 0;
}

void uninstallAll() {
    for (int sig = 1; sig < NSIG; ++sig)
        if (gInstalled[sig]) {
            sigaction(sig, &gPrevious[sig], nullptr);
            gInstalled[sig] = false;
        }
}

void restoreAtExit() {
    if (gOwner == nullptr) return;
    runSignalCleanups();
    restoreTerminal();
}

}  // namespace

bool terminalSignalsHeld() {
    return gOwner != nullptr;
}

void holdTerminalSignals(const void* owner, int wakeFd) {
    gOwner = owner;
    gRestore.wakeFd = wakeFd;
    for (int sig : kFatalSignals) install(sig, onFatalSignal, nullptr);
    install(SIGWINCH, nullptr, onResize);
}

void armTerminalRestore(int outFd, std::span<const std::string_view> sequences, int ttyFd,
                        const termios& modes) {
    gRestore.outFd = outFd;
    gRestore.length = 0;
    for (std::string_view s : sequences) {
        if (gRestore.length + s.size() >= sizeof gRestore.sequence) continue;
        std::memcpy(gRestore.sequence + gRestore.length, s.data(), s.size());
        gRestore.length += s.size();
    }
    gRestore.ttyFd = ttyFd;
    gRestore.modes = modes;
    gRestore.armed = true;
    if (!gAtExitRegistered) gAtExitRegistered = std::atexit(restoreAtExit) == 0;
}

void releaseTerminalSignals(const void* owner) {
    if (owner != gOwner) return;
    gRestore.armed = false;
    uninstallAll();
    gOwner = nullptr;
    gRestore.wakeFd = -1;
}
