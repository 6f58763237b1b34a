/*
 * Gives the terminal back when a fatal signal or exit() ends the program, and reports resizes
 * through a byte on a descriptor. The owner first holds the signals and then arms the restore with
 * prepared bytes and modes; both ways out meet in restoreTerminal. Releasing disarms it and puts
 * the former resize handler back. The state is global because signal handlers and atexit routines
 * receive no context.
 */
#include "platform/terminal_signals.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/fatal_signals.h"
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
    void (*epilogue)(void*) = nullptr;
    void* epilogueContext = nullptr;
};
TerminalRestore gRestore;

const void* gOwner = nullptr;  // the terminal that holds the signals
bool gAtExitRegistered = false;

struct sigaction gPreviousResize {};
bool gResizeInstalled = false;

void restoreTerminal() {
    // The exchange lets one caller through for each arming, so a signal during exit does not write
    // the sequence twice.
    if (!gRestore.armed.exchange(false)) return;
    std::size_t done = 0;
    while (done < gRestore.length) {
        ssize_t n = write(gRestore.outFd, gRestore.sequence + done, gRestore.length - done);
        if (n <= 0 && errno != EINTR) break;
        if (n > 0) done += static_cast<std::size_t>(n);
    }
    if (gRestore.ttyFd >= 0) tcsetattr(gRestore.ttyFd, TCSANOW, &gRestore.modes);
    if (gRestore.epilogue != nullptr) gRestore.epilogue(gRestore.epilogueContext);
}

void onResize(int) {
    // The handler may interrupt code that is about to read errno, and write() can change it.
    int saved = errno;
    if (gRestore.wakeFd >= 0) {
        char c = 'w';
        [[maybe_unused]] ssize_t n = write(gRestore.wakeFd, &c, 1);
    }
    errno = saved;
}

void restoreAtExit() {
    // An atexit routine cannot be withdrawn, so after a release it still runs and must find
    // nothing to do.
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
    setFatalSignalEpilogue([](int) { restoreTerminal(); });
    holdFatalSignals();
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = onResize;
    sa.sa_flags = SA_RESTART;
    gResizeInstalled = sigaction(SIGWINCH, &sa, &gPreviousResize) == 0;
}

void armTerminalRestore(int outFd, std::span<const std::string_view> sequences, int ttyFd,
                        const termios& modes) {
    gRestore.outFd = outFd;
    gRestore.length = 0;
    for (std::string_view s : sequences) {
        // A sequence that does not fit is left out whole, since half an escape sequence would
        // garble the terminal; a shorter one after it may still fit.
        if (gRestore.length + s.size() >= sizeof gRestore.sequence) continue;
        std::memcpy(gRestore.sequence + gRestore.length, s.data(), s.size());
        gRestore.length += s.size();
    }
    gRestore.ttyFd = ttyFd;
    gRestore.modes = modes;
    // Set last, so that a signal during the first arming finds nothing armed rather than fields
    // half filled.
    gRestore.armed = true;
    if (!gAtExitRegistered) gAtExitRegistered = std::atexit(restoreAtExit) == 0;
}

void setTerminalRestoreEpilogue(void (*epilogue)(void*), void* context) {
    gRestore.epilogue = epilogue;
    gRestore.epilogueContext = context;
}

void releaseTerminalSignals(const void* owner) {
    // A terminal that does not hold the signals must not release them for the one that does.
    if (owner != gOwner) return;
    gRestore.armed = false;
    gRestore.epilogue = nullptr;
    releaseFatalSignals();
    if (gResizeInstalled) sigaction(SIGWINCH, &gPreviousResize, nullptr);
    gResizeInstalled = false;
    gOwner = nullptr;
    gRestore.wakeFd = -1;
}
