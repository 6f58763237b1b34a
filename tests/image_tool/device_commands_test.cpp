// read, write, series and doctor through the device backends, against the port stand-in
// in virtual time: the same outcomes as through the simulated port, the port always given
// back at rest, and each way a device can fail named with its fix.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "codeplug/default_image.h"
#include "image_tool/link_tool.h"
#include "image_tool/pager_session.h"
#include "image_tool/tool_commands.h"
#include "image_tool/tool_run.h"
#include "sim/simulated_port.h"
#include "standin/port_standin.h"
#include "support/json_value.h"
#include "support/virtual_clock.h"

namespace {

constexpr const char* kDevice = "/dev/rv417k-standin0";
constexpr const char* kChip = "/dev/rv417k-gpiochip0";
const std::string kCable = std::string("gpio:") + kChip + ":5:6";

enum class Backend { sim, ppdev, gpio };
// The simulated port has to stay first: the comparison below takes the outcome at index 0 as the
// baseline for the others.
constexpr Backend kBackends[] = {Backend::sim, Backend::ppdev, Backend::gpio};

const char* nameOf(Backend b) {
    switch (b) {
        case Backend::sim:
            return "simulated port";
        case Backend::ppdev:
            return "ppdev stand-in";
        case Backend::gpio:
            return "GPIO stand-in";
    }
    return "";
}

/// rv417k-image in this process on a virtual clock, with LPT1 on the backend and the
/// pager's EEPROM in the file pager.eeprom.
struct DeviceTool : LinkTool {
    // Null for the simulated backend. As a member of the derived class it is destroyed before the
    // LinkTool base, so the clock whose address it was given outlives it.
    std::unique_ptr<ScopedStandin> standin;

    DeviceTool(Backend backend, const std::string& pagerFault = "", StandinFault fault = {})
        : LinkTool(pagerFault) {
        if (backend == Backend::sim) return;
        // Sharing the tool's clock keeps both sides of the line in one virtual time; with a clock
        // each, a wait in the tool would not advance the pager.
        StandinConfig c{.eepromPath = dir.path("pager.eeprom"), .fault = fault, .clock = &clock};
        // The fault text may set either of two fields: the kind of fault or, as in "stopack=100",
        // the count after which acknowledging stops. An empty text leaves both at their defaults.
        if (!pagerFault.empty()) parsePagerFault(pagerFault, &c.pagerFault, &c.stopAckBits);
        if (backend == Backend::ppdev) {
            c.ppdevPath = kDevice;
            vars["RV417K_LPT1"] = kDevice;
        } else {
            c.gpioChipPath = kChip;
            vars["RV417K_LPT1"] = kCable;
        }
        // Comes last because the configuration must already hold the path of the chosen backend.
        standin = std::make_unique<ScopedStandin>(c);
    }
    PortStandin& device() { return **standin; }

    /// The port given back after every run, at rest, with nothing left over.
    void expectPortAtRest() {
        // The simulated port keeps no such report, which lets a test call this for every backend
        // in its loop.
        if (!standin) return;
        (*standin)->finish();
        const StandinReport& r = (*standin)->report();
        // A ppdev port is counted in claims and a GPIO chip in line requests, so the sum covers
        // both. Without this check a run that never reached the device would pass the balance
        // checks below with 0 equal to 0.
        EXPECT_GT(r.claims + r.lineRequests, 0);
        EXPECT_EQ(r.claims, r.releases);
        EXPECT_EQ(r.lineRequests, r.lineReleases);
        EXPECT_EQ(r.opens, r.closes);
        // The expected level depends on the backend: after a ppdev run claims is above 0 and the
        // data register must rest at 0xFD, while a GPIO run makes no claims and leaves the
        // register at 0x00.
        EXPECT_EQ(r.data, r.claims ? 0xFD : 0x00);
        EXPECT_FALSE(r.gpioPcLine);
        EXPECT_TRUE(r.problems.empty()) << r.text();
    }
};

/// What a run came to: the exit code, the last line of the error stream (the result),
/// and the pager's image afterwards.
struct Outcome {
    int code;
    std::string result;
    CodeplugImage pager;
    bool operator==(const Outcome&) const = default;
};

// Trailing newlines are dropped first, so "a\nb\n\n" gives "b". Where no newline is left, rfind
// returns npos and npos + 1 wraps to 0, which yields the whole text; an empty text stays empty.
std::string lastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    return t.substr(t.rfind('\n') + 1);
}

