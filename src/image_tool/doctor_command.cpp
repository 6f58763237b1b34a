/*
 * Looks at the ports one after another and turns what it learns into PortReports, from which the
 * exit code, the text and the JSON are all made. doctorCommand opens a PagerSession for the sake
 * of its port table, and examinePort takes each port from that table through the device, a trial
 * claim and, where a pager is expected, a test read. Each step runs only when the one before it
 * succeeded, and adds its findings to the same list. The first session stays alive through the
 * loop, because the PortLines pointers come from its table.
 */
#include "image_tool/doctor_command.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <vector>

#include "charset/control_escape.h"
#include "image_tool/device_findings.h"
#include "image_tool/doctor_report.h"
#include "image_tool/json_reports.h"
#include "image_tool/pager_session.h"
#include "platform/ppdev_port_lines.h"
#include "settings/number_text.h"

namespace {

/// A port's variable, from the test's probe or the environment.
const char* portVariableValue(const LinkEnvironment& env, int index) {
    const std::string var = portVariableName(index);
    // std::getenv gives null for an unset variable, so a value from here may be null as well as
    // empty.
    return env.probe ? env.probe->env(var.c_str()) : std::getenv(var.c_str());
}

// Says why the table has no lines for a port. The test for a switched-off port comes first,
// because such a value may be non-empty and would otherwise be reported as a plain setting. An
// empty variable counts as unset: index 1 then gives "no /dev/parport1".
std::string absentPortName(int index, const char* value) {
    const std::string var = portVariableName(index);
    if (switchesPortOff(value)) return "no port: " + portSwitchedOffText(index);
    if (value && *value) return "no port (" + var + "=" + value + ")";
    return "no port (no /dev/parport" + std::to_string(index) + ", and " + var + " is not set)";
}

// Pads to four upper-case digits, so 0x378 becomes "0x0378". Six characters and the terminator are
// the most a 16-bit value needs, which fits the eight bytes.
std::string addressText(std::uint16_t address) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", address);
    return text;
}

/// The device behind the port as this user meets it; a backend without one has nothing to look at.
bool examineDevice(const PortDescription& backend, std::vector<Finding>* found, ChipAccess* chip) {
    // Only the GPIO case passes `chip` on; for the other kinds it keeps the zeros it was made
    // with.
    switch (backend.kind) {
        case PortKind::ppdev:
            return examinePpdevDevice(backend.device, found);
        case PortKind::gpio:
            return examineGpioChip(
                GpioCable{.chip = backend.device, .out = backend.outLine, .in = backend.inLine}, found, chip);
        case PortKind::simulated:
        case PortKind::other:
            break;
    }
    // True lets examinePort go on to the claim, which is then the first test of such a port.
    return true;
}

/// Claims the port and gives it back at once, as a link run would take it.
bool tryClaim(PortLines& lines, const ChipAccess& chip, std::vector<Finding>* found) {
    std::string why;
    if (!lines.claim(&why)) {
        // The description is fetched after the failed claim, not reused from examinePort, since
        // claimFix works from the backend's account of that failure.
        found->push_back({"access", why, claimFix(lines.describe(), chip)});
        return false;
    }
    std::string ignored;
    // The port is given back before anything else happens, so that the test read can open a
    // session of its own on it. A message from the release is dropped and does not change the
    // result.
    lines.release(&ignored);
    found->push_back({"access", "this user may open and claim it", ""});
    if (lines.describe().sharedClaim)
        found->push_back({"note",
                          "another driver is registered on the port (the printer driver lp, as a\n"
                          "rule), so the claim is shared; it keeps off the lines during a transfer",
                          ""});
    return true;
}

// Chooses the advice for a test read that failed. examinePort reads only GPIO and simulated ports,
// so whatever is not GPIO here is simulated. A variable holding ",fault=" explains the failure by
// itself and is tried before the pager's file is blamed.
std::string failedTestReadFix(const PortDescription& backend, int index, const char* value) {
    if (backend.kind == PortKind::gpio)
        return "see that the pager is switched on and wired to line " + std::to_string(backend.outLine) +
               " (to it) and line " + std::to_string(backend.inLine) + " (from it) of " + backend.device +
               ",\nand that ,active-low is given exactly when the cable inverts the levels";
    // The null test must come first: a string_view cannot be built from a null pointer.
    if (value && std::string_view(value).find(",fault=") != std::string_view::npos)
        return "the simulated pager was told to fail (" + portVariableName(index) + "=" + value +
               "); drop its ,fault= to have it answer";
    return "the simulated pager's file holds an image that fails the tests; write a good\n"
           "one with `rv417k-image write --force FILE`, or remove the file for a new pager";
}

