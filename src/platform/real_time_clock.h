#pragma once
// The real-time clock behind a small interface: its reading in BCD, and the time-of-day tick
// count that shutdown sets from it.

#include <cstdint>

/// A clock reading in BCD, as the real-time clock gives it.
struct RtcReading {
    std::uint8_t seconds = 0, minutes = 0, hours = 0;
};

struct RealTimeClock {
    virtual ~RealTimeClock() = default;
    virtual RtcReading read() = 0;
    /// Sets the time-of-day tick count. Linux keeps time across a link run, so the
    /// implementation may do nothing.
    virtual void setTickCount(std::uint32_t ticks) = 0;
};
