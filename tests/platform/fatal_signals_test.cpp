#include "platform/fatal_signals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>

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
                std::signal(c.signal, SIG_DFL);
                holdFatalSignals();
                // The one moment a save's temporary file has a name: just before the rename.
                setSaveHook([&c](SaveCall call, int, const char*) {
                    if (call != SaveCall::rename) return;
                    if (ScratchFolder::listNames().find(".rv417k-") == std::string::npos) ::_exit(3);
                    ::kill(::getpid(), c.signal);
                });
                Replacement r;
                if (beginReplacement("image.eeprom", ReplaceRules{}, &r, nullptr) != ReplaceOutcome::done)
                    ::_exit(2);
                const std::uint8_t bytes[] = {'n', 'e', 'w'};
                if (!writeReplacement(r, bytes, nullptr)) ::_exit(4);
                commitReplacement(r, nullptr);
                ::_exit(5);
            },
            &ended);
        ASSERT_EQ(outcome, ChildOutcome::signalled);
        EXPECT_EQ(ended, c.signal);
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

}  // namespace
