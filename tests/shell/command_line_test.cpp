/*
 * Checks that the command tail is built from the arguments after the program name and that the
 * usage text keeps fixed 80-column rows.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include "link/link_switches.h"

namespace {

TEST(CommandLine, TailJoinsArgumentsWithSingleBlanks) {
    const char* argv[] = {"rv417k", "/P2", "/S", "3"};
    EXPECT_EQ(commandTail(4, argv), "/P2 /S 3");
    LinkSwitches cl;
    EXPECT_FALSE(parseLinkSwitches(commandTail(4, argv), &cl));
}

TEST(CommandLine, UsageIsFiveRowsOfEightyCharacters) {
    const std::string u = usageText();
    // A row is 80 characters and a newline, so row 4 starts at 4 * 81 = 324.
    ASSERT_EQ(u.size(), 5u * 81);
    for (int r = 0; r < 5; ++r) EXPECT_EQ(u[static_cast<std::size_t>(r * 81 + 80)], '\n') << r;
    EXPECT_EQ(u.substr(0, 52), "Brindlecot RV417K Pager Programming Version 6.07bate");
    EXPECT_EQ(u.substr(81, 80), std::string(80, '-'));
    EXPECT_EQ(u.substr(4 * 81, 24), " /P3 = couect port LPT3:");
}

}  // namespace
