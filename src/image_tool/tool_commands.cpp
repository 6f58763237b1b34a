#include "image_tool/tool_commands.h"

#include <array>
#include <ostream>

#include "image_tool/command_args.h"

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
        } else if (c->series && (a == "--slot" || a == "--count" || a == "--log")) {
            auto* into = a == "--slot" ? &parsed.slot : a == "--count" ? &parsed.count : &parsed.log;
            if (!value(into)) return usage(ctx, *c, std::string(a) + " needs a value");
        } else if (c->link && isLinkSwitch(a)) {
            switches += std::string(a) + " ";
            parsed.linkGiven = true;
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
