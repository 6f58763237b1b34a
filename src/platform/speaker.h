#pragma once
// A square-wave tone given as a divisor of the 1,193,182 Hz timer clock.

#include <cstdint>

constexpr std::uint32_t kTimerClockHz = 1'193'182;

struct Speaker {
    virtual ~Speaker() = default;
    virtual void toneOn(std::uint16_t divisor) = 0;
    virtual void toneOff() = 0;
};
