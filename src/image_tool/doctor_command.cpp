#include "image_tool/doctor_command.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <tuple>
#include <vector>

#include "image_tool/json_reports.h"
#include "image_tool/number_text.h"
#include "image_tool/pager_session.h"
#include "platform/gpio_port_lines.h"
#include "platform/ppdev_port_lines.h"

namespace {

std::string groupName(gid_t gid) {
    if (const group* g = ::getgrgid(gid)) return g->gr_name;
    return std::to_string(gid);
}

bool userInGroup(gid_t gid) {
    if (::getegid() == gid) return true;
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
    for (int i = 0; i < n; ++i)
        if (groups[static_cast<std::size_t>(i)] == gid) return true;
    return false;
}

std::string modeText(const struct stat& st) {
    char mode[16];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return mode;
}

/// The device node as this user meets it. False when it cannot be used, with the fix.
bool describeDevice(std::ostream& out, const std::string& device) {
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0) {
        out << "    device: " << device << " does not exist (" << std::strerror(errno) << ")\n"
            << "    fix: load the parallel port drivers (sudo modprobe parport_pc ppdev), or name another\n"
            << "         device in RV417K_LPTn\n";
        return false;
    }
    if (!S_ISCHR(st.st_mode)) {
        out << "    device: " << device << " is not a character device\n"
            << "    fix: name a ppdev device (/dev/parport0, ...) in RV417K_LPTn\n";
        return false;
    }
    out << "    device: " << device << ", mode " << modeText(st) << ", group " << groupName(st.st_gid);
    if (major(st.st_rdev) != kPpdevMajor)
        out << ", not a ppdev device (major " << major(st.st_rdev) << ", where ppdev has " << kPpdevMajor
            << ")";
    out << "\n";
    if (::access(device.c_str(), R_OK | W_OK) != 0) {
        out << "    access: this user may not open it (" << std::strerror(errno) << ")\n";
        if (!userInGroup(st.st_gid))
            out << "    fix: add the user to group " << groupName(st.st_gid) << " (sudo usermod -aG "
                << groupName(st.st_gid) << " $USER), then log in again\n";
        return false;
    }
    return true;
}

/// The fix for a ppdev device that could not be opened or claimed.
void ppdevFix(std::ostream& out, const PortDescription& port) {
    switch (port.lastFault) {
        case PortFault::busy:
            out << "    fix: another driver or program holds the port; the printer driver lp often\n"
                << "         does (sudo rmmod lp), or close the program that uses it\n";
            break;
        case PortFault::noDriver:
        case PortFault::missing:
            out << "    fix: no parallel port stands behind the device: load the drivers (sudo modprobe\n"
                << "         parport_pc ppdev), and see that the port is enabled in the BIOS set-up\n";
            break;
        case PortFault::notAPort:
            out << "    fix: " << port.device << " is not a parallel port; name a ppdev device\n"
                << "         (/dev/parport0, ...) in RV417K_LPTn\n";
            break;
        case PortFault::permission:
            out << "    fix: add the user to group lp (sudo usermod -aG lp $USER), then log in again\n";
            break;
        case PortFault::none:
        case PortFault::noLine:
        case PortFault::other:
            break;
    }
}

constexpr const char* kChipMissingFix =
    "    fix: `ls /dev/gpiochip*` lists the GPIO chips (a USB GPIO adapter needs its kernel driver\n"
    "         loaded); name one in RV417K_LPTn\n";

/// The fix for a GPIO chip this user may not open: the chip's group, or a group to give it.
void gpioPermissionFix(std::ostream& out, gid_t gid) {
    if (gid != 0) {
        if (!userInGroup(gid))
            out << "    fix: add the user to group " << groupName(gid) << " (sudo usermod -aG "
                << groupName(gid) << " $USER), then log in again\n";
        return;
    }
    out << "    fix: the chip belongs to root alone; give it a group with a udev rule, for example\n"
           "         SUBSYSTEM==\"gpio\", KERNEL==\"gpiochip*\", GROUP=\"plugdev\", MODE=\"0660\"\n"
           "         in /etc/udev/rules.d/60-gpiochip.rules, and add the user to group plugdev\n";
}

