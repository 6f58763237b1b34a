#pragma once
// The time-of-day tick count that shutdown sets again from the real-time clock.

#include <cstdint>

#include "platform/real_time_clock.h"

/// The BIOS time-of-day tick count for a real-time clock reading in BCD, computed with the
/// constants the clock correction has always used (an hour counts as 65535 ticks, and one
/// second is added).
std::uint32_t timeOfDayTicks(const RtcReading& clock);
