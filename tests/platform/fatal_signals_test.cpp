/*
 * Sends signals to child processes and judges from the parent how each one ended, since most of
 * these signals are meant to kill their receiver. A child first sets the signal's disposition,
 * then calls holdFatalSignals, then signals itself; the parent compares the outcome, the signal
 * number, the core flag and the files left in the scratch folder. One group interrupts a file
 * replacement just before its rename, the others look at ignored signals and at core files. The
 * last test is the counterpart of the one before it, showing that a core would be noticed.
 */
#include "platform/fatal_signals.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/ending_signals.h"
#include "platform/file_replace.h"
#include "standin/save_pause.h"
#include "support/child_run.h"
#include "support/scratch_folder.h"

namespace {

TEST(FatalSignals, EverySignalThatEndsTheProgramRemovesATemporaryFileUnderWay) {
    static const struct {
        const char* label;
        int signal;
    } kCases[] = {
        {"SIGINT", SIGINT},   {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP},   {"SIGQUIT", SIGQUIT},
        {"SIGUSR1", SIGUSR1}, {"SIGUSR2", SIGUSR2}, {"SIGALRM", SIGALRM}, {"SIGVTALRM", SIGVTALRM},
        {"SIGPROF", SIGPROF}, {"SIGPIPE", SIGPIPE}, {"SIGXCPU", SIGXCPU}, {"SIGXFSZ", SIGXFSZ},
        {"SIGTRAP", SIGTRAP}, {"SIGBUS", SIGBUS},   {"SIGFPE", SIGFPE},   {"SIGILL", SIGILL},
        {"SIGABRT", SIGABRT}, {"SIGSEGV", SIGSEGV},
    };
    ScratchFolder folder;
    ScratchFolder::writeFile("image.eeprom", "old");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        int ended = 0;
        const ChildOutcome outcome = runInChild(
            [&c] {
                // An ignored disposition is inherited from the parent process and holdFatalSignals
                // leaves ignored signals alone, so without this reset a child could outlive its
                // signal.
                std::signal(c.signal, SIG_DFL);
                holdFatalSignals();
                // The one moment a save's temporary file has a name: just before the rename.
                setSaveHook([&c](SaveCall call, int, const char*) {
                    if (call != SaveCall::rename) return;
                    // With no temporary file in the folder there would be nothing to remove, so
                    // the child exits with 3 and the case fails instead of passing emptily.
                    if (ScratchFolder::listNames().find(".rv417k-") == std::string::npos) ::_exit(3);
                    ::kill(::getpid(), c.signal);
                });
                Replacement r;
                if (beginReplacement("image.eeprom", ReplaceRules{}, &r, nullptr) != ReplaceOutcome::done)
                    ::_exit(2);
                const std::uint8_t bytes[] = {'n', 'e', 'w'};
                if (!writeReplacement(r, bytes, nullptr)) ::_exit(4);
                // The commit reaches the hook, which sends the signal. Exit code 5 therefore means
                // that the child survived it, and the parent sees an outcome other than signalled.
                commitReplacement(r, nullptr);
                ::_exit(5);
            },
            &ended);
        ASSERT_EQ(outcome, ChildOutcome::signalled);
        EXPECT_EQ(ended, c.signal);
        // The whole listing is compared, and the folder serves all the cases, so one leftover
        // fails the later cases too. The old content shows that the rename never took place.
        EXPECT_EQ(ScratchFolder::listNames(), "image.eeprom") << "a temporary file was left behind";
        EXPECT_EQ(ScratchFolder::readFile("image.eeprom"), "old");
    }
}

TEST(FatalSignals, ASignalIgnoredWhenTheyAreTakenStaysIgnored) {
    const ChildOutcome outcome = runInChild([] {
        std::signal(SIGHUP, SIG_IGN);  // as nohup starts it
        holdFatalSignals();
        ::kill(::getpid(), SIGHUP);
        releaseFatalSignals();
    });
    EXPECT_EQ(outcome, ChildOutcome::passed);
}

// Where the system writes a core file into the current folder, a core that should not be there
// shows as a file too, even when the limit cut it short.
void allowACore() {
    rlimit limit{};
    getrlimit(RLIMIT_CORE, &limit);
    // The soft limit may not exceed the hard one, so it is 1 MiB or the hard limit if that is
    // smaller: a hard limit of 4096 gives 4096, and 0 stays 0.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? 1 << 20 : std::min<rlim_t>(limit.rlim_max, 1 << 20);
    setrlimit(RLIMIT_CORE, &limit);
}

bool coreFilesAreWrittenHere() {
    const std::string pattern = ScratchFolder::readFile("/proc/sys/kernel/core_pattern");
    rlimit limit{};
    getrlimit(RLIMIT_CORE, &limit);
    // A leading '|' pipes the core to a program and a '/' can put it in another folder, so a plain
    // pattern such as "core" qualifies.
    return !pattern.empty() && pattern[0] != '|' && pattern.find('/') == std::string::npos &&
           limit.rlim_max >= (1 << 20);
}

bool aCoreIsHere() {
    return ScratchFolder::listNames().find("core") != std::string::npos;
}

TEST(FatalSignals, AnEndingSignalEndsTheProgramByThatSignalWithoutACoreFileOnceAsked) {
    ScratchFolder folder;
    for (int sig : kEndingSignals) {
        SCOPED_TRACE(signalName(sig));
        int ended = 0;
        // Starts as true so that the check below fails unless runInChild really reports that no
        // core was dumped.
        bool core = true;
        const ChildOutcome outcome = runInChild(
            [sig] {
                allowACore();
                std::signal(sig, SIG_DFL);
                holdFatalSignals();
                endWithoutCoreOnEndingSignals();
                ::kill(::getpid(), sig);
            },
            &ended, &core);
        ASSERT_EQ(outcome, ChildOutcome::signalled);
        EXPECT_EQ(ended, sig);
        EXPECT_FALSE(core);
        EXPECT_FALSE(aCoreIsHere()) << ScratchFolder::listNames();
    }
}

TEST(FatalSignals, SigquitLeavesACoreFileUnlessAsked) {
    // Shows that the test above would see a core: without the call the default action stays.
    ScratchFolder folder;
    if (!coreFilesAreWrittenHere()) GTEST_SKIP() << "this system writes no core file into the folder";
    int ended = 0;
    bool core = false;
    const ChildOutcome outcome = runInChild(
        [] {
            allowACore();
            std::signal(SIGQUIT, SIG_DFL);
            holdFatalSignals();
            ::kill(::getpid(), SIGQUIT);
        },
        &ended, &core);
    ASSERT_EQ(outcome, ChildOutcome::signalled);
    EXPECT_EQ(ended, SIGQUIT);
    // Either sign is enough: the flag from runInChild, or a file with "core" in its name.
    EXPECT_TRUE(core || aCoreIsHere());
}

}  // namespace
