// The stand-in's own checks: what a program leaves behind on the port is reported, and
// a clean run reports nothing.

#include "standin/port_standin.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/gpio.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "support/virtual_clock.h"

namespace {

constexpr const char* kDevice = "/dev/rv417k-standin-test";
constexpr const char* kChip = "/dev/rv417k-gpiochip-test";

// A fatal assertion needs a function that returns void, and it leaves only this helper: after a
// failed write the calling lambda still goes on.
void writeData(int fd, unsigned char v) {
    ASSERT_EQ(::ioctl(fd, PPWDATA, &v), 0);
}

/// Requests the cable's two lines as the GPIO backend does, the output at `initial`.
int requestCable(int chip, int initial) {
    gpio_v2_line_request req{};
    req.offsets[0] = 5;
    req.offsets[1] = 6;
    req.num_lines = 2;
    std::strcpy(req.consumer, "test");
    req.config.flags = GPIO_V2_LINE_FLAG_INPUT | GPIO_V2_LINE_FLAG_BIAS_DISABLED;
    req.config.num_attrs = 2;
    req.config.attrs[0].attr.id = GPIO_V2_LINE_ATTR_ID_FLAGS;
    req.config.attrs[0].attr.flags = GPIO_V2_LINE_FLAG_OUTPUT;
    req.config.attrs[0].mask = 1;
    req.config.attrs[1].attr.id = GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES;
    req.config.attrs[1].attr.values = static_cast<__u64>(initial);
    req.config.attrs[1].mask = 1;
    // The lines get a descriptor of their own, apart from the chip's, and the caller has to close
    // both.
    return ::ioctl(chip, GPIO_V2_GET_LINE_IOCTL, &req) == 0 ? req.fd : -1;
}

TEST(PortStandin, ReportsWhatAProgramLeavesBehindOnThePort) {
    const struct {
        const char* label;
        std::function<void(PortStandin&)> run;
        // Compared whole, so the texts, their number and their order all count.
        std::vector<std::string> problems;
    } cases[] = {
        {"claim, rest level, release, close",
         [](PortStandin&) {
             const int fd = ::open(kDevice, O_RDWR | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::ioctl(fd, PPEXCL), 0);
             ASSERT_EQ(::ioctl(fd, PPCLAIM), 0);
             // 0xFF differs from the rest value 0xFD in bit 1 alone. The second write puts that
             // bit back before the release, which keeps the report empty.
             writeData(fd, 0xFF);
             writeData(fd, 0xFD);
             ASSERT_EQ(::ioctl(fd, PPRELEASE), 0);
             ASSERT_EQ(::close(fd), 0);
         },
         {}},
        {"released with the line high",
         [](PortStandin&) {
             const int fd = ::open(kDevice, O_RDWR);
             ASSERT_EQ(::ioctl(fd, PPCLAIM), 0);
             writeData(fd, 0xFF);
             ::ioctl(fd, PPRELEASE);
             ::close(fd);
         },
         {"the port was released with the data register at 0xFF"}},
        {"closed without a release",
         [](PortStandin&) {
             const int fd = ::open(kDevice, O_RDWR);
             ASSERT_EQ(::ioctl(fd, PPCLAIM), 0);
             // The register is at rest here, so the missing release is the one thing left to
             // report.
             writeData(fd, 0xFD);
             ::close(fd);
         },
         {"the port was closed while claimed"}},
        {"driven without a claim",
         [](PortStandin&) {
             const int fd = ::open(kDevice, O_RDWR);
             unsigned char v = 0xFD;
             // The refused write must show up twice: as EINVAL to the program and as a problem in
             // the report. 0x86 there is the command number within PPWDATA.
             EXPECT_EQ(::ioctl(fd, PPWDATA, &v), -1);
             EXPECT_EQ(errno, EINVAL);
             ::close(fd);
         },
         {"ioctl 0x86 on the port without a claim"}},
        {"claimed twice, left claimed at exit",
         [](PortStandin& s) {
             const int fd = ::open(kDevice, O_RDWR);
             ASSERT_EQ(::ioctl(fd, PPCLAIM), 0);
             // The refused second claim leaves the first in force, so the two later problems still
             // follow.
             EXPECT_EQ(::ioctl(fd, PPCLAIM), -1);
             // Called by hand to run the exit check while the descriptor is open; the close after
             // it then adds the third problem.
             s.finish();
             ::close(fd);
         },
         {"PPCLAIM of a port that this descriptor has claimed already", "the port is still claimed at exit",
          "the port was closed while claimed"}},
        {"GPIO lines released with the PC line high",
         [](PortStandin&) {
             const int chip = ::open(kChip, O_RDWR | O_CLOEXEC);
             const int lines = requestCable(chip, 1);
             ASSERT_GE(lines, 0);
             ::close(chip);
             ::close(lines);
         },
         {"the lines were released with the PC line high"}},
        {"GPIO lines taken and given back at rest",
         [](PortStandin&) {
             const int chip = ::open(kChip, O_RDWR | O_CLOEXEC);
             const int lines = requestCable(chip, 0);
             ASSERT_GE(lines, 0);
             ::close(chip);
             gpio_v2_line_values v{.bits = 1, .mask = 1};
             ASSERT_EQ(::ioctl(lines, GPIO_V2_LINE_SET_VALUES_IOCTL, &v), 0);
             v.bits = 0;
             ASSERT_EQ(::ioctl(lines, GPIO_V2_LINE_SET_VALUES_IOCTL, &v), 0);
             ::close(lines);
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        VirtualClock clock;
        ScopedStandin standin(StandinConfig{.ppdevPath = kDevice, .gpioChipPath = kChip, .clock = &clock});
        c.run(*standin);
        EXPECT_EQ(standin->report().problems, c.problems) << standin->report().text();
    }
}

TEST(PortStandin, OtherPathsAndDescriptorsReachTheSystem) {
    VirtualClock clock;
    ScopedStandin standin(StandinConfig{.ppdevPath = kDevice, .clock = &clock});
    const int fd = ::open("/dev/null", O_RDWR);
    ASSERT_GE(fd, 0);
    unsigned char v = 0;
    EXPECT_EQ(::ioctl(fd, PPWDATA, &v), -1);
    EXPECT_EQ(errno, ENOTTY);  // /dev/null itself answers
    EXPECT_EQ(::close(fd), 0);
    EXPECT_NE(::access("/dev/rv417k-standin-other", F_OK), 0);
    EXPECT_EQ(::access(kDevice, R_OK | W_OK), 0);
    EXPECT_EQ(standin->report().opens, 0);
}

}  // namespace
