/*
 * Forks, runs the body in the child and turns its wait status into a ChildOutcome; failures
 * recorded in the child's memory reach the parent only as exit status 1.
 */
#include "support/child_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

ChildOutcome runInChild(const std::function<void()>& body, int* signal, bool* coreDumped) {
    const pid_t child = ::fork();
    if (child < 0) return ChildOutcome::failed;
    if (child == 0) {
        body();
        ::_exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return ChildOutcome::failed;
    if (WIFSIGNALED(status)) {
        if (signal) *signal = WTERMSIG(status);
        if (coreDumped) *coreDumped = WCOREDUMP(status);
        return ChildOutcome::signalled;
    }
    // Tested before the check for zero, which would report a skip as failed.
    if (WEXITSTATUS(status) == kChildSkip) return ChildOutcome::skipped;
    return WEXITSTATUS(status) == 0 ? ChildOutcome::passed : ChildOutcome::failed;
}
