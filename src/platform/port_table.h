#pragma once
// The table of parallel ports: what stands behind LPT1..LPT3 and each port's address,
// from RV417K_LPT1..RV417K_LPT3 or the system's /dev/parport0..2.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/link_clock.h"
#include "platform/port_lines.h"

constexpr int kPortCount = 3;

struct PortEntry {
    std::uint16_t address = 0;  ///< I/O base; 0 for an absent port
    std::unique_ptr<PortLines> lines;
    std::string name;  ///< what stands behind the port, for messages
};

struct PortTable {
    std::array<PortEntry, kPortCount> ports;

    std::uint16_t address(int index) const { return ports[static_cast<std::size_t>(index)].address; }
    PortLines* lines(int index) const { return ports[static_cast<std::size_t>(index)].lines.get(); }
    const std::string& name(int index) const { return ports[static_cast<std::size_t>(index)].name; }
};

/// Where the table's facts come from; the system probe reads the environment, /dev and
/// /proc, tests give their own.
struct PortProbe {
    std::function<const char*(const char* variable)> env;
    std::function<bool(const std::string& path)> exists;
    /// The I/O base of a ppdev device as the kernel reports it; 0 when it cannot be told.
    std::function<std::uint16_t(const std::string& device)> baseAddress;
    /// Sets up the port for a value beginning with "sim" (the simulated pager, which lives
    /// above the platform); unset: such values are refused.
    std::function<bool(int index, const std::string& value, LinkClock* clock, PortEntry* entry,
                       std::string* err)>
        simulated;
};
PortProbe systemPortProbe();

/// Builds the table. A bad variable gives false and a message naming it; nothing of the
/// terminal has been touched then. Simulated pagers run on `clock`.
bool buildPortTable(PortTable* table, LinkClock* clock, const PortProbe& probe, std::string* err);

/// The variable that sets up a port: RV417K_LPT1 for index 0.
std::string portVariableName(int index);

/// The value of a port's variable that switches the port off.
constexpr std::string_view kPortOffValue = "none";
/// Whether a port's variable holds that value.
bool switchesPortOff(const char* value);
/// Why a port switched off has none: "RV417K_LPT2=none switches it off".
std::string portSwitchedOffText(int index);

/// A path made absolute in the folder the program started in: the file browser changes the
/// working folder, and a relative pager file or device must not move with it.
std::string startFolderPath(const std::string& path);

/// The addresses a simulated pager shows on LPT1..LPT3, and a real port whose base the
/// kernel does not report.
constexpr std::array<std::uint16_t, kPortCount> kClassicPortAddresses{0x0378, 0x0278, 0x03BC};