/// Reads the pager on the port, as `read` would.
TestRead readPagerOnPort(const LinkEnvironment& env, const LinkSwitches& link, int index,
                         const PortDescription& backend, std::vector<Finding>* found) {
    PagerSession session;
    // A copy, so that the caller's other switches, such as the speed, still apply while the port
    // is the one under examination.
    LinkSwitches one = link;
    one.portIndex = static_cast<std::uint8_t>(index);
    CodeplugImage image;
    std::ostringstream progress;
    std::string why;
    // Opening and reading share `why`, so the finding holds the message of whichever step failed;
    // the read is not tried after a failed open.
    if (!session.open(env, one, progress, Verbosity::quiet, false, &why) ||
        session.readImage(&image, &why) != LinkOutcome::ok) {
        found->push_back(
            {"test read", why, failedTestReadFix(backend, index, portVariableValue(env, index))});
        // An empty TestRead is still a value: examinePort stores it as a read that was made and
        // not answered, which exitCodeOf counts in `tested` but not in `answered`.
        return {};
    }
    TestRead read{.answered = true, .serial = sevenDigits(readSerialNumber(image))};
    found->push_back({"test read", "the pager answered, serial number " + read.serial, ""});
    return read;
}

/// Whether a kernel module is loaded (or built in with a parameter), as /sys/module shows it.
bool moduleLoaded(const LinkEnvironment& env, const std::string& name) {
    const std::string path = "/sys/module/" + name;
    // F_OK asks only whether the path exists, not whether this user may read it.
    return env.probe ? env.probe->exists(path) : ::access(path.c_str(), F_OK) == 0;
}

/// A port left without /dev/parportN while neither parallel port driver is loaded: loading them
/// is the first thing to try.
void lookForDrivers(const LinkEnvironment& env, int index, PortReport* report) {
    const char* value = portVariableValue(env, index);
    // A non-empty variable means the port was set by hand, so missing drivers do not explain its
    // absence. One loaded module of the two is enough to keep the advice back.
    if ((value && *value) || moduleLoaded(env, "parport_pc") || moduleLoaded(env, "ppdev")) return;
    report->findings.push_back(
        {"drivers", "neither parport_pc nor ppdev is loaded (/sys/module)",
         "sudo modprobe parport_pc ppdev, then `rv417k-image doctor` again; a machine\n"
         "without a parallel port gets none from them"});
}

// Builds the report of one port; index 0 is "LPT1". A port without lines returns early with
// present and usable both false, its name saying why. Otherwise present is true even if a later
// step fails, and that difference is what exitCodeOf looks for.
PortReport examinePort(const LinkEnvironment& env, const LinkSwitches& link, const PortTable& table,
                       int index) {
    PortReport report;
    report.port = "LPT" + std::to_string(index + 1);
    PortLines* lines = table.lines(index);
    if (!lines) {
        report.name = absentPortName(index, portVariableValue(env, index));
        lookForDrivers(env, index, &report);
        return report;
    }
    report.present = true;
    report.name = table.name(index);
    const PortDescription backend = lines->describe();
    // A port of kind ppdev whose path is not a ppdev node gets no address; the string stays empty,
    // which the JSON shows as null.
    if (backend.kind != PortKind::ppdev || isPpdevNode(backend.device))
        report.address = addressText(table.address(index));
    ChipAccess chip;
    // The order matters: examineDevice fills `chip` before tryClaim hands it to claimFix, and the
    // && skips the claim when the device has already been found unusable.
    report.usable =
        examineDevice(backend, &report.findings, &chip) && tryClaim(*lines, chip, &report.findings);
    // A cable of GPIO lines is there for a pager; a parallel port may have a printer on it.
    const bool pagerExpected = backend.kind == PortKind::simulated || backend.kind == PortKind::gpio;
    // Without a read testRead stays empty, so the port weighs neither way in the count of answers.
    if (report.usable && pagerExpected)
        report.testRead = readPagerOnPort(env, link, index, backend, &report.findings);
    return report;
}

// Ports that cannot be used outrank pagers that do not answer. With 2 present and 1 usable the
// result is kExitNoPort, whatever the reads gave; with 2 present, 2 usable, 1 tested and 0
// answered it is kExitNoAnswer.
int exitCodeOf(const std::vector<PortReport>& reports) {
    int present = 0, usable = 0, tested = 0, answered = 0;
    for (const PortReport& r : reports) {
        present += r.present;
        usable += r.usable;
        tested += r.testRead.has_value();
        answered += r.testRead && r.testRead->answered;
    }
    if (present == 0 || usable < present) return kExitNoPort;
    return answered < tested ? kExitNoAnswer : kExitOk;
}

