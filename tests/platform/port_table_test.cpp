/*
 * Builds port tables from a made-up environment and compares the three resulting ports with tabled
 * expectations. FakeSystem stands in for the real system: its probe feeds variables, device paths
 * and base addresses to buildPortTable, which fills a PortTable or returns false with a message.
 * Successful tables go port by port through checkEntry or have the pager file they created read
 * back; refused ones must name the offending variable. The tests share no state, since each builds
 * its own scratch folder, clock and table.
 */
#include "platform/port_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/gpio_port_lines.h"
#include "platform/ppdev_port_lines.h"
#include "sim/factory_eeprom.h"
#include "sim/sim_port_lines.h"
#include "sim/simulated_port.h"
#include "support/scratch_folder.h"
#include "support/virtual_clock.h"

namespace {

// The three containers are the whole system as the table builder sees it, so the result does not
// depend on the machine's own variables or parallel ports.
struct FakeSystem {
    std::map<std::string, std::string> env;
    std::set<std::string> devices;
    std::map<std::string, std::uint16_t> bases;

    // The lambdas capture this, so the FakeSystem must stay alive and in place for as long as the
    // probe is used.
    PortProbe probe() {
        return PortProbe{
            .env = [this](const char* v) -> const char* {
                // A missing variable gives null, while one set to "" gives a pointer to an empty
                // string, so the builder can meet both forms. The pointer belongs to the map entry
                // and lasts until that entry is changed or erased.
                auto it = env.find(v);
                return it == env.end() ? nullptr : it->second.c_str();
            },
            .exists = [this](const std::string& p) { return devices.count(p) != 0; },
            .baseAddress = [this](const std::string& d) -> std::uint16_t {
                // Zero means that no base address is known; the builder then falls back to the
                // classic address of the slot, as the expectations for /dev/parport2 at 0x03BC
                // show.
                auto it = bases.find(d);
                return it == bases.end() ? 0 : it->second;
            },
            .simulated = setUpSimulatedPort,
        };
    }
};

enum class Kind { absent, ppdev, sim, gpio };

// The defaults describe a healthy pager, so a row spells out only what differs. GPIO rows use
// designated initializers because their fields come after fault and stopAck.
struct Expect {
    Kind kind;
    std::uint16_t address;
    // For GPIO entries this holds the path of the chip.
    std::string device = "";  // ppdev device, or sim file
    PagerFault fault = PagerFault::none;
    int stopAck = 0;
    unsigned out = 0, in = 0;  // gpio lines
    bool activeLow = false;
};

// The index i counts from zero, so i = 0 is traced as LPT1. A failed ASSERT leaves this function
// but not the calling test, so the remaining ports are still checked.
void checkEntry(const PortTable& t, int i, const Expect& e) {
    SCOPED_TRACE("LPT" + std::to_string(i + 1));
    EXPECT_EQ(t.address(i), e.address);
    PortLines* lines = t.lines(i);
    switch (e.kind) {
        case Kind::absent:
            EXPECT_EQ(lines, nullptr);
            break;
        case Kind::ppdev: {
            // The cast gives null both for a port of another type and for an absent one, so the
            // assertion covers both before p is used.
            auto* p = dynamic_cast<PpdevPortLines*>(lines);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->device(), e.device);
            EXPECT_EQ(lines->describe().kind, PortKind::ppdev);
            EXPECT_EQ(lines->describe().device, e.device);
            break;
        }
        case Kind::gpio: {
            auto* g = dynamic_cast<GpioPortLines*>(lines);
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->cable().chip, e.device);
            EXPECT_EQ(g->cable().out, e.out);
            EXPECT_EQ(g->cable().in, e.in);
            // Polarity is compared through cable() alone; the description below is checked for
            // kind, device and line numbers.
            EXPECT_EQ(g->cable().activeLow, e.activeLow);
            const PortDescription told = lines->describe();
            EXPECT_EQ(told.kind, PortKind::gpio);
            EXPECT_EQ(told.device, e.device);
            EXPECT_EQ(told.outLine, e.out);
            EXPECT_EQ(told.inLine, e.in);
            break;
        }
        case Kind::sim: {
            auto* s = dynamic_cast<SimPortLines*>(lines);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->path(), e.device);
            // Fault and bit count are compared for healthy pagers too: plain "sim" must show
            // PagerFault::none and 0, whereas "fault=stopack=12" must show stopAck and 12.
            EXPECT_EQ(s->pager().fault(), e.fault);
            EXPECT_EQ(s->pager().stopAckBits(), e.stopAck);
            EXPECT_EQ(lines->describe().kind, PortKind::simulated);
            EXPECT_EQ(lines->describe().device, e.device);
            break;
        }
    }
}

