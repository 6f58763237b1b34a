#include "image_tool/command_parser.h"

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <string>

#include "charset/control_escape.h"
#include "image_tool/json_writer.h"
#include "image_tool/tool_version.h"
#include "link/link_switches.h"

namespace {

/// The options of the commands, in the order a synopsis lists them; each command takes the ones
/// its entry names.
struct OptionInfo {
    Option id;
    std::string_view name;       ///< "--log"
    std::string_view shortName;  ///< "-l"; empty for none
    std::string_view value;      ///< what follows it, "LOG"; empty for a switch
};
constexpr std::array kOptions{
    OptionInfo{Option::output, "-o", "", "FILE"},
    OptionInfo{Option::slot, "--slot", "", "MAP:SLOT"},
    OptionInfo{Option::list, "--list", "", "ROWS"},
    OptionInfo{Option::count, "--count", "", "N"},
    OptionInfo{Option::start, "--start", "", "CAPCODE"},
    OptionInfo{Option::step, "--step", "", "N"},
    OptionInfo{Option::order, "--order", "", "NAME"},
    OptionInfo{Option::resume, "--resume", "", "LOG"},
    OptionInfo{Option::again, "--again", "", ""},
    OptionInfo{Option::force, "--force", "", ""},
    OptionInfo{Option::serial, "--serial", "", "N"},
    OptionInfo{Option::log, "--log", "-l", "LOG"},
    OptionInfo{Option::ledger, "--ledger", "", "LEDGER"},
    OptionInfo{Option::noLedger, "--no-ledger", "", ""},
    OptionInfo{Option::retries, "--retries", "", "N"},
    OptionInfo{Option::backupDir, "--backup-dir", "", "DIR"},
    OptionInfo{Option::json, "--json", "", ""},
    OptionInfo{Option::allowInvalid, "--allow-invalid", "", ""},
    OptionInfo{Option::skipSame, "--skip-same", "", ""},
    OptionInfo{Option::giveBack, "--give-back", "", ""},
    OptionInfo{Option::csv, "--csv", "", ""},
    OptionInfo{Option::quiet, "-q", "", ""},
    OptionInfo{Option::verbose, "-v", "", ""},
};

constexpr std::string_view kExitCodesHelp =
    "Exit codes:\n"
    "  0  success\n"
    "  1  usage: unknown command or option, missing argument\n"
    "  2  bad or unreadable file, or a log that cannot take a row (also: `check` of an image\n"
    "     that fails its tests)\n"
    "  3  the pager did not answer, or the link failed\n"
    "  4  the read-back differs from what was written (`diff`, `verify`: the images differ)\n"
    "  5  the port is not there or may not be opened\n"
    "  6  `series` ended before every pager asked for was programmed\n"
    "  7  `read --allow-invalid`: the pager's image fails its tests; it was saved as received\n"
    "  8  the ledger refused (its message says why), or cannot be opened or reached\n"
    "  9  `restore`: the pager on the cable has another serial number; nothing was written\n"
    "A signal that ends a command gives 128 and its number, as a shell counts it.\n";

constexpr std::string_view kOutputOptionsHelp =
    "  -o FILE         the file to write\n"
    "  --force         replace FILE also when it is write-protected\n";

constexpr std::string_view kOutputHelp =
    "-o FILE is replaced as a whole once the new file is complete; a symbolic link is written\n"
    "through to the file it names (in a shared folder such as /tmp, only a link of the user's\n"
    "own or of the folder's owner). A folder, device, FIFO or socket is refused, and so is a\n"
    "write-protected file unless --force is given.\n";

constexpr std::string_view kQuietHelp =
    "  -q              errors and warnings only\n"
    "  -v              more: the time of every stage of the link\n"
    "  --              the end of the options: what follows is a file, even when it starts with -\n";

constexpr std::string_view kPortsHelp =
    "/P1, /P2, /P3 choose LPT1 to LPT3 (default LPT1), /S1, /S2, /S3 the link speed (default\n"
    "/S2), as for the programming program; RV417K_LPT1..3 say what stands behind each port\n"
    "(a ppdev device such as /dev/parport0, gpio:/dev/gpiochipN:OUT:IN[,active-low] for two\n"
    "lines of a GPIO chip, sim or sim:FILE for a simulated pager, none).\n";

constexpr std::string_view kHelpOfHelp =
    "Usage: rv417k-image help [COMMAND]\n"
    "\n"
    "Without COMMAND, the list of commands; with it, the help of that command, as\n"
    "`rv417k-image COMMAND --help` gives it.\n";

const CommandInfo* findCommand(CommandTable table, std::string_view name) {
    for (const CommandInfo* c : table)
        if (c->name == name) return c;
    return nullptr;
}

std::string optionText(const CommandInfo& c, const OptionInfo& o) {
    std::string text(o.shortName.empty() ? o.name : o.shortName);
    if (!o.value.empty()) text.append(" ").append(o.id == Option::output ? c.outputName : o.value);
    return text;
}

/// "..." after an option that may be given more than once.
std::string_view repeatMark(const CommandInfo& c, const OptionInfo& o) {
    return (c.repeats & bit(o.id)) ? "..." : "";
}

/// The operands and the options that must be given, each after a blank.
std::string neededWords(const CommandInfo& c) {
    std::string out;
    if (!c.operands.empty()) out.append(" ").append(c.operands);
    for (const OptionInfo& o : kOptions)
        if (c.needs & bit(o.id)) out.append(" ").append(optionText(c, o)).append(repeatMark(c, o));
    return out;
}

/// The command as named (`name`: "show", or "ledger init" for a subcommand) with its operands
/// and its own options, the ones it needs first; -q and -v, which every command takes, are left
/// to the help's text.
std::string synopsis(const CommandInfo& c, std::string_view name) {
    std::string out = std::string(name) + neededWords(c);
    for (const OptionInfo& o : kOptions)
        if ((c.takes & ~kEvery & bit(o.id)) && !(c.needs & bit(o.id)))
            out.append(" [").append(optionText(c, o)).append("]").append(repeatMark(c, o));
    if (c.port) out += " [/Pn]";
    if (c.speed) out += " [/Sn]";
    return out;
}

/// A row per command: its name with what must be given, padded to a column of its own, and its
/// summary.
void printCommandRows(std::ostream& out, CommandTable table) {
    for (const CommandInfo* c : table) {
        std::string syn = std::string(c->name) + neededWords(*c);
        syn.resize(std::max<std::size_t>(syn.size(), 38), ' ');
        if (syn.size() > 38) syn += "\n" + std::string(40, ' ');
        out << "  " << syn << "  " << c->summary << "\n";
    }
}

void printOverview(std::ostream& out, CommandTable table) {
    out << "rv417k-image: code plug image files and pager programming for the Brindlecot RV417K\n"
           "\n"
           "Usage: rv417k-image COMMAND [ARGUMENTS]\n"
           "\n"
           "Commands:\n";
    printCommandRows(out, table);
    out << "  help [COMMAND]                          this text, or the help of one command\n"
           "\n"
           "`rv417k-image COMMAND --help` explains each command and its options; every command\n"
           "takes -q (errors and warnings only) and -v (more), and -- ends the options.\n"
           "`rv417k-image --version` names the version.\n"
           "\n"
        << kExitCodesHelp;
}

/// The help of a command of subcommands: its own text and the list of them.
void printSubcommandsHelp(std::ostream& out, const CommandInfo& c, std::string_view name) {
    out << "Usage: rv417k-image " << synopsis(c, name) << "\n\n" << c.help << "\nSubcommands:\n";
    printCommandRows(out, c.subcommands);
    out << "\n`rv417k-image " << name << " SUBCOMMAND --help` explains each subcommand and its options.\n"
        << "\n"
        << kExitCodesHelp;
}

void printCommandHelp(std::ostream& out, const CommandInfo& c, std::string_view name) {
    if (!c.subcommands.empty()) return printSubcommandsHelp(out, c, name);
    out << "Usage: rv417k-image " << synopsis(c, name) << "\n\n" << c.help << "\nOptions:\n";
    if (c.takes & bit(Option::output)) {
        std::string lines(kOutputOptionsHelp);
        if (c.outputName != "FILE")
            lines.replace(lines.find("-o FILE   "), 10, "-o " + std::string(c.outputName) + "   ");
        out << lines;
    }
    out << c.optionsHelp << kQuietHelp;
    if (c.port || c.speed) out << "\n" << kPortsHelp;
    if (c.takes & bit(Option::output)) out << "\n" << kOutputHelp;
    out << "\n" << kExitCodesHelp;
}

// The message of the last usage error, for the --json object of a command line that asks for one.
std::string& lastUsageMessage() {
    static std::string message;
    return message;
}

int usage(ToolContext& ctx, const CommandInfo& c, std::string_view name, const std::string& message) {
    lastUsageMessage() = message;
    ctx.err << "rv417k-image " << name << ": " << escapeControls(message) << "\n"
            << "Usage: rv417k-image " << synopsis(c, name) << "\n"
            << "Try `rv417k-image " << name << " --help`.\n";
    return kExitUsage;
}

std::optional<std::string>* valueSlot(CommandArgs& a, Option o) {
    switch (o) {
        case Option::output:
            return &a.output;
        case Option::slot:
            return &a.slot;
        case Option::list:
            return &a.list;
        case Option::count:
            return &a.count;
        case Option::start:
            return &a.start;
        case Option::resume:
            return &a.resume;
        case Option::step:
            return &a.step;
        case Option::order:
            return &a.order;
        case Option::log:
            return &a.log;
        case Option::ledger:
            return &a.ledger;
        case Option::retries:
            return &a.retries;
        case Option::serial:
            return &a.serial;
        case Option::backupDir:
            return &a.backupDir;
        default:
            return nullptr;
    }
}

void setSwitch(CommandArgs& a, ToolContext& ctx, Option o) {
    switch (o) {
        case Option::force:
            a.force = true;
            break;
        case Option::again:
            a.again = true;
            break;
        case Option::json:
            a.json = true;
            break;
        case Option::allowInvalid:
            a.allowInvalid = true;
            break;
        case Option::skipSame:
            a.skipSame = true;
            break;
        case Option::noLedger:
            a.noLedger = true;
            break;
        case Option::giveBack:
            a.giveBack = true;
            break;
        case Option::csv:
            a.csv = true;
            break;
        case Option::quiet:
            ctx.verbosity = Verbosity::quiet;
            break;
        case Option::verbose:
            ctx.verbosity = Verbosity::verbose;
            break;
        default:
            break;
    }
}

/// Where the parser stops short of running the command: the exit code to end with.
using Stop = std::optional<int>;

/// The arguments of one command as they are parsed.
struct Parse {
    const CommandInfo& c;
    std::string_view name;  ///< as the user named it: "show", "ledger init"
    ToolContext& ctx;
    std::span<const std::string_view> words;  ///< the arguments after the name
    CommandArgs parsed = {};
    std::string switches = {};  ///< the /Pn and /Sn words, each followed by a blank
    bool optionsEnded = false;
};

/// A word of /Pn and /Sn switches: kept for the one parse of them all, or an operand for a
/// command that takes no switch.
Stop takeSwitchWord(Parse& p, std::string_view a) {
    if (!p.c.port && !p.c.speed) {
        p.parsed.files.emplace_back(a);  // an operand, as any other word
        return std::nullopt;
    }
    if (!p.c.port && namesPort(a))
        return usage(
            p.ctx, p.c, p.name,
            std::string(a) + ": " + std::string(p.c.name) + " takes no port switch; it looks at every port");
    p.switches += std::string(a) + " ";
    return std::nullopt;
}

const OptionInfo* findOption(const CommandInfo& c, std::string_view a) {
    const OptionInfo* option = nullptr;
    for (const OptionInfo& o : kOptions)
        if ((c.takes & bit(o.id)) && (a == o.name || (!o.shortName.empty() && a == o.shortName))) option = &o;
    return option;
}

void keepValue(Parse& p, const OptionInfo& option, std::string_view value) {
    *valueSlot(p.parsed, option.id) = std::string(value);
    if (p.c.repeats & bit(option.id)) p.parsed.repeated.emplace_back(option.id, value);
}

/// The option at words[i], "--log=FILE" as well as "--log FILE"; `i` moves past a value that
/// follows it.
Stop takeOption(Parse& p, std::size_t& i) {
    std::string_view a = p.words[i];
    std::string_view inlineValue;
    bool hasInline = false;
    if (const std::size_t eq = a.find('='); a.starts_with("--") && eq != std::string_view::npos) {
        inlineValue = a.substr(eq + 1);
        a = a.substr(0, eq);
        hasInline = true;
    }
    const OptionInfo* option = findOption(p.c, a);
    if (!option) return usage(p.ctx, p.c, p.name, "unknown option " + std::string(p.words[i]));
    if (option->value.empty()) {
        if (hasInline) return usage(p.ctx, p.c, p.name, std::string(a) + " takes no value");
        setSwitch(p.parsed, p.ctx, option->id);
        return std::nullopt;
    }
    std::string_view value = inlineValue;
    if (!hasInline && i + 1 >= p.words.size())
        return usage(
            p.ctx, p.c, p.name,
            std::string(a) + (option->id == Option::output ? " needs a file name" : " needs a value"));
    if (!hasInline) value = p.words[++i];
    // An empty log name would keep no books without a word.
    if (value.empty() && option->id == Option::log)
        return usage(p.ctx, p.c, p.name, std::string(a) + " needs the name of a log file, not an empty one");
    keepValue(p, *option, value);
    return std::nullopt;
}

/// Every word after the command's name: operands, switches, options, --, --help.
Stop parseWords(Parse& p) {
    for (std::size_t i = 0; i < p.words.size(); ++i) {
        const std::string_view a = p.words[i];
        if (p.optionsEnded || a == "-" || a.empty() || (a[0] != '-' && !isLinkSwitchWord(a))) {
            p.parsed.files.emplace_back(a);
            continue;
        }
        if (a == "--") {
            p.optionsEnded = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            printCommandHelp(p.ctx.out, p.c, p.name);
            return kExitOk;
        }
        const Stop stop = isLinkSwitchWord(a) ? takeSwitchWord(p, a) : takeOption(p, i);
        if (stop) return stop;
    }
    return std::nullopt;
}

/// What the whole line must hold: well-formed switches, the operands and the options needed.
Stop checkParsed(Parse& p) {
    if (!parseLinkSwitches(p.switches, &p.parsed.link))
        return usage(p.ctx, p.c, p.name, "bad port or speed switch: " + p.switches);
    p.parsed.switches = p.switches;
    const int n = static_cast<int>(p.parsed.files.size());
    if (n < p.c.minFiles) return usage(p.ctx, p.c, p.name, "missing argument");
    if (p.c.maxFiles >= 0 && n > p.c.maxFiles) return usage(p.ctx, p.c, p.name, "too many arguments");
    for (const OptionInfo& o : kOptions)
        if ((p.c.needs & bit(o.id)) && valueSlot(p.parsed, o.id) && !*valueSlot(p.parsed, o.id))
            return usage(p.ctx, p.c, p.name,
                         o.id == Option::output
                             ? "-o FILE is missing"
                             : std::string(o.name) + " " + std::string(o.value) + " is needed");
    return std::nullopt;
}

/// The command `c`, named `name`, with the words that follow its name.
int runCommand(const CommandInfo& c, std::string_view name, std::span<const std::string_view> words,
               ToolContext& ctx) {
    if (!c.subcommands.empty()) {
        if (words.empty()) return usage(ctx, c, name, "missing subcommand");
        if (words[0] == "--help" || words[0] == "-h") {
            printCommandHelp(ctx.out, c, name);
            return kExitOk;
        }
        const CommandInfo* sub = findCommand(c.subcommands, words[0]);
        if (!sub) return usage(ctx, c, name, "no subcommand \"" + std::string(words[0]) + "\"");
        return runCommand(*sub, std::string(name) + " " + std::string(sub->name), words.subspan(1), ctx);
    }
    Parse p{.c = c, .name = name, .ctx = ctx, .words = words};
    if (const Stop stop = parseWords(p)) return *stop;
    if (const Stop stop = checkParsed(p)) return *stop;
    return c.run(p.parsed, ctx);
}

/// `help [COMMAND [SUBCOMMAND]]`: the overview, or the help of the command named.
int runHelp(CommandTable table, std::span<const std::string_view> words, ToolContext& ctx) {
    if (words.empty()) {
        printOverview(ctx.out, table);
        return kExitOk;
    }
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        ctx.out << kHelpOfHelp;
        return kExitOk;
    }
    const CommandInfo* c = findCommand(table, words[0]);
    if (!c) {
        ctx.err << "rv417k-image: no command \"" << escapeControls(words[0]) << "\"\n";
        return kExitUsage;
    }
    std::string name(c->name);
    for (std::size_t i = 1; i < words.size() && !c->subcommands.empty(); ++i) {
        const CommandInfo* sub = findCommand(c->subcommands, words[i]);
        if (!sub) {
            ctx.err << "rv417k-image: no command \"" << name << " " << escapeControls(words[i]) << "\"\n";
            return kExitUsage;
        }
        name.append(" ").append(sub->name);
        c = sub;
    }
    printCommandHelp(ctx.out, *c, name);
    return kExitOk;
}

}  // namespace