/// The fix for a GPIO cable whose lines could not be had.
void gpioFix(std::ostream& out, const GpioCable& cable, PortFault fault, gid_t gid, unsigned lines) {
    switch (fault) {
        case PortFault::permission:
            gpioPermissionFix(out, gid);
            break;
        case PortFault::busy:
            out << "    fix: a line is held by the consumer named above: end the program that holds it, "
                   "free\n"
                   "         the pins from the kernel driver that has them (on a Raspberry Pi, the "
                   "device-tree\n"
                   "         overlay in /boot/config.txt), or wire the cable to free lines\n";
            break;
        case PortFault::noLine:
            out << "    fix: name lines the chip has (0 to " << (lines ? lines - 1 : 0)
                << ") in RV417K_LPTn\n";
            break;
        case PortFault::notAPort:
            out << "    fix: " << cable.chip << " is not a GPIO chip; " << (kChipMissingFix + 9);
            break;
        case PortFault::missing:
        case PortFault::noDriver:
            out << kChipMissingFix;
            break;
        case PortFault::none:
        case PortFault::other:
            break;
    }
}

/// The chip as this user meets it, and the cable's two lines on it. False when it cannot be
/// used, with the fix; *gid is the chip's group.
bool describeChip(std::ostream& out, const GpioCable& cable, gid_t* gid, unsigned* lineCount) {
    struct stat st {};
    if (::stat(cable.chip.c_str(), &st) != 0) {
        out << "    chip: " << cable.chip << " does not exist (" << std::strerror(errno) << ")\n"
            << kChipMissingFix;
        return false;
    }
    if (!S_ISCHR(st.st_mode)) {
        out << "    chip: " << cable.chip << " is not a character device\n" << kChipMissingFix;
        return false;
    }
    *gid = st.st_gid;
    out << "    chip: " << cable.chip << ", mode " << modeText(st) << ", group " << groupName(st.st_gid)
        << "\n";
    if (::access(cable.chip.c_str(), R_OK | W_OK) != 0) {
        out << "    access: this user may not open it (" << std::strerror(errno) << ")\n";
        gpioPermissionFix(out, st.st_gid);
        return false;
    }
    GpioChipFacts facts;
    std::string why;
    PortFault fault = PortFault::none;
    if (!inspectGpioChip(cable, &facts, &fault, &why)) {
        out << "    access: " << why << "\n";
        gpioFix(out, cable, fault, st.st_gid, 0);
        return false;
    }
    *lineCount = facts.lines;
    out << "    chip: " << facts.name << " \"" << facts.label << "\", " << facts.lines << " lines\n";
    for (const auto& [offset, line, role] : {std::tuple{cable.out, &facts.out, "to the pager"},
                                             std::tuple{cable.in, &facts.in, "from the pager"}}) {
        out << "    line " << offset << " (" << role << "): ";
        if (offset >= facts.lines)
            out << "not on the chip\n";
        else if (line->used)
            out << "in use by \"" << line->consumer << "\"\n";
        else
            out << "free" << (line->name.empty() ? "" : ", named " + line->name) << "\n";
    }
    return true;
}

}  // namespace

