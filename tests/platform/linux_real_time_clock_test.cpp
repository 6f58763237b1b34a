#include "platform/linux_real_time_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// The zone of the test process, for the length of one test.
class TimeZone {
  public:
    explicit TimeZone(const char* zone) {
        if (const char* tz = std::getenv("TZ")) former_ = tz, hadOne_ = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (hadOne_)
            setenv("TZ", former_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

  private:
    std::string former_;
    bool hadOne_ = false;
};

// The decimal digits of v read as hexadecimal ones: 45 gives 0x45.
std::uint8_t bcd(int v) {
    return static_cast<std::uint8_t>(std::stoi(std::to_string(v), nullptr, 16));
}

TEST(LinuxRealTimeClock, ReadsTheLocalTimeOfDayInBcd) {
    // Zones far from UTC and off the whole hour, so that UTC, or the hour alone, reads wrong.
    for (const char* zone : {"RTC-05:45", "RTC+09:30", "UTC0"}) {
        SCOPED_TRACE(zone);
        const TimeZone tz(zone);
        LinuxRealTimeClock clock;
        const std::time_t before = std::time(nullptr);
        const RtcReading r = clock.read();
        const std::time_t after = std::time(nullptr);
        bool matched = false;
        for (std::time_t t = before; t <= after && !matched; ++t) {
            std::tm local{};
            localtime_r(&t, &local);
            matched = r.hours == bcd(local.tm_hour) && r.minutes == bcd(local.tm_min) &&
                      r.seconds == bcd(local.tm_sec % 60);
        }
        EXPECT_TRUE(matched) << std::hex << "read " << int{r.hours} << ":" << int{r.minutes} << ":"
                             << int{r.seconds};
        for (const std::uint8_t field : {r.hours, r.minutes, r.seconds}) {
            EXPECT_LE(field & 0x0F, 9) << std::hex << int{field};
            EXPECT_LE(field >> 4, 5) << std::hex << int{field};
        }
        EXPECT_LE(r.hours, 0x23);
    }
}

}  // namespace
