#include "platform/held_signals.h"

#include <pthread.h>

#include <ctime>

#include "platform/ending_signals.h"

namespace {

bool ignored(int sig) {
    struct sigaction now {};
    return sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

}  // namespace

HeldSignals::HeldSignals() {
    sigemptyset(&held_);
    // Linux keeps an ignored signal that is blocked pending, and it would then be taken for a
    // wish to end: one that is ignored is not held.
    for (int s : kEndingSignals)
        if (!ignored(s)) sigaddset(&held_, s);
    pthread_sigmask(SIG_BLOCK, &held_, &before_);
}

HeldSignals::~HeldSignals() {
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

int HeldSignals::take() {
    sigset_t pending;
    sigpending(&pending);
    int found = 0;
    for (int s : kEndingSignals)
        if (sigismember(&held_, s) && sigismember(&pending, s) && !sigismember(&before_, s)) {
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, s);
            const timespec now{0, 0};
            if (sigtimedwait(&one, nullptr, &now) == s && found == 0) found = s;
        }
    return found;
}
