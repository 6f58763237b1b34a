#include "platform/held_signals.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include "support/child_run.h"

namespace {

bool blocked(int sig) {
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return sigismember(&mask, sig) == 1;
}

bool pending(int sig) {
    sigset_t set;
    sigpending(&set);
    return sigismember(&set, sig) == 1;
}

// Each child leaves the three signals at their default action: one delivered when it should not
// be ends the child, and the test with it.
void defaultActions() {
    for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
}

TEST(HeldSignals, ASignalThatCameWhileHeldIsNotDeliveredButTaken) {
    static const struct {
        const char* label;
        std::vector<int> raised;
        int taken;
    } kCases[] = {
        {"none", {}, 0},
        {"SIGINT", {SIGINT}, SIGINT},
        {"SIGTERM", {SIGTERM}, SIGTERM},
        {"SIGHUP", {SIGHUP}, SIGHUP},
        {"SIGHUP, then SIGTERM: SIGTERM comes first in the order", {SIGHUP, SIGTERM}, SIGTERM},
        {"all three", {SIGHUP, SIGINT, SIGTERM}, SIGINT},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        const ChildOutcome outcome = runInChild([&c] {
            defaultActions();
            {
                HeldSignals held;
                for (int s : c.raised) ::kill(::getpid(), s);
                EXPECT_EQ(held.take(), c.taken);
                for (int s : {SIGINT, SIGTERM, SIGHUP}) EXPECT_FALSE(pending(s)) << s;
                EXPECT_EQ(held.take(), 0) << "taken once only";
            }
        });
        EXPECT_EQ(outcome, ChildOutcome::passed);
    }
}

TEST(HeldSignals, TheMaskOfBeforeComesBackAndASignalBlockedBeforeIsLeftPending) {
    const ChildOutcome outcome = runInChild([] {
        defaultActions();
        sigset_t before;
        sigemptyset(&before);
        sigaddset(&before, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &before, nullptr);
        {
            HeldSignals held;
            EXPECT_TRUE(blocked(SIGINT));
            EXPECT_TRUE(blocked(SIGTERM));
            ::kill(::getpid(), SIGHUP);
            EXPECT_EQ(held.take(), 0) << "blocked before: not this scope's to take";
        }
        EXPECT_FALSE(blocked(SIGINT));
        EXPECT_FALSE(blocked(SIGTERM));
        EXPECT_TRUE(blocked(SIGHUP));
        EXPECT_TRUE(pending(SIGHUP));
    });
    EXPECT_EQ(outcome, ChildOutcome::passed);
}

TEST(HeldSignals, ASignalThatWasNotTakenIsDeliveredOnceTheScopeEnds) {
    int ended = 0;
    const ChildOutcome outcome = runInChild(
        [] {
            defaultActions();
            {
                HeldSignals held;
                ::kill(::getpid(), SIGTERM);
            }
            ::_exit(0);  // not reached: SIGTERM ends the child as the mask comes back
        },
        &ended);
    EXPECT_EQ(outcome, ChildOutcome::signalled);
    EXPECT_EQ(ended, SIGTERM);
}

}  // namespace
