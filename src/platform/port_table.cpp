#include "platform/port_table.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/ppdev_port_lines.h"
#include "platform/sim_port_lines.h"
#include "sim/pager_file.h"

namespace {
constexpr unsigned kPpdevMajor = 99;

struct FaultName {
    std::string_view name;
    PagerFault fault;
};
constexpr std::array kFaults{
    FaultName{"noanswer", PagerFault::noAnswer}, FaultName{"nowake", PagerFault::noWake},
    FaultName{"stopack", PagerFault::stopAck},   FaultName{"noretain", PagerFault::noRetain},
    FaultName{"keeptail", PagerFault::keepTail},
};

std::string variableName(int index) {
    return "RV417K_LPT" + std::to_string(index + 1);
}

bool parseCount(std::string_view s, int* out) {
    if (s.empty() || s.size() > 4) return false;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    *out = n;
    return true;
}

bool parseFault(std::string_view text, PagerFault* fault, int* bits) {
    std::string_view kind = text, arg;
    if (const auto eq = text.find('='); eq != std::string_view::npos) {
        kind = text.substr(0, eq);
        arg = text.substr(eq + 1);
    }
    for (const auto& f : kFaults) {
        if (f.name != kind) continue;
        *fault = f.fault;
        if (f.fault == PagerFault::stopAck) return parseCount(arg, bits);
        return arg.empty() && kind.size() == text.size();
    }
    return false;
}

// "sim", "sim:PATH", either with ",fault=KIND".
bool parseSim(std::string_view value, std::string* path, PagerFault* fault, int* bits) {
    value.remove_prefix(3);
    constexpr std::string_view kFaultKey = ",fault=";
    if (const auto f = value.rfind(kFaultKey); f != std::string_view::npos) {
        if (!parseFault(value.substr(f + kFaultKey.size()), fault, bits)) return false;
        value = value.substr(0, f);
    }
    if (value.empty()) return true;
    if (value[0] != ':' || value.size() == 1) return false;
    *path = std::string(value.substr(1));
    return true;
}

// The file browser changes the working folder, so a relative path is fixed to the folder
// the program was started in.
std::string startFolderPath(const std::string& path) {
    std::error_code ec;
    const auto full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

bool setUpPort(int index, const char* raw, LinkClock* clock, const PortProbe& probe, PortEntry* entry,
               std::string* err) {
    const std::string var = variableName(index);
    const std::string value = raw ? raw : "";
    if (value.empty()) {
        const std::string device = "/dev/parport" + std::to_string(index);
        if (!probe.exists(device)) return true;
        std::uint16_t base = probe.baseAddress(device);
        entry->address = base ? base : kClassicPortAddresses[static_cast<std::size_t>(index)];
        entry->lines = std::make_unique<PpdevPortLines>(device);
        entry->name = device;
        return true;
    }
    if (value == "none") return true;
    if (value.starts_with("sim")) {
        std::string path;
        PagerFault fault = PagerFault::none;
        int bits = 0;
        if (!parseSim(value, &path, &fault, &bits)) {
            *err = var + "=" + value +
                   ": expected sim or sim:FILE, optionally followed by ,fault=noanswer, nowake, stopack=N, "
                   "noretain or keeptail";
            return false;
        }
        if (!path.empty()) {
            path = startFolderPath(path);
            PagerEeprom check{};
            std::string why;
            if (!loadPagerFile(path, &check, &why)) {
                *err = var + ": " + why;
                return false;
            }
        }
        entry->address = kClassicPortAddresses[static_cast<std::size_t>(index)];
        entry->lines = std::make_unique<SimPortLines>(clock, fault, bits, path);
        entry->name = path.empty() ? "simulated pager" : "simulated pager (" + path + ")";
        return true;
    }
    if (value.find('/') != std::string::npos) {
        const std::string device = startFolderPath(value);
        std::uint16_t base = probe.baseAddress(device);
        entry->address = base ? base : kClassicPortAddresses[static_cast<std::size_t>(index)];
        entry->lines = std::make_unique<PpdevPortLines>(device);
        entry->name = device;
        return true;
    }
    *err = var + "=" + value + ": expected none, a ppdev device path such as /dev/parport0, sim or sim:FILE";
    return false;
}

std::uint16_t kernelBaseAddress(const std::string& device) {
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode) || major(st.st_rdev) != kPpdevMajor)
        return 0;
    std::ifstream in("/proc/sys/dev/parport/parport" + std::to_string(minor(st.st_rdev)) + "/base-addr");
    unsigned long base = 0;
    if (!(in >> base) || base > 0xFFFF) return 0;
    return static_cast<std::uint16_t>(base);
}
}  // namespace

PortProbe systemPortProbe() {
    return PortProbe{
        .env = [](const char* v) -> const char* { return std::getenv(v); },
        .exists =
            [](const std::string& p) {
                struct stat st {};
                return ::stat(p.c_str(), &st) == 0;
            },
        .baseAddress = kernelBaseAddress,
    };
}

bool buildPortTable(PortTable* table, LinkClock* clock, const PortProbe& probe, std::string* err) {
    for (int i = 0; i < kPortCount; ++i) {
        PortEntry& entry = table->ports[static_cast<std::size_t>(i)];
        entry = PortEntry{};
        if (!setUpPort(i, probe.env(variableName(i).c_str()), clock, probe, &entry, err)) return false;
    }
    return true;
}

bool buildPortTable(PortTable* table, LinkClock* clock, std::string* err) {
    return buildPortTable(table, clock, systemPortProbe(), err);
}
