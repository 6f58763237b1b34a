// One write and one read-back through the real clock against the simulated pager: the
// tick grid, the busy-waits and the pager's own response times together, in real time.

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

#include "codeplug/codeplug_image.h"
#include "link/read_protocol.h"
#include "link/write_protocol.h"
#include "platform/monotonic_link_clock.h"
#include "platform/port_table.h"
#include "sim/sim_port_lines.h"
#include "support/test_app.h"

namespace {

/// One write command and one plain read; true when both were accepted and agree.
bool writeAndReadBack(std::string* what) {
    TestApp t;
    MonotonicLinkClock clock;
    t->platform.clock = &clock;
    PortTable ports;
    auto lines = std::make_unique<SimPortLines>(&clock, PagerFault::none, 0, "");
    SimPortLines* sim = lines.get();
    ports.ports[0] = PortEntry{.address = 0x0378, .lines = std::move(lines), .name = "sim"};
    t->platform.ports = &ports;
    t.start({.portIndex = 0, .speedIndex = 2});

    writeCapCodeAddress(t->working, 0, 2, 777777);
    writeCommand(*t, nullptr);
    if (t->focus.handler == transferFailedHandler) {
        *what = "the write failed; status area \"" + t.rowText(1, 57, 23) + "\"";
        return false;
    }
    const CodeplugImage written = t->working;
    t->working = CodeplugImage{};
    t->link.state = LinkState::idle;
    readPager(*t);
    if (t->link.state != LinkState::readAccepted) {
        *what = "the read-back failed; status area \"" + t.rowText(1, 57, 23) + "\"";
        return false;
    }
    for (int i = 0; i <= 0xFB; ++i)
        if (t->working[i] != written[i]) {
            *what = "byte " + std::to_string(i) + " differs after the read-back";
            return false;
        }
    if (sim->pager().eeprom != written.bytes) {
        *what = "the pager does not hold the written image";
        return false;
    }
    return true;
}

TEST(RealTimeLink, WritesAndReadsBackThroughTheRealClock) {
    std::string what;
    if (writeAndReadBack(&what)) return;
    // A machine busy with other work can delay a poll past a budget: one more try.
    std::cout << "[ note     ] the real-time link run failed (" << what << "); retrying once\n";
    RecordProperty("retried", what);
    ASSERT_TRUE(writeAndReadBack(&what)) << what;
}

}  // namespace
