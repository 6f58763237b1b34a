#include "platform/fatal_signals.h"

#include <sys/prctl.h>

#include <atomic>
#include <csignal>

#include "platform/ending_signals.h"
#include "platform/signal_cleanup.h"

namespace {

constexpr int kFatalSignals[] = {SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                 SIGVTALRM, SIGPROF, SIGPIPE, SIGXCPU, SIGXFSZ, SIGTRAP, SIGSEGV,
                                 SIGABRT,   SIGBUS,  SIGFPE,  SIGILL,  SIGSYS};
struct sigaction gPrevious[NSIG];
bool gInstalled[NSIG];
int gHolders = 0;
std::atomic<void (*)(int)> gEpilogue{nullptr};
std::atomic<bool> gNoCore{false};

bool raisedByTheProcessor(int sig, const siginfo_t* info) {
    return (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) && info->si_code > 0;
}

void onFatalSignal(int sig, siginfo_t* info, void*) {
    runSignalCleanups();
    if (auto last = gEpilogue.load()) last(sig);
    // Hand the signal to whoever had it before us (the default action, usually). A fault the
    // processor raised repeats by itself when the handler returns; anything else is raised
    // again, and arrives once the handler has returned.
    sigaction(sig, &gPrevious[sig], nullptr);
    gInstalled[sig] = false;
    // Not the core limit: a core pattern that pipes to a program takes the core whatever the
    // limit, and the status then says "core dumped". A process that may not be dumped leaves none.
    if (gNoCore.load() && isEndingSignal(sig)) prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    if (!raisedByTheProcessor(sig, info)) raise(sig);
}

void install(int sig) {
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    if (now.sa_handler == SIG_IGN) return;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_sigaction = onFatalSignal;
    sa.sa_flags = SA_SIGINFO;
    gPrevious[sig] = now;
    gInstalled[sig] = sigaction(sig, &sa, nullptr) == 0;
}

}  // namespace

void holdFatalSignals() {
    if (gHolders++ > 0) return;
    for (int sig : kFatalSignals) install(sig);
}

void releaseFatalSignals() {
    if (gHolders == 0 || --gHolders > 0) return;
    for (int sig : kFatalSignals)
        if (gInstalled[sig]) {
            sigaction(sig, &gPrevious[sig], nullptr);
            gInstalled[sig] = false;
        }
}

void endWithoutCoreOnEndingSignals() {
    gNoCore.store(true);
}

void setFatalSignalEpilogue(void (*epilogue)(int sig)) {
    gEpilogue.store(epilogue);
}
