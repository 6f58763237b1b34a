/*
 * Runs the checks of HeldSignals in child processes, because a signal let through by mistake ends
 * the process it reaches. A child resets the actions, opens a HeldSignals scope, sends itself
 * signals and looks at the mask, the pending set and what take() returns. The parent then judges
 * how the child ended: passed, or killed by a signal. Actions and masks set before the scope
 * matter, as they decide which signals it holds.
 */
#include "platform/held_signals.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/ending_signals.h"
#include "support/child_run.h"

namespace {

// With a null new set pthread_sigmask changes nothing and ignores SIG_SETMASK; it just copies out
// the calling thread's mask.
bool blocked(int sig) {
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return sigismember(&mask, sig) == 1;
}

// True for a signal sent while blocked and neither delivered nor taken since.
bool pending(int sig) {
    sigset_t set;
    sigpending(&set);
    return sigismember(&set, sig) == 1;
}

// Each child leaves the ending signals at their default action: one delivered when it should not
// be ends the child, and the test with it.
void defaultActions() {
    for (int s : kEndingSignals) std::signal(s, SIG_DFL);
}

TEST(HeldSignals, ASignalThatCameWhileHeldIsNotDeliveredButTaken) {
    struct Case {
        std::string label;
        std::vector<int> raised;
        int taken;
    };
    // The expected value follows the order of kEndingSignals, not that of arrival: SIGHUP, SIGINT
    // and SIGTERM together give SIGINT. Zero means nothing was taken.
    std::vector<Case> cases = {
        {"none", {}, 0},
        {"SIGHUP, then SIGTERM: SIGTERM comes first in the order", {SIGHUP, SIGTERM}, SIGTERM},
        {"all three", {SIGHUP, SIGINT, SIGTERM}, SIGINT},
        {"SIGXCPU, SIGPIPE, then SIGQUIT", {SIGXCPU, SIGPIPE, SIGQUIT}, SIGQUIT},
        {"every one, last first", {kEndingSignals.rbegin(), kEndingSignals.rend()}, SIGINT},
    };
    for (int s : kEndingSignals) cases.push_back({signalName(s), {s}, s});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ChildOutcome outcome = runInChild([&c] {
            defaultActions();
            {
                HeldSignals held;
                for (int s : c.raised) ::kill(::getpid(), s);
                EXPECT_EQ(held.take(), c.taken);
                // One take() empties the whole pending set, not just the signal it returns; one
                // left over would end the child as the scope closes.
                for (int s : kEndingSignals) EXPECT_FALSE(pending(s)) << signalName(s);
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
    // A normal exit is not a signalled one, so a child that got as far as _exit would fail here.
    EXPECT_EQ(outcome, ChildOutcome::signalled);
    EXPECT_EQ(ended, SIGTERM);
}

TEST(HeldSignals, ASignalIgnoredBeforeIsNeitherHeldNorTaken) {
    // nohup leaves SIGHUP ignored, a pipeline's writer may leave SIGPIPE so: such a signal is
    // no wish to end, though Linux keeps one that is blocked pending.
    const ChildOutcome outcome = runInChild([] {
        defaultActions();
        std::signal(SIGHUP, SIG_IGN);
        std::signal(SIGPIPE, SIG_IGN);
        {
            HeldSignals held;
            // Left unblocked, an ignored signal is dropped as it is sent, which is why pending()
            // is false below.
            EXPECT_FALSE(blocked(SIGHUP));
            EXPECT_FALSE(blocked(SIGPIPE));
            EXPECT_TRUE(blocked(SIGQUIT));
            ::kill(::getpid(), SIGHUP);
            ::kill(::getpid(), SIGPIPE);
            EXPECT_FALSE(pending(SIGHUP));
            EXPECT_FALSE(pending(SIGPIPE));
            EXPECT_EQ(held.take(), 0);
        }
        struct sigaction now {};
        // A null new action makes this a plain read of the current one.
        sigaction(SIGHUP, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN) << "still ignored";
    });
    EXPECT_EQ(outcome, ChildOutcome::passed);
}

}  // namespace
