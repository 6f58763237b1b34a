// The ppdev backend against the stand-in device: the requests it makes of the driver, and
// the cause it names when the port cannot be had.

#include "platform/ppdev_port_lines.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "link/write_protocol.h"
#include "platform/port_table.h"
#include "sim/factory_eeprom.h"
#include "standin/port_standin.h"
#include "support/scratch_folder.h"
#include "support/test_app.h"
#include "support/virtual_clock.h"

namespace {

constexpr const char* kDevice = "/dev/rv417k-standin0";
constexpr const char* kChip = "/dev/rv417k-gpiochip0";

TEST(PpdevPortLines, ClaimsExclusivelyDrivesBitOneReadsBitSixAndGivesThePortBack) {
    VirtualClock clock;
    ScopedStandin standin(StandinConfig{.ppdevPath = kDevice, .clock = &clock});
    PpdevPortLines port(kDevice);
    std::string err;
    ASSERT_TRUE(port.claim(&err)) << err;
    EXPECT_FALSE(port.sharedClaim());
    EXPECT_EQ(port.readStatus() & 0x40, 0x40) << "an idle pager holds its line high";
    port.writeData(0xFF);  // the PC line high wakes the pager, which pulls its line low
    clock.time += 3'000'000;
    EXPECT_EQ(port.readStatus() & 0x40, 0);
    // 0xFD is 1111 1101: it differs from the 0xFF above in bit 1 alone, the PC's line, which goes
    // low. The report below must show it as the last value on the data lines.
    port.writeData(0xFD);
    EXPECT_TRUE(port.release(&err));
    EXPECT_TRUE(port.release(&err)) << "a second release has nothing left to give back";

    const StandinReport& r = standin->report();
    EXPECT_EQ(r.exclusiveClaims, 1);
    // release() was called twice, yet the driver may see one request: the second call has to
    // succeed without asking the driver again.
    EXPECT_EQ(r.releases, 1);
    EXPECT_EQ(r.opens, r.closes);
    EXPECT_EQ(r.data, 0xFD);
    EXPECT_TRUE(r.problems.empty()) << r.text();
}

TEST(PpdevPortLines, AClaimThatFailsNamesItsCauseAndLeavesNothingOpen) {
    const struct {
        const char* label;
        // The stage that fails and the errno it fails with. ENXIO stands in two rows: at the claim
        // stage the port is lost, while at the exclusive stage the claim goes on and succeeds as a
        // shared one.
        StandinFault fault;
        bool claimed;
        PortFault cause;
        // Looked for anywhere in the error text, so a row may give just a fragment, as the ENXIO
        // row at the claim stage does.
        std::string message;
    } cases[] = {
        {"no permission",
         {StandinFault::Stage::open, EACCES},
         false,
         PortFault::permission,
         "cannot open /dev/rv417k-standin0: Permission denied (the user needs to be in group lp)"},
        {"another driver holds the port",
         {StandinFault::Stage::claim, EBUSY},
         false,
         PortFault::busy,
         "cannot claim /dev/rv417k-standin0: Device or resource busy (another driver holds the port, "
         "often the printer driver lp: sudo rmmod lp)"},
        {"no driver behind the node",
         {StandinFault::Stage::claim, ENODEV},
         false,
         PortFault::noDriver,
         "cannot claim /dev/rv417k-standin0: No such device (no parallel port behind it: sudo modprobe "
         "parport_pc ppdev)"},
        {"no port behind the node, shared or not",
         {StandinFault::Stage::claim, ENXIO},
         false,
         PortFault::noDriver,
         "No such device or address (no parallel port behind it"},
        {"a file that is no parallel port",
         {StandinFault::Stage::claim, ENOTTY},
         false,
         PortFault::notAPort,
         "cannot claim /dev/rv417k-standin0: Inappropriate ioctl for device (not a parallel port)"},
        {"the printer driver registered: a shared claim",
         {StandinFault::Stage::exclusive, ENXIO},
         true,
         PortFault::none,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        VirtualClock clock;
        ScopedStandin standin(StandinConfig{.ppdevPath = kDevice, .fault = c.fault, .clock = &clock});
        PpdevPortLines port(kDevice);
        std::string err;
        EXPECT_EQ(port.claim(&err), c.claimed);
        EXPECT_EQ(port.lastFault(), c.cause);
        // What doctor goes by to name the fix.
        const PortDescription told = port.describe();
        EXPECT_EQ(told.kind, PortKind::ppdev);
        EXPECT_EQ(told.device, kDevice);
        EXPECT_EQ(told.lastFault, c.cause);
        // The one row that gets the port gets it shared, so in this table the two flags must
        // agree.
        EXPECT_EQ(told.sharedClaim, c.claimed);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        if (c.claimed) {
            EXPECT_TRUE(port.sharedClaim());
            EXPECT_EQ(standin->report().sharedClaims, 1);
            port.writeData(0xFD);
            port.release(&err);
        }
        const StandinReport& r = standin->report();
        // Compared with each other and not with fixed numbers, since the rows stop at different
        // stages: what was claimed must be released and what was opened closed, after a failure
        // too.
        EXPECT_EQ(r.claims, r.releases);
        EXPECT_EQ(r.opens, r.closes);
        EXPECT_TRUE(r.problems.empty()) << r.text();
    }
}

TEST(PpdevPortLines, OnlyACharacterDeviceWithPpdevsMajorNumberIsAPpdevNode) {
    const ScratchFolder folder(ScratchFolder::Place::aside);
    const std::string file = folder.path("plain");
    ScratchFolder::writeFile(file, "text");
    const struct {
        const char* label;
        std::string path;
        // The second row has the same path as the first. The fault alone makes the node count as
        // another driver's device there.
        StandinFault fault;
        bool node;
    } cases[] = {
        {"the stand-in's ppdev device", kDevice, {}, true},
        {"a device of another driver (the memory driver's major)",
         kDevice,
         {StandinFault::Stage::claim, ENOTTY},
         false},
        {"a GPIO chip", kChip, {}, false},
        {"/dev/null", "/dev/null", {}, false},
        {"a plain file", file, {}, false},
        {"a folder", folder.path(), {}, false},
        {"a path with nothing behind it", "/dev/rv417k-nothing-here", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedStandin standin(StandinConfig{.ppdevPath = kDevice, .gpioChipPath = kChip, .fault = c.fault});
        EXPECT_EQ(isPpdevNode(c.path), c.node);
    }
}

}  // namespace

namespace {

/// One write through the ppdev backend, in virtual time, with `delay` ns added to every
/// driver request.
bool writePassesWithDelay(std::int64_t delay) {
    TestApp t;
    // The write is timed by the same clock that the delay moves on, so a slow request eats into
    // the pager's bit times.
    ScopedStandin standin(StandinConfig{.ppdevPath = kDevice, .ioctlDelay = delay, .clock = &t.clock});
    PortTable ports;
    // Slot 0 is the one that portIndex = 0 selects below.
    ports.ports[0] =
        PortEntry{.address = 0x0378, .lines = std::make_unique<PpdevPortLines>(kDevice), .name = ""};
    t->platform.ports = &ports;
    t.start({.portIndex = 0, .speedIndex = 2});
    t->working.bytes = factoryEeprom();
    t->link.state = LinkState::idle;
    writePager(*t);
    // A write that went through returns the link to idle, where it started; any other final state
    // counts as a failure.
    return t->link.state == LinkState::idle;
}

// A port on a PCI card or the main board takes about a microsecond per access; the write must
// keep step with one many times as slow, and fall out of step once a request takes longer than
// the pager waits before it samples the next bit (150 us).
TEST(PpdevPortLines, AWriteKeepsStepWithAPortTwentyTimesAsSlowAsARealOne) {
    // 20'000 ns is 20 us, well inside the 150 us the pager waits; at 150'000 ns a single request
    // uses up that whole wait.
    EXPECT_TRUE(writePassesWithDelay(20'000));
    EXPECT_FALSE(writePassesWithDelay(150'000));
}

}  // namespace
