#include "shell/time_of_day.h"

#include <gtest/gtest.h>

namespace {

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
