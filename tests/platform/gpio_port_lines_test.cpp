// The GPIO backend against the stand-in chip: the cable's value, the one request for both
// lines, the levels it drives and reads, and the cause it names when the lines cannot be had.

#include "platform/gpio_port_lines.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>

#include "platform/fatal_signals.h"
#include "standin/port_standin.h"
#include "support/child_run.h"
#include "support/scratch_folder.h"
#include "support/virtual_clock.h"

namespace {

constexpr const char* kChip = "/dev/rv417k-gpiochip0";

TEST(GpioPortLines, ParsesTheCableAndRefusesAnythingElse) {
    const struct {
        const char* text;
        bool ok;
        GpioCable cable;
    } cases[] = {
        {"/dev/gpiochip0:17:27", true, {"/dev/gpiochip0", 17, 27, false}},
        {"/dev/gpiochip4:5:6,active-low", true, {"/dev/gpiochip4", 5, 6, true}},
        {"/dev/by-name/usb:gpio:0:1", true, {"/dev/by-name/usb:gpio", 0, 1, false}},
        {"./gpiochip0:1:2", true, {"./gpiochip0", 1, 2, false}},
        {"", false, {}},
        {"/dev/gpiochip0", false, {}},
        {"/dev/gpiochip0:17", false, {}},
        {"/dev/gpiochip0:17:", false, {}},
        {"/dev/gpiochip0:-1:2", false, {}},
        {"/dev/gpiochip0:3:3", false, {}},
        {"/dev/gpiochip0:1:99999", false, {}},
        {"/dev/gpiochip0:1:2,active-high", false, {}},
        {"gpiochip0:1:2", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        GpioCable cable;
        ASSERT_EQ(parseGpioCable(c.text, &cable), c.ok);
        // The empty cables in the refused rows are mere fillers: what parseGpioCable leaves in its
        // output after a refusal is not checked.
        if (!c.ok) continue;
        EXPECT_EQ(cable.chip, c.cable.chip);
        EXPECT_EQ(cable.out, c.cable.out);
        EXPECT_EQ(cable.in, c.cable.in);
        EXPECT_EQ(cable.activeLow, c.cable.activeLow);
    }
}

// Two register bits matter here. Writing 0xFF raises the PC line and 0xFD lowers it, so bit 1
// (0x02) of the data register drives it. The status goes from 0xFF to 0xBF when the pager pulls
// its line low, so bit 6 (0x40) carries the pager's line. In the second row the inverting cable
// and the active-low request cancel out, which is why both rows expect the same values.
TEST(GpioPortLines, RequestsBothLinesAtOnceAndDrivesThemAsTheTwoRegisters) {
    const struct {
        const char* label;
        bool inverting, activeLow;
        std::string request;
    } cases[] = {
        {"a straight cable", false, false, "5:out 6:in,bias-disabled"},
        {"an inverting cable, active low", true, true, "5:out,active-low 6:in,active-low,bias-disabled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        VirtualClock clock;
        ScopedStandin standin(
            StandinConfig{.gpioChipPath = kChip, .cableInverts = c.inverting, .clock = &clock});
        GpioPortLines port(GpioCable{kChip, 5, 6, c.activeLow});
        std::string err;
        ASSERT_TRUE(port.claim(&err)) << err;
        // Kept as a reference because the report changes with each call on the port: the same r
        // shows the PC line low, then high, then low again.
        const StandinReport& r = standin->report();
        EXPECT_EQ(r.lastRequest, c.request);
        EXPECT_EQ(r.opens, r.closes) << "the chip is closed once the lines are had";
        EXPECT_FALSE(r.gpioPcLine) << "the PC line starts at rest";
        EXPECT_EQ(port.readStatus(), 0xFF) << "an idle pager holds its line high";
        port.writeData(0xFF);
        EXPECT_TRUE(r.gpioPcLine);
        // Moving the virtual clock replaces a real wait; the pager's new level shows at the next
        // readStatus.
        clock.time += 3'000'000;  // the pager wakes and pulls its line low
        EXPECT_EQ(port.readStatus(), 0xBF);
        port.writeData(0xFD);
        EXPECT_FALSE(r.gpioPcLine);
        EXPECT_TRUE(port.release(&err));
        EXPECT_EQ(r.lineRequests, 1);
        EXPECT_EQ(r.lineReleases, 1);
        EXPECT_TRUE(r.problems.empty()) << r.text();
    }
}

TEST(GpioPortLines, LinesThatCannotBeHadNameTheirCause) {
    const struct {
        const char* label;
        StandinFault fault;
        unsigned out, in;
        PortFault cause;
        std::string message;
    } cases[] = {
        {"no permission",
         {StandinFault::Stage::open, EACCES},
         5,
         6,
         PortFault::permission,
         "cannot open /dev/rv417k-gpiochip0: Permission denied (the user may not use the chip"},
        {"a line held by a driver",
         {StandinFault::Stage::claim, EBUSY},
         5,
         6,
         PortFault::busy,
         "cannot request lines 5 and 6 of /dev/rv417k-gpiochip0: Device or resource busy"},
        {"not a GPIO chip",
         {StandinFault::Stage::claim, ENOTTY},
         5,
         6,
         PortFault::notAPort,
         "cannot use /dev/rv417k-gpiochip0: Inappropriate ioctl for device (not a GPIO chip)"},
        {"a line the chip does not have",
         {},
         5,
         40,
         PortFault::noLine,
         "cannot request lines 5 and 40 of /dev/rv417k-gpiochip0: the chip has lines 0 to 31 only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        VirtualClock clock;
        ScopedStandin standin(StandinConfig{.gpioChipPath = kChip, .fault = c.fault, .clock = &clock});
        GpioPortLines port(GpioCable{kChip, c.out, c.in, false});
        std::string err;
        EXPECT_FALSE(port.claim(&err));
        EXPECT_EQ(port.lastFault(), c.cause);
        // Looks for a part of the message only, so a row may stop early: the one for permission
        // ends inside the parenthesis, and the rest of the advice is free to change.
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // What doctor goes by to look at the chip and name the fix.
        const PortDescription told = port.describe();
        EXPECT_EQ(told.kind, PortKind::gpio);
        EXPECT_EQ(told.device, kChip);
        EXPECT_EQ(told.lastFault, c.cause);
        EXPECT_EQ(told.outLine, c.out);
        EXPECT_EQ(told.inLine, c.in);
        const StandinReport& r = standin->report();
        EXPECT_EQ(r.opens, r.closes);
        // Stays 0 in the busy row too, so a request that was refused must not count as one.
        EXPECT_EQ(r.lineRequests, 0);
        EXPECT_TRUE(r.problems.empty()) << r.text();
    }
}

TEST(GpioPortLines, InspectingTheChipTellsItsLinesAndWhoHoldsThemOrWhyItCannotBeUsed) {
    const struct {
        const char* label;
        StandinFault fault;
        unsigned in;
        PortFault cause;          ///< none: the chip answered
        GpioLineFacts out, from;  ///< the lines to and from the pager, as the chip tells them
    } cases[] = {
        {"free lines", {}, 6, PortFault::none, {"GPIO5", false, ""}, {"GPIO6", false, ""}},
        {"lines held by a kernel driver",
         {StandinFault::Stage::claim, EBUSY},
         6,
         PortFault::none,
         {"GPIO5", true, "w1-gpio"},
         {"GPIO6", true, "w1-gpio"}},
        {"a line the chip does not have", {}, 40, PortFault::none, {"GPIO5", false, ""}, {}},
        {"no permission", {StandinFault::Stage::open, EACCES}, 6, PortFault::permission, {}, {}},
        {"not a GPIO chip", {StandinFault::Stage::claim, ENOTTY}, 6, PortFault::notAPort, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedStandin standin(StandinConfig{.gpioChipPath = kChip, .fault = c.fault});
        GpioChipFacts facts;
        PortFault fault = PortFault::none;
        std::string err;
        const bool answered = inspectGpioChip(GpioCable{kChip, 5, c.in, false}, &facts, &fault, &err);
        EXPECT_EQ(answered, c.cause == PortFault::none) << err;
        EXPECT_EQ(fault, c.cause);
        if (answered) {
            EXPECT_EQ(facts.name, "rv417k-gpiochip0");
            EXPECT_EQ(facts.label, "rv417k stand-in");
            EXPECT_EQ(facts.lines, 32u);
        }
        // Runs in the failed rows as well, where the line facts must still be empty. The pairs
        // match facts.out with c.out, then facts.in with c.from.
        for (const auto& [told, expected] : {std::pair{&facts.out, &c.out}, std::pair{&facts.in, &c.from}}) {
            EXPECT_EQ(told->name, expected->name);
            EXPECT_EQ(told->used, expected->used);
            EXPECT_EQ(told->consumer, expected->consumer);
        }
        const StandinReport& r = standin->report();
        EXPECT_EQ(r.opens, r.closes);
        EXPECT_EQ(r.lineRequests, 0) << "looking requests no line";
    }
}

TEST(GpioPortLines, ASignalInTheMiddleOfARunPutsThePcLineToRestAndGivesTheLinesBack) {
    ScratchFolder folder;
    const std::string reportPath = folder.path() + "/report";
    int ended = 0;
    const ChildOutcome outcome = runInChild(
        [&reportPath] {
            std::signal(SIGTERM, SIG_DFL);
            ScopedStandin standin(StandinConfig{.gpioChipPath = kChip, .reportPath = reportPath});
            GpioPortLines lines(GpioCable{kChip, 5, 6, false});
            std::string err;
            if (!lines.claim(&err)) ::_exit(2);
            lines.writeData(0xFF);  // the PC's line high, as in the middle of a bit
            // Called after the lines are claimed and the PC line is high, so the clean-up has to
            // cover a port that was already in use by then.
            holdFatalSignals();
            ::raise(SIGTERM);
        },
        &ended);
    ASSERT_EQ(outcome, ChildOutcome::signalled);
    EXPECT_EQ(ended, SIGTERM);
    std::ifstream in(reportPath);
    std::stringstream report;
    report << in.rdbuf();
    // The line end is part of each text, so "line-releases 1" cannot match a count such as 10. The
    // PC line must read low although the child last wrote it high, which shows that the signal's
    // handling lowered it.
    for (const char* line : {"line-requests 1\n", "line-releases 1\n", "gpio-pc-line low\n"})
        EXPECT_NE(report.str().find(line), std::string::npos) << line << " in\n" << report.str();
    EXPECT_EQ(report.str().find("problem"), std::string::npos) << report.str();
}

}  // namespace
