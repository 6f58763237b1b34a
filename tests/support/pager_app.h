#pragma once
// A TestApp with a simulated pager on LPT1, in virtual time.

#include <memory>

#include "platform/port_table.h"
#include "platform/sim_port_lines.h"
#include "support/test_app.h"

struct PagerApp : TestApp {
    PortTable ports;
    SimPortLines* sim = nullptr;

    explicit PagerApp(PagerFault fault = PagerFault::none, int stopAckBits = 0) {
        auto lines = std::make_unique<SimPortLines>(&clock, fault, stopAckBits, "");
        sim = lines.get();
        ports.ports[0] = PortEntry{.address = 0x0378, .lines = std::move(lines), .name = "simulated pager"};
        app->platform.ports = &ports;
    }
    SimulatedPager& pager() { return sim->pager(); }
    /// Puts other lines on a port (the table keeps them).
    template <class Lines>
    Lines* putLines(int index, std::unique_ptr<Lines> lines, std::uint16_t address = 0x0278) {
        Lines* p = lines.get();
        ports.ports[static_cast<std::size_t>(index)] =
            PortEntry{.address = address, .lines = std::move(lines), .name = "test lines"};
        return p;
    }
    /// The status area, row 1 columns 57..79.
    std::string status() const { return rowText(1, 57, 23); }
};
