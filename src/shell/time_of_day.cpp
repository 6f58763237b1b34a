/*
 * Splits each BCD byte into its two digits and adds a fixed tick weight for each; 12:34:56 gives
 * 824677 and midnight gives 18.
 */
#include "shell/time_of_day.h"

std::uint32_t timeOfDayTicks(const RtcReading& clock) {
    const std::uint32_t s1 = clock.seconds & 0xF, s10 = clock.seconds >> 4;
    const std::uint32_t m1 = clock.minutes & 0xF, m10 = clock.minutes >> 4;
    const std::uint32_t h1 = clock.hours & 0xF, h10 = clock.hours >> 4;
    const std::uint32_t h = h10 == 0 ? 0 : h10 == 1 ? 655434 : 1310868;
    return 18 * (s1 + 1) + 182 * s10 + 1092 * m1 + 10923 * m10 + 65535 * h1 + h;
}
