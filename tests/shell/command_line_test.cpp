/*
 * Covers the start-up helpers: joining the arguments into a command tail, parsing that tail into a
 * port and a speed index, the usage text, and turning a clock reading into timer ticks.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include "shell/time_of_day.h"

namespace {

TEST(CommandLine, ParsesSwitchesAsTheDosTail) {
    struct Case {
        const char* tail;
        bool ok;
        int port, speed;
    };
    // Digits become zero-based, so /P2 gives port 1. A repeated switch takes the last value, and a
    // letter without a digit changes nothing. After a failure the defaults 0 and 1 stand, even for
    // "/S3 /Q", whose first switch is valid.
    static const Case cases[] = {
        {"", true, 0, 1},        {"/s3 /p2", true, 1, 2}, {"/P2/S3", true, 1, 2}, {"/ P2", true, 1, 1},
        {"\t/p3\t", true, 2, 1}, {"/P1 /P3", true, 2, 1}, {"/S1", true, 0, 0},    {"/", true, 0, 1},
        {"/P", true, 0, 1},      {"/S2 /", true, 0, 1},   {"/P 2", false, 0, 1},  {"/P4", false, 0, 1},
        {"/P12", false, 0, 1},   {"/P1x", false, 0, 1},   {"P2", false, 0, 1},    {"/X", false, 0, 1},
        {"/P0", false, 0, 1},    {"/S3 /Q", false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        CommandLine cl;
        EXPECT_EQ(parseCommandLine(c.tail, &cl), c.ok);
        EXPECT_EQ(cl.portIndex, c.port);
        EXPECT_EQ(cl.speedIndex, c.speed);
    }
}

TEST(CommandLine, TailJoinsArgumentsWithSingleBlanks) {
    const char* argv[] = {"rv417k", "/P2", "/S", "3"};
    EXPECT_EQ(commandTail(4, argv), "/P2 /S 3");
    CommandLine cl;
    // The blank put between /S and 3 parts the digit from its letter, which is refused just as "/P
    // 2" is.
    EXPECT_FALSE(parseCommandLine(commandTail(4, argv), &cl));
}

TEST(CommandLine, UsageIsFiveRowsOfEightyCharacters) {
    const std::string u = usageText();
    ASSERT_EQ(u.size(), 5u * 81);
    for (int r = 0; r < 5; ++r) EXPECT_EQ(u[static_cast<std::size_t>(r * 81 + 80)], '\n') << r;
    EXPECT_EQ(u.substr(0, 52), "Brindlecot RV417K Pager Programming Version 6.07bate");
    EXPECT_EQ(u.substr(81, 80), std::string(80, '-'));
    EXPECT_EQ(u.substr(4 * 81, 24), " /P3 = couect port LPT3:");
}

TEST(TimeOfDay, CountsTicksWithTheClockCorrectionConstants) {
    struct Case {
        RtcReading clock;
        std::uint32_t ticks;
    };
    // Readings are packed BCD in the order seconds, minutes, hours, so the last one is 12:34:56.
    // Midnight counts as 18 ticks, not 0.
    static const Case cases[] = {
        {{0x00, 0x00, 0x00}, 18},
        {{0x59, 0x59, 0x23}, 1573006},
        {{0x56, 0x34, 0x12}, 824677},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(timeOfDayTicks(c.clock), c.ticks);
    }
}

}  // namespace
