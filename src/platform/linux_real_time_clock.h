#pragma once
// The real-time clock on Linux: the system's local time.

#include "platform/real_time_clock.h"

/// The local time of day in BCD. Linux keeps its clock running during a link run, so
/// setting the tick count has nothing to correct.
struct LinuxRealTimeClock : RealTimeClock {
    RtcReading read() override;
    void setTickCount(std::uint32_t) override {}
};
