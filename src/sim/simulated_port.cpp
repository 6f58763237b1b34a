/*
 * Turns a port's "sim" value into a port table entry with a simulated pager behind it. The value
 * is parsed, a named file is loaded once as a trial, and only when both succeed is the entry
 * filled in. The probe carries this function to buildPortTable.
 */
#include "sim/simulated_port.h"

#include <memory>
#include <string_view>

#include "sim/pager_file.h"
#include "sim/sim_port_lines.h"

namespace {

// "sim", "sim:PATH", either with one ",fault=KIND".
bool parseSim(std::string_view value, std::string* path, PagerFault* fault, int* bits) {
    // The value must begin with "sim": its first three characters are dropped without being
    // compared.
    value.remove_prefix(3);
    constexpr std::string_view kFaultKey = ",fault=";
    // The first one: a second fault is refused as part of the first, not taken into the path.
    if (const auto f = value.find(kFaultKey); f != std::string_view::npos) {
        // In "sim:a.bin,fault=stopack=8" the fault parser gets "stopack=8" and the path becomes
        // "a.bin".
        if (!parsePagerFault(value.substr(f + kFaultKey.size()), fault, bits)) return false;
        value = value.substr(0, f);
    }
    if (value.empty()) return true;
    // A colon with no file name after it is refused, as is any other text directly after "sim".
    if (value[0] != ':' || value.size() == 1) return false;
    *path = std::string(value.substr(1));
    return true;
}

}  // namespace

bool setUpSimulatedPort(int index, const std::string& value, LinkClock* clock, PortEntry* entry,
                        std::string* err) {
    const std::string var = portVariableName(index);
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
        // The loaded bytes are thrown away, as claim reads the file again for each run; a missing
        // file is created here.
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

PortProbe systemPortProbeWithSimulator() {
    PortProbe probe = systemPortProbe();
    probe.simulated = setUpSimulatedPort;
    return probe;
}

bool buildSystemPortTable(PortTable* table, LinkClock* clock, std::string* err) {
    return buildPortTable(table, clock, systemPortProbeWithSimulator(), err);
}
