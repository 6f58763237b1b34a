#pragma once
// A TestApp with a simulated pager on LPT1, in virtual time.

#include <memory>
#include <string>

#include "codeplug/codeplug_image.h"
#include "platform/port_table.h"
#include "sim/sim_port_lines.h"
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

/// A pager's EEPROM bytes as a code plug image, to read its fields.
inline CodeplugImage asImage(const PagerEeprom& e) {
    CodeplugImage img;
    img.bytes = e;
    return img;
}

/// Rows 2..24 (everything below the title and the status area), characters and attributes.
inline std::string desktop(const TextScreen& s) {
    std::string out;
    for (int r = 2; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c) {
            out += static_cast<char>(s.ch({r, c}));
            out += static_cast<char>(s.attr({r, c}));
        }
    return out;
}