// With its variable unset, LPT1 looks for /dev/parport0, LPT2 for /dev/parport1 and LPT3 for
// /dev/parport2. A path given in a variable is taken even though the fake device set does not list
// it.
TEST(PortTable, TakesEachPortFromItsVariableOrTheParportDevice) {
    const ScratchFolder folder{ScratchFolder::Place::aside};
    // Two cases name this same file, so the later one can meet the file that the earlier one
    // created.
    const std::string file = folder.path("table.eeprom");
    struct Case {
        const char* label;
        std::map<std::string, std::string> env;
        std::set<std::string> devices;
        std::array<Expect, 3> expect;
    };
    const std::vector<Case> cases{
        {"nothing at all", {}, {}, {{{Kind::absent, 0}, {Kind::absent, 0}, {Kind::absent, 0}}}},
        {"parport devices of the system",
         {},
         {"/dev/parport0", "/dev/parport2"},
         {{{Kind::ppdev, 0x0378, "/dev/parport0"},
           {Kind::absent, 0},
           {Kind::ppdev, 0x03BC, "/dev/parport2"}}}},
        {"an empty value counts as unset",
         {{"RV417K_LPT1", ""}},
         {"/dev/parport0"},
         {{{Kind::ppdev, 0x0378, "/dev/parport0"}, {Kind::absent, 0}, {Kind::absent, 0}}}},
        {"none hides a device",
         {{"RV417K_LPT1", "none"}},
         {"/dev/parport0"},
         {{{Kind::absent, 0}, {Kind::absent, 0}, {Kind::absent, 0}}}},
        {"a device path, with the kernel's base address",
         {{"RV417K_LPT2", "/dev/parport0"}, {"RV417K_LPT3", "./ppdev"}},
         {},
         {{{Kind::absent, 0},
           {Kind::ppdev, 0x0378, "/dev/parport0"},
           {Kind::ppdev, 0x03BC, (std::filesystem::current_path() / "ppdev").string()}}}},
        {"simulated pagers show the classic addresses",
         {{"RV417K_LPT1", "sim"}, {"RV417K_LPT2", "sim,fault=noanswer"}, {"RV417K_LPT3", "sim:" + file}},
         {},
         {{{Kind::sim, 0x0378}, {Kind::sim, 0x0278, "", PagerFault::noAnswer}, {Kind::sim, 0x03BC, file}}}},
        {"every fault",
         {{"RV417K_LPT1", "sim,fault=stopack=12"},
          {"RV417K_LPT2", "sim:" + file + ",fault=keeptail"},
          {"RV417K_LPT3", "sim,fault=nowake"}},
         {},
         {{{Kind::sim, 0x0378, "", PagerFault::stopAck, 12},
           {Kind::sim, 0x0278, file, PagerFault::keepTail},
           {Kind::sim, 0x03BC, "", PagerFault::noWake}}}},
        {"two lines of GPIO chips, at the classic addresses",
         {{"RV417K_LPT1", "gpio:/dev/gpiochip0:17:27"},
          {"RV417K_LPT3", "gpio:/dev/gpiochip1:0:63,active-low"}},
         {"/dev/parport1"},
         {{{.kind = Kind::gpio, .address = 0x0378, .device = "/dev/gpiochip0", .out = 17, .in = 27},
           {Kind::ppdev, 0x0278, "/dev/parport1"},
           {.kind = Kind::gpio,
            .address = 0x03BC,
            .device = "/dev/gpiochip1",
            .out = 0,
            .in = 63,
            .activeLow = true}}}},
        {"noretain",
         {{"RV417K_LPT3", "sim,fault=noretain"}},
         {},
         {{{Kind::absent, 0}, {Kind::absent, 0}, {Kind::sim, 0x03BC, "", PagerFault::noRetain}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Just one device has a known base. LPT2 set to /dev/parport0 therefore expects 0x0378
        // from the probe instead of its classic 0x0278, while LPT3 set to ./ppdev gets 0 from the
        // probe and expects 0x03BC.
        FakeSystem sys{.env = c.env, .devices = c.devices, .bases = {{"/dev/parport0", 0x0378}}};
        VirtualClock clock;
        // Declared after the clock, the table is destroyed first, so the clock whose address it
        // was built with outlives it.
        PortTable table;
        std::string err;
        ASSERT_TRUE(buildPortTable(&table, &clock, sys.probe(), &err)) << err;
        for (int i = 0; i < 3; ++i) checkEntry(table, i, c.expect[static_cast<std::size_t>(i)]);
    }
}

TEST(PortTable, RefusesBadValuesNamingTheVariable) {
    const ScratchFolder folder{ScratchFolder::Place::aside};
    const std::filesystem::path dir = folder.path();
    const std::string shortFile = (dir / "short.eeprom").string();
    // The temporary stream closes at the end of this statement, so the nine bytes are in the file
    // before a table is built from it; a full image has 256.
    std::ofstream(shortFile) << "too short";
    const std::string fifo = (dir / "fifo.eeprom").string();
    // A plain blocking open of a FIFO for reading waits for a writer, and none ever comes here, so
    // a builder that waited would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);  // refused at once, not waited on
    const std::vector<std::pair<std::string, std::string>> cases{
        {"RV417K_LPT1", "lpt1"},
        {"RV417K_LPT2", "sim:"},
        {"RV417K_LPT3", "simulated"},
        {"RV417K_LPT1", "sim,fault=bogus"},
        {"RV417K_LPT1", "sim,fault=stopack"},
        {"RV417K_LPT1", "sim,fault=stopack=x"},
        {"RV417K_LPT1", "sim,fault=noretain=3"},
        {"RV417K_LPT1", "sim,fault=noanswer,fault=nowake"},
        {"RV417K_LPT2", "sim:" + (dir / "p.eeprom").string() + ",fault=noanswer,fault=nowake"},
        {"RV417K_LPT3", "sim:" + fifo},
        {"RV417K_LPT2", "sim:" + shortFile},
        {"RV417K_LPT3", "sim:" + dir.string()},
        {"RV417K_LPT1", "sim:" + (dir / "missing-folder" / "p.eeprom").string()},
        {"RV417K_LPT2", "gpio:/dev/gpiochip0"},
        {"RV417K_LPT2", "gpio:/dev/gpiochip0:17"},
        {"RV417K_LPT3", "gpio:/dev/gpiochip0:17:x"},
        {"RV417K_LPT1", "gpio:/dev/gpiochip0:17:17"},
        {"RV417K_LPT1", "gpio:/dev/gpiochip0:17:27,active-high"},
        {"RV417K_LPT1", "gpio:gpiochip0:17:27"},
    };
    for (const auto& [var, value] : cases) {
        SCOPED_TRACE(var + "=" + value);
        // One variable is set and no device exists, so the refusal must come from that value. The
        // checks below are EXPECTs, which lets the later values run after a failure.
        FakeSystem sys{.env = {{var, value}}, .devices = {}, .bases = {}};
        VirtualClock clock;
        PortTable table;
        std::string err;
        EXPECT_FALSE(buildPortTable(&table, &clock, sys.probe(), &err));
        EXPECT_NE(err.find(var), std::string::npos) << err;
    }
}

TEST(PortTable, CreatesAMissingPagerFileWithAValidFactoryImage) {
    const ScratchFolder folder{ScratchFolder::Place::aside};
    const std::filesystem::path file = folder.path("fresh.eeprom");
    FakeSystem sys{.env = {{"RV417K_LPT1", "sim:" + file.string()}}, .devices = {}, .bases = {}};
    VirtualClock clock;
    PortTable table;
    std::string err;
    ASSERT_TRUE(buildPortTable(&table, &clock, sys.probe(), &err)) << err;
    ASSERT_TRUE(std::filesystem::exists(file));
    // The table is still alive here, so the image must have reached the file by the time
    // buildPortTable returned, not on destruction.
    std::ifstream in(file, std::ios::binary);
    PagerEeprom bytes{};
    in.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
    // The buffer starts zeroed and a short read would leave its tail so; the count tells that
    // apart from wrong contents.
    EXPECT_EQ(in.gcount(), 256);
    EXPECT_EQ(bytes, factoryEeprom());
}

}  // namespace

namespace {
// The file browser moves the working folder; the ports must keep naming what they named at start.
TEST(PortTable, RelativePathsStayInTheFolderTheProgramStartedIn) {
    // Created before the table, because the expected paths below hold only if this folder is the
    // working folder when relative names are resolved.
    const ScratchFolder folder;
    const std::filesystem::path dir = folder.path();
    FakeSystem sys{.env = {{"RV417K_LPT1", "sim:./pager.eeprom"}, {"RV417K_LPT2", "dev/parport7"}},
                   .devices = {},
                   .bases = {}};
    VirtualClock clock;
    PortTable table;
    std::string err;
    ASSERT_TRUE(buildPortTable(&table, &clock, sys.probe(), &err)) << err;
    // The expected path is absolute and has lost its "./", so the comparison also covers
    // normalization of the name.
    checkEntry(table, 0, {Kind::sim, 0x0378, (dir / "pager.eeprom").string()});
    checkEntry(table, 1, {Kind::ppdev, 0x0278, (dir / "dev/parport7").string()});
}
}  // namespace
