// The pager link of the real program: the port variables, and a failing pager in a real
// terminal (a missing answer fails the same way at any speed, so this does not depend on
// the machine keeping time).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/scratch_folder.h"
#include "support/tmux_driver.h"

namespace {

using namespace std::chrono_literals;

TEST(ProgramPorts, ABadPortVariableEndsWithAMessageBeforeTheScreenIsTaken) {
    const ScratchFolder folder{ScratchFolder::Place::aside};
    const struct {
        const char* assignment;
        const char* variable;
    } cases[] = {
        {"RV417K_LPT1=parport0", "RV417K_LPT1"},
        {"RV417K_LPT2=sim:", "RV417K_LPT2"},
        {"RV417K_LPT3=sim,fault=stopack=many", "RV417K_LPT3"},
        {"RV417K_LPT1=sim:/nonexistent-folder/pager.eeprom", "RV417K_LPT1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assignment);
        const std::string out = folder.path("ports.out"), err = folder.path("ports.err");
        // env limits the variables to this one run. Output and error go to separate files because
        // one must stay empty while the other holds the message, and input from /dev/null keeps
        // the run from waiting for keys.
        const std::string command = std::string("env TERM=xterm ") + c.assignment +
                                    " '" RV417K_BINARY "' >'" + out + "' 2>'" + err + "' </dev/null";
        const int status = std::system(command.c_str());
        // system() returns a wait status, and WEXITSTATUS has a meaning only after WIFEXITED
        // holds.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(ScratchFolder::readFile(out), "");  // nothing of the screen was written
        const std::string message = ScratchFolder::readFile(err);
        // rfind from position 0 can match only at the start, so the message must begin with the
        // program's name.
        EXPECT_EQ(message.rfind("rv417k: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.variable), std::string::npos) << message;
    }
}

TEST(ProgramPorts, ASilentPagerGivesTheFailureBoxAndCancelLeavesTheScreenAsBefore) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    TmuxSession::Options o;
    o.env = {"TERM=xterm-256color", "RV417K_LPT1=sim,fault=noanswer"};
    TmuxSession tmux(o);
    std::string err;
    ASSERT_TRUE(tmux.start("'" RV417K_BINARY "' /S3", &err)) << err;
    PaneScreen before;
    // Taken once the screen has settled, since its rows are the reference for the comparison after
    // Cancel.
    ASSERT_TRUE(tmux.waitForSettled("Ver 6.07bate", 10s, &before)) << before.dump();

    tmux.sendKeys({"F2"});
    PaneScreen box;
    ASSERT_TRUE(tmux.waitForSettled("Warning !! Transmission of EEPROM data failed.", 10s, &box))
        << box.dump();
    EXPECT_NE(box.text(1).find("Error!    Read-Start"), std::string::npos) << box.dump();
    EXPECT_TRUE(box.contains("│  Cancel  │         │  Retry  │")) << box.dump();

    tmux.sendKeys({"Enter", "Escape", "F4"});  // the box takes only C and R
    tmux.sendKeys({"c"});
    PaneScreen after;
    EXPECT_TRUE(
        tmux.waitUntilSettled([](const PaneScreen& p) { return !p.contains("Warning !!"); }, 5s, &after))
        << after.dump();
    // Row 1 is left out because the status there keeps its Error! text after the box has closed,
    // as checked below. The rows from 2 down must show again what the box covered.
    for (int r = 2; r < 25; ++r)
        EXPECT_EQ(after.text(r), before.text(r)) << "row " << r << "\n" << after.dump();
    EXPECT_NE(after.text(1).find("Error!"), std::string::npos) << after.dump();

    tmux.sendKeys({"F10"});
    // Starts at a value other than 0, so a status that was never filled in cannot pass for a clean
    // exit.
    int status = -1;
    ASSERT_TRUE(tmux.waitForExit(10s, &status));
    EXPECT_EQ(status, 0);
}

}  // namespace
