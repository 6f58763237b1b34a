// Any values of RV417K_LPT1..3: the table is built or refused with a message naming the
// variable. Built, each port is what its value says: nothing, the system's device, a device
// path made absolute, two lines of a GPIO chip at the classic address, or the simulated pager
// at its classic address with the fault and file the value names; anything else is refused.
//
// Input: the first byte says which /dev/parportN exist (bits 0..2) and whether the kernel
// tells their base (bit 3); then the values, separated by zero bytes; variables past the last
// value are unset. A '/' in a sim value becomes '_', and the table is built in a scratch folder,
// so that the pager files it names are made there and nowhere else.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/gpio_port_lines.h"
#include "platform/port_table.h"
#include "platform/ppdev_port_lines.h"
#include "sim/sim_port_lines.h"
#include "sim/simulated_port.h"

namespace {

struct StillClock : LinkClock {
    std::int64_t now() override { return 0; }
    void waitUntil(std::int64_t) override {}
};

constexpr std::uint16_t kKernelBase = 0x0FF0;

// A simulated pager's value as the variables are documented: "sim" or "sim:FILE", either
// followed by one ",fault=KIND"; KIND is noanswer, nowake, stopack=N (up to four digits),
// noretain or keeptail.
struct SimValue {
    bool wellFormed = false;
    std::string file;
    PagerFault fault = PagerFault::none;
    int stopAckBits = 0;
};

SimValue readSimValue(std::string_view v) {
    SimValue sim;
    v.remove_prefix(3);
    constexpr std::string_view kFault = ",fault=";
    if (const std::size_t f = v.find(kFault); f != std::string_view::npos) {
        const std::string_view kind = v.substr(f + kFault.size());
        v = v.substr(0, f);
        constexpr std::pair<std::string_view, PagerFault> kKinds[] = {{"noanswer", PagerFault::noAnswer},
                                                                      {"nowake", PagerFault::noWake},
                                                                      {"noretain", PagerFault::noRetain},
                                                                      {"keeptail", PagerFault::keepTail}};
        for (const auto& [name, fault] : kKinds)
            if (kind == name) sim.fault = fault;
        constexpr std::string_view kStopAck = "stopack=";
        if (kind.starts_with(kStopAck)) {
            const std::string_view n = kind.substr(kStopAck.size());
            if (n.empty() || n.size() > 4 || n.find_first_not_of("0123456789") != std::string_view::npos)
                return sim;
            sim.fault = PagerFault::stopAck;
            sim.stopAckBits = std::stoi(std::string(n));
        }
        if (sim.fault == PagerFault::none) return sim;
    }
    if (!v.empty()) {
        if (v.size() < 2 || v[0] != ':') return sim;
        sim.file = v.substr(1);
    }
    sim.wellFormed = true;
    return sim;
}

// Two GPIO lines as the variables are documented: "gpio:CHIP:OUT:IN", optionally followed by
// ",active-low"; CHIP holds a slash, OUT and IN are different numbers of up to four digits.
struct GpioValue {
    bool wellFormed = false;
    std::string chip;
    unsigned out = 0, in = 0;
    bool activeLow = false;
};

GpioValue readGpioValue(std::string_view v) {
    GpioValue gpio;
    v.remove_prefix(5);
    constexpr std::string_view kActiveLow = ",active-low";
    if (v.ends_with(kActiveLow)) {
        gpio.activeLow = true;
        v.remove_suffix(kActiveLow.size());
    }
    const auto number = [](std::string_view n, unsigned* out) {
        if (n.empty() || n.size() > 4 || n.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        *out = static_cast<unsigned>(std::stoul(std::string(n)));
        return true;
    };
    const std::size_t in = v.rfind(':');
    if (in == std::string_view::npos || !number(v.substr(in + 1), &gpio.in)) return gpio;
    const std::size_t out = v.rfind(':', in == 0 ? 0 : in - 1);
    if (out == std::string_view::npos || out >= in || !number(v.substr(out + 1, in - out - 1), &gpio.out))
        return gpio;
    gpio.chip = v.substr(0, out);
    gpio.wellFormed = gpio.chip.find('/') != std::string::npos && gpio.out != gpio.in;
    return gpio;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    using namespace std::string_literals;
    // The values of the port table tests.
    writeSeedsIfAsked(*argc, *argv,
                      {"\0"s,
                       "\5"s,
                       "\1\0"s,
                       "\1none"s,
                       "\0\0/dev/parport0\0./ppdev"s,
                       "\0sim\0sim,fault=noanswer\0sim:table.eeprom"s,
                       "\0sim,fault=stopack=12\0sim:table.eeprom,fault=keeptail\0sim,fault=nowake"s,
                       "\0\0\0sim,fault=noretain"s,
                       "\0lpt1"s,
                       "\0\0sim:"s,
                       "\0\0\0simulated"s,
                       "\0sim,fault=bogus"s,
                       "\0sim,fault=stopack"s,
                       "\0sim,fault=stopack=x"s,
                       "\0sim,fault=noretain=3"s,
                       "\0sim,fault=noanswer,fault=nowake"s,
                       "\0\0sim:p.eeprom,fault=noanswer,fault=nowake"s,
                       "\0sim:.."s,
                       "\0sim:./pager.eeprom\0dev/parport7"s,
                       "\x0fnone\0\0sim:a\0sim:a"s,
                       "\0gpio:/dev/gpiochip0:17:27\0\0gpio:/dev/gpiochip1:0:63,active-low"s,
                       "\0gpio:/dev/gpiochip0\0gpio:/dev/gpiochip0:17:x\0gpio:gpiochip0:1:2"s});
    makeScratchFolder("port_table");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    std::vector<std::string> values;
    std::string value;
    for (std::size_t i = 1; i <= size && values.size() < kPortCount; ++i) {
        if (i < size && data[i] != 0) {
            value += static_cast<char>(data[i]);
            continue;
        }
        if (value.starts_with("sim"))
            for (char& c : value)
                if (c == '/') c = '_';
        values.push_back(value);
        value.clear();
        if (i == size) break;
    }
    const auto valueOf = [&](int index) -> const char* {
        return static_cast<std::size_t>(index) < values.size()
                   ? values[static_cast<std::size_t>(index)].c_str()
                   : nullptr;
    };
    const auto deviceExists = [&](const std::string& path) {
        for (int i = 0; i < kPortCount; ++i)
            if (path == "/dev/parport" + std::to_string(i)) return (flags >> i & 1) != 0;
        return false;
    };
    const PortProbe probe{
        .env = [&](const char* variable) -> const char* {
            for (int i = 0; i < kPortCount; ++i)
                if (portVariableName(i) == variable) return valueOf(i);
            fuzzFailure("a variable that is not a port's", variable);
        },
        .exists = deviceExists,
        .baseAddress = [&](const std::string&) -> std::uint16_t { return flags & 8 ? kKernelBase : 0; },
        .simulated = setUpSimulatedPort,
    };
    const InScratchFolder inScratch;
    StillClock clock;
    PortTable table;
    std::string err;
    const bool built = buildPortTable(&table, &clock, probe, &err);

    // The ports up to the first refused one, or all three, are what their values say.
    int refused = -1;
    for (int i = 0; i < kPortCount && refused < 0; ++i) {
        const std::string v = valueOf(i) ? valueOf(i) : "";
        const std::uint16_t classic = kClassicPortAddresses[static_cast<std::size_t>(i)];
        const std::uint16_t deviceBase = flags & 8 ? kKernelBase : classic;
        PortLines* lines = table.lines(i);
        const auto* ppdev = dynamic_cast<PpdevPortLines*>(lines);
        const std::string what = portVariableName(i) + "=" + v;
        if (v.empty() || v == "none") {
            const bool device = v.empty() && (flags >> i & 1);
            FUZZ_CHECK(device ? ppdev && ppdev->device() == "/dev/parport" + std::to_string(i) : !lines,
                       what);
            FUZZ_CHECK(table.address(i) == (device ? deviceBase : 0), what);
        } else if (v.starts_with("sim")) {
            // A pager file that cannot be used refuses a well-formed value too.
            const SimValue sim = readSimValue(v);
            FUZZ_CHECK(lines || !built, what);
            FUZZ_CHECK(lines || sim.file.size() || !sim.wellFormed, "refused " + what);
            if (!lines) {
                refused = i;
                break;
            }
            auto* simulated = dynamic_cast<SimPortLines*>(lines);
            FUZZ_CHECK(simulated && sim.wellFormed, "accepted " + what);
            FUZZ_CHECK(simulated->pager().fault() == sim.fault &&
                           simulated->pager().stopAckBits() == sim.stopAckBits,
                       what);
            FUZZ_CHECK(simulated->path() == (sim.file.empty() ? "" : startFolderPath(sim.file)), what);
            FUZZ_CHECK(table.address(i) == classic, what);
            FUZZ_CHECK(table.name(i).starts_with("simulated pager"), what);
        } else if (v.starts_with("gpio:")) {
            const GpioValue gpio = readGpioValue(v);
            const auto* lines2 = dynamic_cast<GpioPortLines*>(lines);
            if (!gpio.wellFormed) {
                FUZZ_CHECK(!built && !lines, "accepted " + what);
                refused = i;
                break;
            }
            FUZZ_CHECK(lines2 && lines2->cable().chip == startFolderPath(gpio.chip) &&
                           lines2->cable().out == gpio.out && lines2->cable().in == gpio.in &&
                           lines2->cable().activeLow == gpio.activeLow,
                       what);
            FUZZ_CHECK(table.address(i) == classic, what);
        } else if (v.find('/') != std::string::npos) {
            FUZZ_CHECK(ppdev && ppdev->device() == startFolderPath(v) && ppdev->device().starts_with("/"),
                       what);
            FUZZ_CHECK(table.address(i) == deviceBase, what);
        } else {
            FUZZ_CHECK(!built, "accepted " + what);
            refused = i;
        }
    }
    if (built) {
        FUZZ_CHECK(refused < 0);
    } else {
        FUZZ_CHECK(refused >= 0, "refused without a bad value: " + err);
        const std::string var = portVariableName(refused);
        FUZZ_CHECK(err.starts_with(var + "=") || err.starts_with(var + ":"),
                   "the message does not name " + var + ": " + err);
    }
    clearFolder();
    return 0;
}
