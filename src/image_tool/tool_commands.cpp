#include "image_tool/tool_commands.h"

#include <array>
#include <ostream>

#include "codeplug/codeplug_image.h"
#include "image_tool/doctor_command.h"
#include "image_tool/file_commands.h"
#include "image_tool/link_commands.h"

// The help of `write` names the bytes that the read-back compares.
static_assert(kLastComparedByte == 0xEE);

namespace {

/// What a sub-command takes: its positional files and which options it knows.
struct CommandInfo {
    std::string_view name;
    std::string_view synopsis;
    std::string_view summary;
    std::string_view help;
    int files;    ///< positional arguments required
    bool output;  ///< -o FILE required
    bool outputOptional;
    bool link;    ///< /Pn /Sn
    bool series;  ///< --slot, --count, --log
    int (*run)(const CommandArgs&, ToolContext&);
};

constexpr std::string_view kExitCodesHelp =
    "Exit codes:\n"
    "  0  success\n"
    "  1  usage: unknown command or option, missing argument\n"
    "  2  bad or unreadable file (also: `check` of an image that fails its tests)\n"
    "  3  the pager did not answer, or the link failed\n"
    "  4  the read-back differs from what was written (`diff`: the images differ)\n"
    "  5  the port is not there or may not be opened\n";

constexpr std::string_view kOutputHelp =
    "-o FILE is replaced as a whole once the new file is complete; a symbolic link is written\n"
    "through to the file it names. A folder, device, FIFO or socket is refused, and so is a\n"
    "write-protected file unless --force is given.\n";

constexpr std::array kCommands{
    CommandInfo{"show", "show FILE", "every setting of the image, as the screens show them",
                "Prints every setting of the image FILE, grouped and named as the ten screens of the\n"
                "programming program show them: the cap codes with ENB/DSB, alerting types, data features\n"
                "and message type labels (under the image's display mode) of the three maps, the display\n"
                "mode, dealer and serial numbers, the icon and operation setup, the power-on title, the\n"
                "frequencies in MHz and widths in mSec of the RF receiver setup and the 4-line display\n"
                "setup; then the validity test and the checksum.\n",
                1, false, false, false, false, showCommand},
    CommandInfo{
        "export", "export FILE [-o TEXT]", "the image as text, one line per setting",
        "Writes the image FILE as text: one `name = value` line per setting, grouped by screen,\n"
        "`#` comments, and the bytes that no screen edits (reserved and pager-owned bytes, spare\n"
        "bits) in hexadecimal, so that nothing is lost. The text goes to standard output, or\n"
        "to TEXT with -o. Edit it and `import` it to get an image back.\n"
        "\n"
        "A value is the screen's text (\"Personal\", \"152.8400 MHz\", \"17.578 ms\"); `code N` gives\n"
        "any raw value of a field. After editing settings, write `checksum = auto` to have the\n"
        "checksum computed.\n",
        1, false, true, false, false, exportCommand},
    CommandInfo{"import", "import TEXT -o FILE", "an image from its text form",
                "Reads a text form as `export` writes it and writes the image FILE (256 bytes). Every\n"
                "setting must be given exactly once. Each bad line is reported with its line number and\n"
                "the reason, and then nothing is written. `import` of an `export` gives back the same\n"
                "256 bytes.\n",
                1, true, false, false, false, importCommand},
    CommandInfo{"new", "new -o FILE", "the built-in default image, as \"New Code plug\" gives it",
                "Writes the built-in default image, the one that the programming program starts with and\n"
                "that \"New Code plug\" restores, to FILE.\n",
                0, true, false, false, false, newCommand},
    CommandInfo{"check", "check FILE", "the validity test and the checksum",
                "Runs the validity test that a pager read applies, and compares byte 0xFF with the\n"
                "checksum. Exit 0 when both pass, 2 when either fails (each broken condition is named).\n",
                1, false, false, false, false, checkCommand},
    CommandInfo{"diff", "diff A B", "the settings that differ between two images",
                "Lists by name every setting whose value differs between the images A and B, with both\n"
                "values. Exit 0 when none differ, 4 when some do.\n",
                2, false, false, false, false, diffCommand},
    CommandInfo{"read", "read [/Pn] [/Sn] -o FILE", "reads the pager into an image file",
                "Reads the pager on the cable as the programming program's F4 does, with the same\n"
                "handshake and the same tests (validity test and checksum), and writes its 256 bytes\n"
                "to FILE, replacing it only once the whole image is there. The stage labels of the\n"
                "link show on the error stream as the read goes.\n"
                "\n"
                "/P1, /P2, /P3 choose LPT1 to LPT3 (default LPT1), /S1, /S2, /S3 the link speed (default\n"
                "/S2), as for the programming program; RV417K_LPT1..3 say what stands behind each port\n"
                "(a ppdev device such as /dev/parport0, sim or sim:FILE for a simulated pager, none).\n",
                0, true, false, true, false, pagerReadCommand},
    CommandInfo{"write", "write FILE [/Pn] [/Sn]", "programs the pager with an image file",
                "Writes the image FILE into the pager as the programming program's F2 does: it reads the\n"
                "pager first (which must answer with a valid image) and keeps the pager's own serial\n"
                "number and byte 0xCA, writes all 256 bytes with a fresh checksum, reads the pager back\n"
                "and compares bytes 0x00..0xEE.\n"
                "\n"
                "Before anything is written, the pager's image as it was is saved beside FILE as\n"
                "FILE.before-SERIAL.eeprom (FILE.before-SERIAL-2.eeprom and so on when that name is\n"
                "taken; an earlier one is never replaced), so `write` of that file puts the pager back.\n"
                "A FILE that fails the validity test is refused. Ports and speeds as for `read`.\n",
                1, false, false, true, false, pagerWriteCommand},
    CommandInfo{"series", "series FILE --slot MAP:SLOT [--count N] [--log CSV] [/Pn] [/Sn]",
                "programs pagers one after another, stepping a cap code",
                "Programs pagers one after another from the image FILE, each as `write` does (backup\n"
                "included). Before each pager it asks for Enter; q (or the end of the input) ends the\n"
                "series. After each pager written, the cap code of MAP:SLOT (e.g. 1:A1, map 1 to 3, slot\n"
                "A1 to A6) goes up by one, as F3 steps it on the map screen, the 21-bit range rule\n"
                "included (2097151 is followed by 0097152). After a failure the cap code stays, and\n"
                "Enter tries again. --count N ends after N pagers written. --log CSV appends one row per\n"
                "pager: time, serial number, cap code, result. The exit code is that of the last pager.\n",
                1, false, false, true, true, seriesCommand},
    CommandInfo{"doctor", "doctor [/Sn]", "what stands behind LPT1..LPT3, and whether it may be used",
                "For LPT1 to LPT3, says what stands behind each port as the programming program's port\n"
                "table sees it (RV417K_LPTn, else /dev/parport0..2), whether the device exists, whether\n"
                "this user may open and claim it, and if not why, with the fix (group lp, another\n"
                "driver holding the port). A simulated pager gets a test read. Exit 0 when every port\n"
                "found may be used, 5 when none is found or one may not be used, 3 when a simulated\n"
                "pager does not answer.\n",
                0, false, false, true, false, doctorCommand},
};

const CommandInfo* findCommand(std::string_view name) {
    for (const CommandInfo& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

void printOverview(std::ostream& out) {
    out << "rv417k-image: code plug image files and pager programming for the Brindlecot RV417K\n"
           "\n"
           "Usage: rv417k-image COMMAND [ARGUMENTS]\n"
           "\n"
           "Commands:\n";
    for (const CommandInfo& c : kCommands) {
        std::string syn(c.synopsis);
        syn.resize(std::max<std::size_t>(syn.size(), 38), ' ');
        if (syn.size() > 38) syn += "\n" + std::string(40, ' ');
        out << "  " << syn << "  " << c.summary << "\n";
    }
    out << "  help [COMMAND]                          this text, or the help of one command\n"
           "\n"
           "`rv417k-image COMMAND --help` explains each command.\n"
           "\n"
        << kExitCodesHelp;
}

void printCommandHelp(std::ostream& out, const CommandInfo& c) {
    out << "Usage: rv417k-image " << c.synopsis << "\n\n" << c.help;
    if (c.output || c.outputOptional) out << "\n" << kOutputHelp;
    out << "\n" << kExitCodesHelp;
}

// "/P1", "/s3", "/P2/S1", or a short "/Px" that the switch parser then refuses; a longer
// argument starting with "/" is an absolute path.
bool isLinkSwitch(std::string_view a) {
    const auto letter = [](char c) { return c == 'P' || c == 'p' || c == 'S' || c == 's'; };
    if (a.size() < 2 || a[0] != '/' || !letter(a[1])) return false;
    if (a.size() <= 3) return true;
    for (std::size_t i = 0; i < a.size(); i += 3)
        if (a[i] != '/' || i + 2 >= a.size() || !letter(a[i + 1]) || a[i + 2] < '1' || a[i + 2] > '3')
            return false;
    return true;
}

int usage(ToolContext& ctx, const CommandInfo& c, const std::string& message) {
    ctx.err << "rv417k-image " << c.name << ": " << message << "\n"
            << "Usage: rv417k-image " << c.synopsis << "\n"
            << "Try `rv417k-image " << c.name << " --help`.\n";
    return kExitUsage;
}

}  // namespace

int runImageTool(std::span<const std::string_view> args, ToolContext& ctx) {
    if (args.empty()) {
        printOverview(ctx.err);
        return kExitUsage;
    }
    const std::string_view name = args[0];
    if (name == "help" || name == "--help" || name == "-h") {
        if (args.size() > 1) {
            if (const CommandInfo* c = findCommand(args[1])) {
                printCommandHelp(ctx.out, *c);
                return kExitOk;
            }
            ctx.err << "rv417k-image: no command \"" << args[1] << "\"\n";
            return kExitUsage;
        }
        printOverview(ctx.out);
        return kExitOk;
    }
    const CommandInfo* c = findCommand(name);
    if (!c) {
        ctx.err << "rv417k-image: no command \"" << name << "\"; `rv417k-image help` lists them\n";
        return kExitUsage;
    }
    CommandArgs parsed;
    std::string switches;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view a = args[i];
        const auto value = [&](std::optional<std::string>* into) {
            if (i + 1 >= args.size()) return false;
            *into = std::string(args[++i]);
            return true;
        };
        if (a == "--help" || a == "-h") {
            printCommandHelp(ctx.out, *c);
            return kExitOk;
        }
        if (a == "-o" && (c->output || c->outputOptional)) {
            if (!value(&parsed.output)) return usage(ctx, *c, "-o needs a file name");
        } else if (a == "--force" && (c->output || c->outputOptional)) {
            parsed.force = true;
        } else if (c->series && (a == "--slot" || a == "--count" || a == "--log")) {
            auto* into = a == "--slot" ? &parsed.slot : a == "--count" ? &parsed.count : &parsed.log;
            if (!value(into)) return usage(ctx, *c, std::string(a) + " needs a value");
        } else if (c->link && isLinkSwitch(a)) {
            switches += std::string(a) + " ";
        } else if (a.size() > 1 && a[0] == '-') {
            return usage(ctx, *c, "unknown option " + std::string(a));
        } else {
            parsed.files.emplace_back(a);
        }
    }
    if (!parseCommandLine(switches, &parsed.link))
        return usage(ctx, *c, "bad port or speed switch: " + switches);
    if (static_cast<int>(parsed.files.size()) != c->files)
        return usage(ctx, *c,
                     parsed.files.size() < static_cast<std::size_t>(c->files) ? "missing argument"
                                                                              : "too many arguments");
    if (c->output && !parsed.output) return usage(ctx, *c, "-o FILE is missing");
    return c->run(parsed, ctx);
}
