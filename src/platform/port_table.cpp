/*
 * Turns each port's variable into a table entry: an address, a backend and a name for messages.
 * The variable's text picks the backend, and an unset or empty one falls back to the system's
 * device of the same index. The outside facts come through the probe, so the same rules run on a
 * real system or on given values.
 */
#include "platform/port_table.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/gpio_port_lines.h"
#include "platform/ppdev_port_lines.h"

namespace {
bool setUpPort(int index, const char* raw, LinkClock* clock, const PortProbe& probe, PortEntry* entry,
               std::string* err) {
    const std::string var = portVariableName(index);
    const std::string value = raw ? raw : "";
    if (value.empty()) {
        const std::string device = "/dev/parport" + std::to_string(index);
        // No device is no error: the entry stays empty, with address 0 and null lines.
        if (!probe.exists(device)) return true;
        std::uint16_t base = probe.baseAddress(device);
        entry->address = base ? base : kClassicPortAddresses[static_cast<std::size_t>(index)];
        entry->lines = std::make_unique<PpdevPortLines>(device);
        entry->name = device;
        return true;
    }
    if (value == kPortOffValue) return true;
    // The prefixes are tested before the search for a slash below, since sim:FILE and gpio:CHIP
    // values may hold slashes themselves.
    if (value.starts_with("sim")) {
        if (!probe.simulated) {
            *err = var + "=" + value + ": the simulated pager is not available here";
            return false;
        }
        return probe.simulated(index, value, clock, entry, err);
    }
    if (value.starts_with("gpio:")) {
        GpioCable cable;
        if (!parseGpioCable(std::string_view(value).substr(5), &cable)) {
            *err = var + "=" + value + ": expected gpio:CHIP:OUT:IN, such as gpio:/dev/gpiochip0:17:27, " +
                   "optionally followed by ,active-low";
            return false;
        }
        cable.chip = startFolderPath(cable.chip);
        // Built while the cable still owns its chip path, which the move below gives away.
        entry->name = "GPIO " + cable.chip + " line " + std::to_string(cable.out) + " to the pager, line " +
                      std::to_string(cable.in) + " from it" + (cable.activeLow ? ", active low" : "");
        entry->address = kClassicPortAddresses[static_cast<std::size_t>(index)];
        entry->lines = std::make_unique<GpioPortLines>(std::move(cable));
        return true;
    }
    if (value.find('/') != std::string::npos) {
        const std::string device = startFolderPath(value);
        // Unlike the default device, one named outright is not checked for existence: it gets an
        // entry, and a missing node shows up when the port is claimed.
        std::uint16_t base = probe.baseAddress(device);
        entry->address = base ? base : kClassicPortAddresses[static_cast<std::size_t>(index)];
        entry->lines = std::make_unique<PpdevPortLines>(device);
        entry->name = device;
        return true;
    }
    *err = var + "=" + value +
           ": expected none, a ppdev device path such as /dev/parport0, gpio:CHIP:OUT:IN, sim or sim:FILE";
    return false;
}

std::uint16_t kernelBaseAddress(const std::string& device) {
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0 || !isPpdevNode(st)) return 0;
    // The minor number picks the kernel's entry, so a link or a renamed node still finds its own
    // port.
    std::ifstream in("/proc/sys/dev/parport/parport" + std::to_string(minor(st.st_rdev)) + "/base-addr");
    unsigned long base = 0;
    // Reads the first number as decimal: 888 gives 0x0378. A result of 0 makes the caller take the
    // classic address.
    if (!(in >> base) || base > 0xFFFF) return 0;
    return static_cast<std::uint16_t>(base);
}
}  // namespace

std::string portVariableName(int index) {
    return "RV417K_LPT" + std::to_string(index + 1);
}

bool switchesPortOff(const char* value) {
    // Compares the text exactly: "None" does not match, and setUpPort refuses it as a bad value.
    return value && value == kPortOffValue;
}

std::string portSwitchedOffText(int index) {
    return portVariableName(index) + "=" + std::string(kPortOffValue) + " switches it off";
}

std::string startFolderPath(const std::string& path) {
    std::error_code ec;
    // Works on the path's text, so the file need not exist: from /home/u, "../p" becomes /home/p.
    const auto full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

PortProbe systemPortProbe() {
    return PortProbe{
        .env = [](const char* v) -> const char* { return std::getenv(v); },
        .exists =
            [](const std::string& p) {
                struct stat st {};
                return ::stat(p.c_str(), &st) == 0;
            },
        .baseAddress = kernelBaseAddress,
        .simulated = nullptr,
    };
}

bool buildPortTable(PortTable* table, LinkClock* clock, const PortProbe& probe, std::string* err) {
    for (int i = 0; i < kPortCount; ++i) {
        PortEntry& entry = table->ports[static_cast<std::size_t>(i)];
        entry = PortEntry{};
        // Stops at the first bad variable; ports before it stay set up, and later ones keep what
        // they held.
        if (!setUpPort(i, probe.env(portVariableName(i).c_str()), clock, probe, &entry, err)) return false;
    }
    return true;
}
