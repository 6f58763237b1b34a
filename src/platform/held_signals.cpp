#include "platform/held_signals.h"

#include <pthread.h>

#include <ctime>

namespace {
constexpr int kHeld[] = {SIGINT, SIGTERM, SIGHUP};
}  // namespace

HeldSignals::HeldSignals() {
    sigemptyset(&held_);
    for (int s : kHeld) sigaddset(&held_, s);
    pthread_sigmask(SIG_BLOCK, &held_, &before_);
}

HeldSignals::~HeldSignals() {
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

int HeldSignals::take() {
    sigset_t pending;
    sigpending(&pending);
    int found = 0;
    for (int s : kHeld)
        if (sigismember(&pending, s) && !sigismember(&before_, s)) {
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, s);
            const timespec now{0, 0};
            if (sigtimedwait(&one, nullptr, &now) == s && found == 0) found = s;
        }
    return found;
}