namespace {

// Whether a word of the command line, before any "--", asks for --json.
bool asksForJson(std::span<const std::string_view> args) {
    for (const std::string_view a : args) {
        if (a == "--") return false;
        if (a == "--json") return true;
    }
    return false;
}

int runWords(CommandTable table, std::span<const std::string_view> args, ToolContext& ctx) {
    if (args.empty()) {
        printOverview(ctx.err, table);
        return kExitUsage;
    }
    const std::string_view name = args[0];
    if (name == "--version") {
        ctx.out << "rv417k-image " << toolVersion() << "\n";
        return kExitOk;
    }
    if (name == "help" || name == "--help" || name == "-h") return runHelp(table, args.subspan(1), ctx);
    const CommandInfo* c = findCommand(table, name);
    if (!c) {
        lastUsageMessage() = "no command \"" + std::string(name) + "\"; `rv417k-image help` lists them";
        ctx.err << "rv417k-image: " << escapeControls(lastUsageMessage()) << "\n";
        return kExitUsage;
    }
    return runCommand(*c, c->name, args.subspan(1), ctx);
}

}  // namespace

void noteUsageError(const std::string& message) {
    lastUsageMessage() = message;
}

int runCommandLine(CommandTable table, std::span<const std::string_view> args, ToolContext& ctx) {
    lastUsageMessage().clear();
    const int code = runWords(table, args, ctx);
    // A command line that asked for JSON gets its usage error as JSON too; a command that
    // failed so under --json has printed its own object.
    if (code != kExitUsage || lastUsageMessage().empty() || !asksForJson(args)) return code;
    JsonWriter j;
    j.beginObject().key("command");
    if (args.empty())
        j.null();
    else
        j.value(args[0]);
    j.field("reason", lastUsageMessage()).field("exit_code", code).endObject();
    ctx.out << j.text() << std::flush;
    return code;
}