/// A malformed variable keeps the table from being built: it is the one finding.
int reportMalformedVariable(const std::string& err, JsonResult& json, std::ostream& out) {
    // Takes the variable's name from the front of the message: "RV417K_LPT1=..." yields
    // "RV417K_LPT1". Without a '=' the whole message would be used.
    const std::string fix = "give " + err.substr(0, err.find('=')) +
                            " one of those values, or unset it for the system's own port";
    if (json.enabled())
        json.writer().key("fixes").beginArray().value(fix).endArray();
    else
        out << escapeControls(err) << "\n    fix: " << escapeControls(fix) << "\n";
    return json.finish(kExitNoPort, err);
}

int doctorCommand(const CommandArgs& args, ToolContext& ctx) {
    // Static, so that the reference below stays valid for the whole run when the context brings no
    // environment.
    static const LinkEnvironment kSystem;
    const LinkEnvironment& env = ctx.link ? *ctx.link : kSystem;
    JsonResult json(ctx, args.json);
    json.keys({"ports", "fixes", "note"});
    // The table as the screen program builds it, held while each port is looked at.
    PagerSession probe;
    LinkSwitches first = args.link;
    first.portIndex = 0;
    std::ostringstream quiet;
    std::string err;
    // Only an error that begins with "RV417K_" ends the run here; rfind with position 0 is a test
    // for that prefix. Another failure to open the first port is passed over, since the loop below
    // examines that port anyway and reports it with its findings. With -q the text goes to the
    // error stream, as standard output is to stay empty.
    if (!probe.open(env, first, quiet, Verbosity::quiet, false, &err) && err.rfind("RV417K_", 0) == 0)
        return reportMalformedVariable(err, json, ctx.verbosity == Verbosity::quiet ? ctx.err : ctx.out);

    std::vector<PortReport> reports;
    reports.reserve(kPortCount);
    for (int i = 0; i < kPortCount; ++i) reports.push_back(examinePort(env, args.link, probe.ports(), i));
    const int code = exitCodeOf(reports);
    if (!json.enabled()) {
        // The exit code is worked out before this test, so a quiet run still returns the full
        // verdict.
        if (ctx.verbosity != Verbosity::quiet) printDoctorText(ctx.out, reports);
        return code;
    }
    writeDoctorJson(json.writer(), reports);
    if (!anyPortPresent(reports)) json.field("note", std::string(kNoPortsNote));
    return json.finish(code);
}

}  // namespace

// The entry of the command, for the tool's table.
constexpr CommandInfo kDoctorCommand{
    .name = "doctor",
    .summary = "what stands behind LPT1..LPT3, and whether it may be used",
    .help =
        "For LPT1 to LPT3, says what stands behind each port as the programming program's port\n"
        "table sees it (RV417K_LPTn, else /dev/parport0..2), whether the device exists, whether\n"
        "this user may open and claim it, and if not why, with the fix (group lp, the printer\n"
        "driver lp holding the port, sudo modprobe ppdev, not a parallel port). For two lines of\n"
        "a GPIO chip: whether the chip exists and this user may open it, whether it has the two\n"
        "lines and they are free (and who holds them), with the fix. A simulated pager and the\n"
        "pager on GPIO lines get a test read at the speed of /Sn (a cable that inverts the levels\n"
        "without ,active-low, or the other way round, is named). Exit 0 when every port found may\n"
        "be used, 5 when none is found or one may not be used, 3 when a pager read does not\n"
        "answer. Every failure comes with a fix; a device that is no ppdev device gets no address.\n"
        "A port without /dev/parportN while neither parport_pc nor ppdev is loaded (/sys/module)\n"
        "names `sudo modprobe parport_pc ppdev`.\n"
        "With -q it prints nothing but errors: the exit code tells.\n"
        "\n"
        "JSON (--json): ports [{port, present, name, address (null for none), usable, findings\n"
        "[{topic, text}] as the lines of the text, fixes, test_read {answered, serial_number}\n"
        "or null}]; note when no port is found; exit_code, and reason for a malformed RV417K_LPTn.\n",
    .optionsHelp = "  --json          the findings as one JSON object\n",
    .takes = kEvery | options(Option::json),
    .speed = true,
    .run = doctorCommand};