// Each case runs once per backend with a tool and folder of its own, and the outcomes are
// collected in the order of kBackends. The simulated run then serves as the expected value, so the
// test holds no exit codes or messages itself and checks that the backends agree, not what they
// agree on.
TEST(DeviceCommands, ReadWriteAndSeriesComeOutAsThroughTheSimulatedPort) {
    struct Case {
        const char* label;
        std::string pagerFault;
        std::vector<std::string> args;  ///< FILE stands for dealer.eeprom, OUT for a.eeprom
        std::string input = "";
    };
    const Case cases[] = {
        {"read", "", {"read", "/S3", "-o", "OUT"}},
        {"write", "", {"write", "FILE", "/S1"}},
        {"series of two", "", {"series", "FILE", "--slot", "1:A1", "--count", "2"}, "\nagain\n"},
        {"read of a silent pager", "noanswer", {"read", "-o", "OUT"}},
        {"write to a pager that stops acknowledging", "stopack=100", {"write", "FILE", "/S3"}},
        {"write to a pager that keeps nothing", "noretain", {"write", "FILE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Outcome> outcomes;
        for (Backend b : kBackends) {
            SCOPED_TRACE(nameOf(b));
            // A new tool for each backend gives every run the same starting pager; a reused one
            // would hand the second backend the image the first one wrote.
            DeviceTool t(b, c.pagerFault);
            t.dir.writeImage("dealer.eeprom", dealerImage());
            // Copied because the placeholders are replaced by paths in this tool's folder, and the
            // next backend needs the placeholders again.
            std::vector<std::string> args = c.args;
            for (std::string& a : args) {
                if (a == "FILE") a = t.dir.path("dealer.eeprom");
                if (a == "OUT") a = t.dir.path("a.eeprom");
            }
            const ToolRun r = t.run(args, c.input);
            std::string result = lastLine(r.err);
            // Each tool has a folder of its own, so a result line that names a file would differ
            // between backends. Replacing the folder by DIR/ makes the lines comparable. One
            // occurrence is replaced, which is enough while a result line names a single path.
            if (const auto at = result.find(t.dir.path("")); at != std::string::npos)
                result.replace(at, t.dir.path("").size(), "DIR/");
            outcomes.push_back({r.code, result, t.pager()});
            // The file exists where a read succeeded; what was read must then be what the pager
            // holds. Failed reads and the writing commands skip this.
            if (t.dir.exists("a.eeprom")) {
                EXPECT_EQ(t.dir.readImage("a.eeprom"), t.pager());
            }
            t.expectPortAtRest();
        }
        // Starts at 1 because index 0 is the simulated port. The same index serves outcomes and
        // kBackends, as the loop above filled one in the order of the other.
        for (std::size_t i = 1; i < outcomes.size(); ++i) {
            SCOPED_TRACE(nameOf(kBackends[i]));
            EXPECT_EQ(outcomes[i].code, outcomes[0].code);
            EXPECT_EQ(outcomes[i].result, outcomes[0].result);
            EXPECT_TRUE(outcomes[i].pager == outcomes[0].pager);
        }
    }
}

TEST(DeviceCommands, APortThatCannotBeHadFailsWithExitFiveAndDoctorNamesTheFix) {
    const struct {
        const char* label;
        StandinFault fault;
        std::string reason;  ///< in the read's error and doctor's access line
        // Compared with the printed text, so a wrapped fix includes doctor's line break and the
        // nine blanks after it: four of indent and five for "fix: ".
        std::string fix;     ///< in doctor's output
    } cases[] = {
        {"no permission",
         {StandinFault::Stage::open, EACCES},
         "Permission denied",
         "fix: add the user to group lp (sudo usermod -aG lp $USER), then log in again"},
        {"the printer driver holds the port",
         {StandinFault::Stage::claim, EBUSY},
         "Device or resource busy",
         "the printer driver lp often\n         does (sudo rmmod lp)"},
        {"no driver",
         {StandinFault::Stage::claim, ENODEV},
         "No such device (no parallel port behind it",
         "load the drivers (sudo modprobe\n         parport_pc ppdev)"},
        {"not a parallel port",
         {StandinFault::Stage::claim, ENOTTY},
         "Inappropriate ioctl for device",
         "fix: /dev/rv417k-standin0 is not a parallel port; name a ppdev device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DeviceTool t(Backend::ppdev, "", c.fault);
        ToolRun r = t.run({"read", "/S3", "-o", t.dir.path("a.eeprom")});
        EXPECT_EQ(r.code, kExitNoPort);
        EXPECT_NE(r.err.find("[Error!    Read-Start]"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("rv417k-image: LPT1: cannot "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        // A port that fails before any data arrives must not leave an output file behind, not even
        // an empty one.
        EXPECT_FALSE(t.dir.exists("a.eeprom"));

        t.dir.writeImage("dealer.eeprom", dealerImage());
        // The image file is valid, so the exit code can come from the port and not from a bad
        // input.
        r = t.run({"write", t.dir.path("dealer.eeprom"), "/S3"});
        EXPECT_EQ(r.code, kExitNoPort);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;

        r = t.run({"doctor"});
        EXPECT_EQ(r.code, kExitNoPort);
        EXPECT_NE(r.out.find(c.reason), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.fix), std::string::npos) << r.out;
        t.device().finish();
        // expectPortAtRest() does not fit here, since it demands at least one claim and a port
        // that fails at opening has none. Equal counts still show that nothing was left claimed.
        EXPECT_EQ(t.device().report().claims, t.device().report().releases);
        EXPECT_TRUE(t.device().report().problems.empty()) << t.device().report().text();
    }
}

// Here the fault hits the request for exclusive use, not the claim. The tool is expected to go on
// with a shared claim, so doctor and read both succeed and doctor adds a note where the other
// faults get an error.
TEST(DeviceCommands, DoctorSaysWhenTheClaimIsSharedWithThePrinterDriver) {
    DeviceTool t(Backend::ppdev, "", {StandinFault::Stage::exclusive, ENXIO});
    ToolRun r = t.run({"doctor"});
    EXPECT_EQ(r.code, kExitOk) << r.out;
    EXPECT_NE(r.out.find("LPT1: /dev/rv417k-standin0, address 0x0378\n"
                         "    device: /dev/rv417k-standin0, mode 0660, group "),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("access: this user may open and claim it\n    note: another driver is registered"),
              std::string::npos)
        << r.out;
    r = t.run({"read", "/S3", "-o", t.dir.path("a.eeprom")});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(t.device().report().sharedClaims, 2);
    t.expectPortAtRest();
}

// The GPIO counterpart of the ppdev test above. A case may look for several pieces of doctor's
// output, because the state of each line and the fix stand in different places of the text.
TEST(DeviceCommands, GpioLinesThatCannotBeHadFailWithExitFiveAndDoctorNamesTheFix) {
    const struct {
        const char* label;
        StandinFault fault;
        std::string cable;
        std::vector<std::string> found;  ///< in doctor's output
    } cases[] = {
        {"no permission",
         {StandinFault::Stage::open, EACCES},
         kCable,
         {"    access: this user may not open it (Permission denied)\n    fix: "}},
        {"a line held by a kernel driver",
         {StandinFault::Stage::claim, EBUSY},
         kCable,
         {"    line 5 (to the pager): in use by \"w1-gpio\"\n    line 6 (from the pager): in use by "
          "\"w1-gpio\"\n",
          "Device or resource busy", "fix: a line is held by the consumer named above"}},
        {"not a GPIO chip",
         {StandinFault::Stage::claim, ENOTTY},
         kCable,
         {"cannot use /dev/rv417k-gpiochip0: Inappropriate ioctl for device (not a GPIO chip)",
          "fix: /dev/rv417k-gpiochip0 is not a GPIO chip; `ls /dev/gpiochip*` lists"}},
        {"a line the chip does not have",
         {},
         std::string("gpio:") + kChip + ":5:40",
         {"    chip: rv417k-gpiochip0 \"rv417k stand-in\", 32 lines\n    line 5 (to the pager): free, named "
          "GPIO5\n"
          "    line 40 (from the pager): not on the chip\n",
          "fix: name lines the chip has (0 to 31) in RV417K_LPTn"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DeviceTool t(Backend::gpio, "", c.fault);
        // Replaces the cable the constructor set, and so must come before the first run.
        t.vars["RV417K_LPT1"] = c.cable;
        ToolRun r = t.run({"read", "/S3", "-o", t.dir.path("a.eeprom")});
        EXPECT_EQ(r.code, kExitNoPort);
        EXPECT_NE(r.err.find("[Error!    Read-Start]"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("rv417k-image: LPT1: cannot "), std::string::npos) << r.err;
        r = t.run({"doctor"});
        EXPECT_EQ(r.code, kExitNoPort);
        // The searched text stops before the second line number, which is 6 in three cases and 40
        // in the last.
        EXPECT_NE(r.out.find("LPT1: GPIO /dev/rv417k-gpiochip0 line 5 to the pager, line "),
                  std::string::npos)
            << r.out;
        for (const std::string& f : c.found)
            EXPECT_NE(r.out.find(f), std::string::npos) << f << " in\n" << r.out;
        t.device().finish();
        EXPECT_EQ(t.device().report().lineRequests, t.device().report().lineReleases);
        EXPECT_TRUE(t.device().report().problems.empty()) << t.device().report().text();
    }
}

/// A port as doctor's text shows it: its first line, and each "    topic: text" below it with
/// the lines that continue it joined by one blank.
struct TextPort {
    std::string head;
    // A vector of pairs and not a map, because the order matters for the comparison and a topic
    // such as "fix" can occur more than once in a port.
    std::vector<std::pair<std::string, std::string>> findings;
};

// Undoes doctor's layout so that it can be compared with the JSON. A line starting with LPT opens
// a port, one with exactly four blanks opens a finding, and one with more continues the last
// finding: "    note: a" followed by "          b" becomes the pair note, "a b".
std::vector<TextPort> portsOfText(const std::string& text) {
    std::vector<TextPort> ports;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("LPT")) {
            ports.push_back({line, {}});
        } else if (ports.empty() || !line.starts_with("    ")) {
            break;  // the note of a machine without ports
        } else if (line[4] != ' ') {
            // The first ": " divides topic and text, so later colons stay in the text. In "
            // fix: x" the colon is at 7, which gives three characters of topic from 4 and the text
            // from 9.
            const std::size_t colon = line.find(": ");
            ports.back().findings.emplace_back(line.substr(4, colon - 4), line.substr(colon + 2));
        } else {
            // Relies on a finding having been opened before any continuation line, since back() on
            // an empty vector is undefined.
            ports.back().findings.back().second += " " + line.substr(line.find_first_not_of(' '));
        }
    }
    return ports;
}

// Neither output is compared with a fixed text: each checks the other, so a finding, fix or
// address that one form drops or words differently shows up. The cases cover ports that work,
// ports that fail and machines without any.
TEST(DeviceCommands, DoctorsTextAndJsonTellTheSameOfEveryPort) {
    const struct {
        const char* label;
        Backend backend;
        StandinFault fault;
        std::map<std::string, std::string> vars;  ///< over the tool's own
        std::string pagerFault = "";
    } cases[] = {
        {"a simulated pager that answers, one that does not, a missing device",
         Backend::sim,
         {},
         {{"RV417K_LPT2", "sim,fault=nowake"}, {"RV417K_LPT3", "/dev/rv417k-no-such-port"}}},
        {"/dev/null, a folder, none", Backend::sim, {}, {{"RV417K_LPT1", "/dev/null"}, {"RV417K_LPT2", "/"}}},
        {"a GPIO chip that is not there, one that is no chip",
         Backend::sim,
         {},
         {{"RV417K_LPT1", "gpio:/dev/rv417k-no-chip:5:6"}, {"RV417K_LPT2", "gpio:/dev/null:5:6"}}},
        {"no port at all", Backend::sim, {}, {{"RV417K_LPT1", "none"}}},
        {"ppdev without permission", Backend::ppdev, {StandinFault::Stage::open, EACCES}, {}},
        {"ppdev held by the printer driver", Backend::ppdev, {StandinFault::Stage::claim, EBUSY}, {}},
        {"ppdev shared with the printer driver", Backend::ppdev, {StandinFault::Stage::exclusive, ENXIO}, {}},
        {"ppdev failing its own way", Backend::ppdev, {StandinFault::Stage::claim, EIO}, {}},
        {"GPIO lines held by a driver", Backend::gpio, {StandinFault::Stage::claim, EBUSY}, {}},
        {"GPIO line not on the chip",
         Backend::gpio,
         {},
         {{"RV417K_LPT1", "gpio:/dev/rv417k-gpiochip0:5:40"}}},
        {"GPIO that answers", Backend::gpio, {}, {{"RV417K_LPT2", "sim"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DeviceTool t(c.backend, c.pagerFault, c.fault);
        // Set after construction, so a case can override the RV417K_LPT1 that DeviceTool chose or
        // add further ports beside it.
        for (const auto& [var, value] : c.vars) t.vars[var] = value;
        const ToolRun text = t.run({"doctor"});
        const ToolRun json = t.run({"doctor", "--json"});
        EXPECT_EQ(text.code, json.code);
        JsonValue v;
        std::string err;
        // An ASSERT, because nothing below means anything on a document that did not parse.
        ASSERT_TRUE(parseJson(json.out, &v, &err)) << err << json.out;
        EXPECT_EQ(v["exit_code"].number, json.code);
        const std::vector<TextPort> ports = portsOfText(text.out);
        // Also an ASSERT: the loop indexes both lists with the same i.
        ASSERT_EQ(ports.size(), v["ports"].items.size()) << text.out;
        for (std::size_t i = 0; i < ports.size(); ++i) {
            const JsonValue& port = v["ports"][i];
            SCOPED_TRACE(port["port"].string);
            const JsonValue& address = port["address"];
            // The text form leaves the address out where JSON has null, so the head is either
            // "LPT1: name" or "LPT1: name, address 0x0378".
            EXPECT_EQ(ports[i].head,
                      port["port"].string + ": " + port["name"].string +
                          (address.kind == JsonValue::Kind::null ? "" : ", address " + address.string));
            std::vector<std::pair<std::string, std::string>> findings;
            std::vector<std::string> fixes;
            for (const JsonValue& f : port["findings"].items) {
                findings.emplace_back(f["topic"].string, f["text"].string);
                // Fixes are gathered from the findings in their order, to be held against the
                // separate "fixes" list, which must repeat them exactly.
                if (f["topic"].string == "fix") fixes.push_back(f["text"].string);
            }
            EXPECT_EQ(ports[i].findings, findings) << text.out;
            std::vector<std::string> listed;
            for (const JsonValue& f : port["fixes"].items) listed.push_back(f.string);
            EXPECT_EQ(listed, fixes);
            // States that usable implies present. With usable true and present false the left side
            // is false and the right side true, which fails; any other combination passes.
            EXPECT_EQ(port["usable"].boolean && port["present"].boolean, port["usable"].boolean);
        }
        // The key must be there even when its value is null, so that a reader of the JSON need not
        // test for it.
        EXPECT_TRUE(v.has("note"));
        EXPECT_EQ(v["note"].kind != JsonValue::Kind::null,
                  text.out.find("This machine has no parallel port") != std::string::npos);
    }
}

TEST(DeviceCommands, AnInvertingCableWorksOnlyWithActiveLowLines) {
    for (const bool activeLow : {false, true}) {
        SCOPED_TRACE(activeLow ? "active low" : "active high");
        ToolFolder dir;
        VirtualClock clock;
        std::map<std::string, std::string> vars{{"RV417K_LPT1", kCable + (activeLow ? ",active-low" : "")}};
        PortProbe probe{
            .env = [&](const char* v) -> const char* {
                const auto it = vars.find(v);
                // Null for a variable that is not set, as getenv does. The pointer refers into
                // vars, which must therefore outlive the run and stay unchanged during it.
                return it == vars.end() ? nullptr : it->second.c_str();
            },
            .exists = [](const std::string&) { return false; },
            .baseAddress = [](const std::string&) -> std::uint16_t { return 0; },
            .simulated = nullptr,
        };
        LinkEnvironment env{.clock = &clock, .probe = &probe};
        // Declared after the clock it points to, so it is destroyed first. It shares that clock
        // with the tool's environment.
        ScopedStandin standin(StandinConfig{.gpioChipPath = kChip, .cableInverts = true, .clock = &clock});
        const ToolRun r = runTool({"read", "/S3", "-o", dir.path("a.eeprom")}, "", &env);
        // With the wrong polarity the lines can still be requested, so the failure is that of a
        // silent pager and not kExitNoPort.
        EXPECT_EQ(r.code, activeLow ? kExitOk : kExitNoAnswer) << r.err;
        // Without it the rest level of the PC line reaches the pager high.
        const std::vector<std::string> problems =
            activeLow ? std::vector<std::string>{}
                      : std::vector<std::string>{"the lines were released with the PC line high"};
        EXPECT_EQ(standin->report().problems, problems) << standin->report().text();
    }
}

}  // namespace