namespace {

/// What doctor found on one port: the text it prints, and the facts --json gives.
struct PortReport {
    std::string port;
    bool present = false;
    std::string name;
    std::string address;  ///< empty: none to show
    bool usable = false;
    bool simulated = false;
    bool answered = false;
    std::string serial;  ///< of a test read that the pager answered
    std::string text;    ///< the lines below the first, as doctor prints them
};

/// The lines "    topic: text" of a port (continued on lines that start with more blanks).
void addFindings(JsonWriter& j, const std::string& text) {
    std::vector<std::pair<std::string, std::string>> found;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        const std::size_t colon = line.find(": ");
        if (line.rfind("    ", 0) == 0 && line.size() > 4 && line[4] != ' ' && colon != std::string::npos) {
            found.emplace_back(line.substr(4, colon - 4), line.substr(colon + 2));
        } else if (!found.empty()) {
            std::size_t first = line.find_first_not_of(' ');
            if (first != std::string::npos) found.back().second += " " + line.substr(first);
        }
    }
    j.key("findings").beginArray();
    for (const auto& [topic, what] : found)
        j.beginObject().field("topic", topic).field("text", what).endObject();
    j.endArray();
    j.key("fixes").beginArray();
    for (const auto& [topic, what] : found)
        if (topic == "fix") j.value(what);
    j.endArray();
}

}  // namespace

