/*
 * Checks what a process leaves behind when a signal ends it, by letting a child die of one. The
 * child points its output at files or a pipe, calls holdFatalSignals, sets the epilogue's parts
 * and then sends itself the signal. The parent first makes sure that the child ended by that
 * signal, then compares the files with the text expected. Child and parent use the same relative
 * file names, so both must work in the same folder.
 */
#include "image_tool/signal_epilogue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/fatal_signals.h"
#include "support/child_run.h"
#include "support/scratch_folder.h"

namespace {

// The child sets the note first, the log row second and the summary last, and the expected text
// has the note ahead of the summary. Text set again or cleared must leave no trace.
TEST(SignalEpilogue, ASignalWritesTheLogRowThenTheNoteThenTheSummaryAsLastSet) {
    static const struct {
        const char* label;
        const char* summary;
        const char* note;
        const char* logRow;
        bool clearNote;          ///< the note is set, then cleared again
        const char* stderrText;  ///< what the error stream receives
        const char* logText;
    } kCases[] = {
        {"nothing set", "", "", "", false, "", ""},
        {"all three", "\nsummary\n", "\nnote\n", "row\n", false, "\nnote\n\nsummary\n", "row\n"},
        {"the summary alone", "\nsummary\n", "", "", false, "\nsummary\n", ""},
        {"a note cleared after its write", "\nsummary\n", "\nnote\n", "", true, "\nsummary\n", ""},
    };
    ScratchFolder folder;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        ::unlink("stderr.txt");
        ::unlink("log.csv");
        int ended = 0;
        const ChildOutcome outcome = runInChild(
            [&c] {
                // A child inherits ignored signals, and one that ignored SIGTERM could live on, so
                // the default action is put back before the signals are held.
                std::signal(SIGTERM, SIG_DFL);
                const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
                const int log = ::open("log.csv", O_WRONLY | O_CREAT | O_APPEND, 0600);
                // A plain exit with 2 is not an ending by signal, so a failed set-up stops the
                // test at its ASSERT and cannot pass for an epilogue that wrote nothing.
                if (err < 0 || log < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(2);
                holdFatalSignals();
                setEpilogueNote(c.note);
                setEpilogueLogRow(log, c.logRow);
                // This text is in none of the expected outputs: the next call has to replace it,
                // not add to it, even when c.summary is empty.
                setEpilogueSummary("an older summary, replaced");
                setEpilogueSummary(c.summary);
                if (c.clearNote) setEpilogueNote({});
                ::kill(::getpid(), SIGTERM);
            },
            &ended);
        ASSERT_EQ(outcome, ChildOutcome::signalled);
        EXPECT_EQ(ended, SIGTERM);
        EXPECT_EQ(ScratchFolder::readFile("stderr.txt"), c.stderrText);
        EXPECT_EQ(ScratchFolder::readFile("log.csv"), c.logText);
    }
}

// With -1 as the descriptor the row has nowhere to go, and the summary must still come out in
// full.
TEST(SignalEpilogue, ALogRowWithNoFileIsNotWritten) {
    ScratchFolder folder;
    int ended = 0;
    const ChildOutcome outcome = runInChild(
        [] {
            std::signal(SIGTERM, SIG_DFL);
            const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(2);
            holdFatalSignals();
            setEpilogueLogRow(-1, "row\n");
            setEpilogueSummary("\nsummary\n");
            ::kill(::getpid(), SIGTERM);
        },
        &ended);
    ASSERT_EQ(outcome, ChildOutcome::signalled);
    EXPECT_EQ(ScratchFolder::readFile("stderr.txt"), "\nsummary\n");
}

// The status is 128 plus the signal's number: SIGTERM is 15 and gives 143, SIGINT is 2 and gives
// 130.
TEST(SignalEpilogue, TheJsonObjectGetsTheSignalsNameAndStatusAndAGoneReaderChangesNeither) {
    static const struct {
        const char* label;
        int signal;
        bool readerGone;  ///< standard output is a pipe whose reader has closed it
        const char* stdoutText;
    } kCases[] = {
        {"SIGTERM", SIGTERM, false, "{\"signal\": \"SIGTERM\", \"exit_code\": 143}\n"},
        {"SIGINT", SIGINT, false, "{\"signal\": \"SIGINT\", \"exit_code\": 130}\n"},
        {"SIGXCPU", SIGXCPU, false, "{\"signal\": \"SIGXCPU\", \"exit_code\": 152}\n"},
        {"SIGTERM, no reader", SIGTERM, true, ""},
        {"SIGPIPE itself, no reader", SIGPIPE, true, ""},
    };
    ScratchFolder folder;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        ::unlink("stdout.txt");
        int ended = 0;
        const ChildOutcome outcome = runInChild(
            [&c] {
                std::signal(c.signal, SIG_DFL);
                // With the default action in place, a write to the closed pipe could end the child
                // by SIGPIPE, so the check of the ending signal means something.
                std::signal(SIGPIPE, SIG_DFL);
                int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
                int ends[2];
                if (c.readerGone) {
                    // The pipe is made inside the child, so closing this end leaves no reader at
                    // all.
                    if (::pipe(ends) != 0) ::_exit(2);
                    ::close(ends[0]);
                    // stdout.txt was created above and stays empty, which is why these cases
                    // expect an empty text.
                    out = ends[1];
                }
                if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0) ::_exit(2);
                holdFatalSignals();
                // The signal's name goes between the first two pieces and the status between the
                // last two, since neither is known until the signal comes.
                setEpilogueJson("{\"signal\": \"", "\", \"exit_code\": ", "}\n");
                ::kill(::getpid(), c.signal);
            },
            &ended);
        ASSERT_EQ(outcome, ChildOutcome::signalled);
        EXPECT_EQ(ended, c.signal) << "not SIGPIPE from the epilogue's own write";
        EXPECT_EQ(ScratchFolder::readFile("stdout.txt"), c.stdoutText);
    }
}

}  // namespace
