#include "shell/command_line.h"

#include <gtest/gtest.h>

#include "link/link_switches.h"
#include "shell/time_of_day.h"

namespace {

TEST(CommandLine, TailJoinsArgumentsWithSingleBlanks) {
    const char* argv[] = {"rv417k", "/P2", "/S", "3"};
    EXPECT_EQ(commandTail(4, argv), "/P2 /S 3");
    LinkSwitches cl;
    EXPECT_FALSE(parseLinkSwitches(commandTail(4, argv), &cl));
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