int doctorCommand(const CommandArgs& args, ToolContext& ctx) {
    static const LinkEnvironment kSystem;
    const LinkEnvironment& env = ctx.link ? *ctx.link : kSystem;
    JsonResult json(ctx, args.json);
    PagerSession probe;
    std::string err;
    // The table as the screen program builds it; a malformed variable is the first finding.
    LinkSwitches first = args.link;
    first.portIndex = 0;
    std::ostringstream quiet;
    if (!probe.open(env, first, quiet, Verbosity::quiet, false, &err) && err.rfind("RV417K_", 0) == 0) {
        const std::string fix = "fix: give " + err.substr(0, err.find('=')) +
                                " one of those values, or unset it for the system's own port";
        if (!json.enabled()) ctx.out << err << "\n    " << fix << "\n";
        if (json.enabled()) json.writer().key("fixes").beginArray().value(fix.substr(5)).endArray();
        return json.finish(kExitNoPort, err);
    }

    PortTable& table = probe.ports();
    std::vector<PortReport> reports;
    for (int i = 0; i < kPortCount; ++i) {
        PortReport& report = reports.emplace_back();
        report.port = "LPT" + std::to_string(i + 1);
        std::ostringstream out;
        PortLines* lines = table.lines(i);
        const std::string var = "RV417K_" + report.port;
        const char* value = env.probe ? env.probe->env(var.c_str()) : std::getenv(var.c_str());
        if (!lines) {
            if (switchesPortOff(value))
                report.name = "no port: " + portSwitchedOffText(i);
            else if (value && *value)
                report.name = "no port (" + var + "=" + value + ")";
            else
                report.name =
                    "no port (no /dev/parport" + std::to_string(i) + ", and " + var + " is not set)";
            continue;
        }
        report.present = true;
        report.name = table.name(i);
        bool ok = true;
        std::string why;
        const PortDescription backend = lines->describe();
        const bool ppdev = backend.kind == PortKind::ppdev, gpio = backend.kind == PortKind::gpio;
        const GpioCable cable{.chip = backend.device, .out = backend.outLine, .in = backend.inLine};
        if (!ppdev || isPpdevNode(backend.device)) {
            char address[8];
            std::snprintf(address, sizeof address, "0x%04X", table.address(i));
            report.address = address;
        }
        gid_t chipGroup = 0;
        unsigned chipLines = 0;
        if (ppdev) ok = describeDevice(out, backend.device);
        if (gpio) ok = describeChip(out, cable, &chipGroup, &chipLines);
        if (ok) {
            if (lines->claim(&why)) {
                std::string ignored;
                lines->release(&ignored);
                out << "    access: this user may open and claim it\n";
                if (ppdev && lines->describe().sharedClaim)
                    out << "    note: another driver is registered on the port (the printer driver lp, as a\n"
                           "          rule), so the claim is shared; it keeps off the lines during a "
                           "transfer\n";
            } else {
                out << "    access: " << why << "\n";
                const std::size_t before = out.str().size();
                const PortDescription failed = lines->describe();
                if (ppdev) ppdevFix(out, failed);
                if (gpio) gpioFix(out, cable, failed.lastFault, chipGroup, chipLines);
                if (out.str().size() == before)
                    out << "    fix: the reason above is the kernel's; `sudo dmesg | tail` shows what it "
                           "says of\n"
                           "         the port, and `rv417k-image doctor` again once that is mended\n";
                ok = false;
            }
        }
        report.usable = ok;
        if (ok && backend.kind == PortKind::simulated) {
            report.simulated = true;
            PagerSession session;
            LinkSwitches link = args.link;
            link.portIndex = static_cast<std::uint8_t>(i);
            CodeplugImage image;
            std::ostringstream progress;
            if (!session.open(env, link, progress, Verbosity::quiet, false, &why) ||
                session.readImage(&image, &why) != LinkOutcome::ok) {
                out << "    test read: " << why << "\n";
                if (value && std::string_view(value).find(",fault=") != std::string_view::npos)
                    out << "    fix: the simulated pager was told to fail (" << var << "=" << value
                        << "); drop its ,fault= to have it answer\n";
                else
                    out << "    fix: the simulated pager's file holds an image that fails the tests; write a "
                           "good\n"
                           "         one with `rv417k-image write --force FILE`, or remove the file for a "
                           "new pager\n";
            } else {
                report.answered = true;
                report.serial = sevenDigits(readSerialNumber(image));
                out << "    test read: the pager answered, serial number " << report.serial << "\n";
            }
        }
        report.text = out.str();
    }

    int present = 0, usable = 0, answered = 0, simulated = 0;
    for (const PortReport& r : reports) {
        present += r.present;
        usable += r.usable;
        simulated += r.simulated;
        answered += r.answered;
    }
    const int code = present == 0 || usable < present ? kExitNoPort
                     : answered < simulated           ? kExitNoAnswer
                                                      : kExitOk;
    constexpr std::string_view kNoPorts =
        "This machine has no parallel port that rv417k can use. A simulated pager stands in\n"
        "for one with RV417K_LPT1=sim:FILE (its EEPROM kept in FILE); two lines of a GPIO chip\n"
        "can drive the cable instead, with RV417K_LPT1=gpio:/dev/gpiochipN:OUT:IN.\n";
    if (!json.enabled()) {
        for (const PortReport& r : reports) {
            ctx.out << r.port << ": " << r.name;
            if (!r.address.empty()) ctx.out << ", address " << r.address;
            ctx.out << "\n" << r.text;
        }
        if (present == 0) ctx.out << kNoPorts;
        return code;
    }
    JsonWriter& j = json.writer();
    j.key("ports").beginArray();
    for (const PortReport& r : reports) {
        j.beginObject().field("port", r.port).field("present", r.present).field("name", r.name);
        j.key("address");
        if (r.address.empty())
            j.null();
        else
            j.value(r.address);
        j.field("usable", r.usable);
        addFindings(j, r.text);
        j.key("test_read");
        if (!r.simulated || !r.usable) {
            j.null();
        } else {
            j.beginObject().field("answered", r.answered);
            if (r.answered) j.field("serial_number", r.serial);
            j.endObject();
        }
        j.endObject();
    }
    j.endArray();
    if (present == 0) json.field("note", std::string(kNoPorts));
    return json.finish(code);
}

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
        "lines and they are free (and who holds them), with the fix. A simulated pager gets a\n"
        "test read at the speed of /Sn. Exit 0 when every port found may be used, 5 when none is\n"
        "found or one may not be used, 3 when a simulated pager does not answer. Every failure\n"
        "comes with a fix; a device that is no ppdev device gets no address.\n"
        "\n"
        "JSON (--json): ports [{port, present, name, address (null for none), usable, findings\n"
        "[{topic, text}] as the lines of the text, fixes, test_read {answered, serial_number}\n"
        "or null}]; note when no port is found; exit_code, and reason for a malformed RV417K_LPTn.\n",
    .optionsHelp = "  --json          the findings as one JSON object\n",
    .takes = kEvery | options(Option::json),
    .speed = true,
    .run = doctorCommand};
