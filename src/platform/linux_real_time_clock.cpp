/*
 * Reads the system's local time of day and packs it into BCD bytes, so 59 becomes 5 << 4 | 9, or
 * 0x59.
 */
#include "platform/linux_real_time_clock.h"

#include <ctime>

namespace {
std::uint8_t toBcd(int v) {
    return static_cast<std::uint8_t>((v / 10) << 4 | (v % 10));
}
}  // namespace

RtcReading LinuxRealTimeClock::read() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // A leap second, tm_sec 60, reads as 0.
    return {
        .seconds = toBcd(local.tm_sec % 60), .minutes = toBcd(local.tm_min), .hours = toBcd(local.tm_hour)};
}
