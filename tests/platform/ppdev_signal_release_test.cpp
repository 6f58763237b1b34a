// A signal that ends the program in the middle of a run leaves the port at rest and released.

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/fatal_signals.h"
#include "platform/ppdev_port_lines.h"
#include "standin/port_standin.h"
#include "support/child_run.h"
#include "support/scratch_folder.h"

namespace {

constexpr const char* kDevice = "/dev/rv417k-standin-signal";

TEST(PpdevPortLines, ASignalInTheMiddleOfARunPutsTheLinesToRestAndReleasesThePort) {
    ScratchFolder folder;
    const std::string reportPath = folder.path() + "/report";
    int ended = 0;
    const ChildOutcome outcome = runInChild(
        [&reportPath] {
            std::signal(SIGTERM, SIG_DFL);
            ScopedStandin standin(StandinConfig{.ppdevPath = kDevice, .reportPath = reportPath});
            PpdevPortLines lines(kDevice);
            std::string err;
            if (!lines.claim(&err)) ::_exit(2);
            lines.writeData(0xFF);  // the PC's line high, as in the middle of a bit
            holdFatalSignals();
            ::raise(SIGTERM);
        },
        &ended);
    ASSERT_EQ(outcome, ChildOutcome::signalled);
    EXPECT_EQ(ended, SIGTERM);
    std::ifstream in(reportPath);
    std::stringstream report;
    report << in.rdbuf();
    for (const char* line : {"claims 1\n", "releases 1\n", "opens 1\n", "closes 1\n", "data 0xFD\n"})
        EXPECT_NE(report.str().find(line), std::string::npos) << line << " in\n" << report.str();
    EXPECT_EQ(report.str().find("problem"), std::string::npos) << report.str();
}

}  // namespace
