#pragma once
// The input clock of the PC's programmable timer: the speaker's tones and the link's ticks are
// both given as divisors of it.

#include <cstdint>

constexpr std::uint32_t kTimerClockHz = 1'193'182;
