#pragma once
// A square-wave tone given as a divisor of the timer clock (platform/timer_clock.h).

#include <cstdint>

struct Speaker {
    virtual ~Speaker() = default;
    virtual void toneOn(std::uint16_t divisor) = 0;
    virtual void toneOff() = 0;
};
