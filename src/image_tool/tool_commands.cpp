#include "image_tool/tool_commands.h"

#include <array>
#include <cstdint>
#include <ostream>

#include "codeplug/codeplug_image.h"
#include "image_tool/command_args.h"
#include "image_tool/doctor_command.h"
#include "image_tool/file_commands.h"
#include "image_tool/link_commands.h"
#include "image_tool/series_command.h"
#include "image_tool/tool_version.h"
#include "link/link_switches.h"

// The help of `write` names the bytes that the read-back compares.
static_assert(kLastComparedByte == 0xEE);

namespace {

/// The options of the commands. Each command takes the ones its table row names; a synopsis
/// lists them in the order of kOptions.
enum class Option : std::uint8_t {
    output,
    force,
    slot,
    count,
    start,
    resume,
    again,
    serial,
    log,
    retries,
    backupDir,
    json,
    allowInvalid,
    quiet,
    verbose,
};
using OptionSet = std::uint32_t;
constexpr OptionSet bit(Option o) {
    return OptionSet{1} << static_cast<unsigned>(o);
}
template <typename... O>
constexpr OptionSet options(O... o) {
    return (bit(o) | ... | 0);
}

struct OptionInfo {
    Option id;
    std::string_view name;       ///< "--log"
    std::string_view shortName;  ///< "-l"; empty for none
    std::string_view value;      ///< what follows it, "LOG"; empty for a switch
};
constexpr std::array kOptions{
    OptionInfo{Option::output, "-o", "", "FILE"},
    OptionInfo{Option::slot, "--slot", "", "MAP:SLOT"},
    OptionInfo{Option::count, "--count", "", "N"},
    OptionInfo{Option::start, "--start", "", "CAPCODE"},
    OptionInfo{Option::resume, "--resume", "", "LOG"},
    OptionInfo{Option::again, "--again", "", ""},
    OptionInfo{Option::force, "--force", "", ""},
    OptionInfo{Option::serial, "--serial", "", "N"},
    OptionInfo{Option::log, "--log", "-l", "LOG"},
    OptionInfo{Option::retries, "--retries", "", "N"},
    OptionInfo{Option::backupDir, "--backup-dir", "", "DIR"},
    OptionInfo{Option::json, "--json", "", ""},
    OptionInfo{Option::allowInvalid, "--allow-invalid", "", ""},
    OptionInfo{Option::quiet, "-q", "", ""},
    OptionInfo{Option::verbose, "-v", "", ""},
};

/// What a sub-command takes: its operands, its options and which of them it needs.
struct CommandInfo {
    std::string_view name = {};
    std::string_view operands = {};        ///< "FILE", "A B"; empty for none
    std::string_view outputName = "FILE";  ///< what -o names: "FILE" or "TEXT"
    std::string_view summary = {};
    std::string_view help = {};
    std::string_view optionsHelp = {};  ///< a line or two for each option of its own
    int minFiles = 0, maxFiles = 0;
    OptionSet takes = 0;
    OptionSet needs = 0;
    bool port = false, speed = false;  ///< /Pn, /Sn
    int (*run)(const CommandArgs&, ToolContext&) = nullptr;
};

constexpr OptionSet kEvery = options(Option::quiet, Option::verbose);

constexpr std::string_view kExitCodesHelp =
    "Exit codes:\n"
    "  0  success\n"
    "  1  usage: unknown command or option, missing argument\n"
    "  2  bad or unreadable file (also: `check` of an image that fails its tests)\n"
    "  3  the pager did not answer, or the link failed\n"
    "  4  the read-back differs from what was written (`diff`, `verify`: the images differ)\n"
    "  5  the port is not there or may not be opened\n"
    "  6  `series` ended before every pager asked for was programmed\n"
    "A signal that ends a command gives 128 and its number, as a shell counts it.\n";

constexpr std::string_view kOutputOptionsHelp =
    "  -o FILE         the file to write\n"
    "  --force         replace FILE also when it is write-protected\n";

constexpr std::string_view kOutputHelp =
    "-o FILE is replaced as a whole once the new file is complete; a symbolic link is written\n"
    "through to the file it names. A folder, device, FIFO or socket is refused, and so is a\n"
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

constexpr std::array kCommands{
    CommandInfo{
        .name = "show",
        .operands = "FILE",
        .summary = "every setting of the image, as the screens show them",
        .help = "Prints every setting of the image FILE, grouped and named as the ten screens of the\n"
                "programming program show them: the cap codes with ENB/DSB, alerting types, data features\n"
                "and message type labels (under the image's display mode) of the three maps, the display\n"
                "mode, dealer and serial numbers, the icon and operation setup, the power-on title, the\n"
                "frequencies in MHz and widths in mSec of the RF receiver setup and the 4-line display\n"
                "setup; then the validity test and the checksum. FILE - reads standard input.\n"
                "\n"
                "JSON (--json): file; settings, an object by setting name (as the text form names them),\n"
                "each with group, label, shown (the value as show prints it) and value (as the text\n"
                "form writes it); validity_test {passed, failures}; checksum {stored, computed,\n"
                "correct}; exit_code, and reason when the file cannot be read.\n",
        .optionsHelp = "  --json          the settings and the tests as one JSON object\n",
        .minFiles = 1,
        .maxFiles = 1,
        .takes = kEvery | options(Option::json),
        .run = showCommand},
    CommandInfo{
        .name = "export",
        .operands = "FILE",
        .outputName = "TEXT",
        .summary = "the image as text, one line per setting",
        .help =
            "Writes the image FILE as text: one `name = value` line per setting, grouped by screen,\n"
            "`#` comments, and the bytes that no screen edits (reserved and pager-owned bytes, spare\n"
            "bits) in hexadecimal, so that nothing is lost. The text goes to standard output, or\n"
            "to TEXT with -o. Edit it and `import` it to get an image back. FILE - reads standard\n"
            "input, -o - writes standard output.\n"
            "\n"
            "A value is the screen's text (\"Personal\", \"152.8400 MHz\", \"17.578 ms\"); `code N` gives\n"
            "any raw value of a field. A right checksum is written as `checksum = auto`, which\n"
            "computes it again on import, so that an edit of a setting touches its own line alone.\n",
        .minFiles = 1,
        .maxFiles = 1,
        .takes = kEvery | options(Option::output, Option::force),
        .run = exportCommand},
    CommandInfo{
        .name = "import",
        .operands = "TEXT",
        .summary = "an image from its text form",
        .help = "Reads a text form as `export` writes it and writes the image FILE (256 bytes). Every\n"
                "setting must be given exactly once. Each bad line is reported with its line number and\n"
                "the reason, and then nothing is written. `import` of an `export` gives back the same\n"
                "256 bytes. TEXT - reads standard input, -o - writes standard output.\n"
                "\n"
                "The text may begin with a UTF-8 byte-order mark. Values are taken also as show prints\n"
                "them (1200 bps, 7.5 mSec, ENB), in any letter case. The two preactive widths may be left\n"
                "out: they then are what the screen sets with the text's baud rate. An image that fails\n"
                "the validity test (a title character the pager refuses, say) is warned of with the line\n"
                "of each broken condition and not written, exit 2, unless --allow-invalid.\n",
        .optionsHelp = "  --allow-invalid  write an image that fails the validity test all the same\n",
        .minFiles = 1,
        .maxFiles = 1,
        .takes = kEvery | options(Option::output, Option::force, Option::allowInvalid),
        .needs = options(Option::output),
        .run = importCommand},
    CommandInfo{
        .name = "new",
        .summary = "the built-in default image, as \"New Code plug\" gives it",
        .help = "Writes the built-in default image, the one that the programming program starts with and\n"
                "that \"New Code plug\" restores, to FILE (-o -: standard output).\n",
        .takes = kEvery | options(Option::output, Option::force),
        .needs = options(Option::output),
        .run = newCommand},
    CommandInfo{.name = "check",
                .operands = "FILE",
                .summary = "the validity test and the checksum",
                .help =
                    "Runs the validity test that a pager read applies, and compares byte 0xFF with the\n"
                    "checksum. Exit 0 when both pass, 2 when either fails (each broken condition is named).\n"
                    "FILE - reads standard input.\n"
                    "\n"
                    "JSON (--json): file; passed; validity_test {passed, failures}; checksum {stored,\n"
                    "computed, correct}; exit_code, and reason when the file cannot be read.\n",
                .optionsHelp = "  --json          the verdict as one JSON object\n",
                .minFiles = 1,
                .maxFiles = 1,
                .takes = kEvery | options(Option::json),
                .run = checkCommand},
    CommandInfo{
        .name = "diff",
        .operands = "A B",
        .summary = "the settings that differ between two images",
        .help = "Lists by name every setting whose value differs between the images A and B, with both\n"
                "values. Exit 0 when none differ, 4 when some do. One of A and B may be -, standard input.\n"
                "\n"
                "JSON (--json): a, b (the files); same; differences [{name, a, b}] with the values as the\n"
                "text form writes them; exit_code, and reason when a file cannot be read.\n",
        .optionsHelp = "  --json          the differences as one JSON object\n",
        .minFiles = 2,
        .maxFiles = 2,
        .takes = kEvery | options(Option::json),
        .run = diffCommand},
    CommandInfo{
        .name = "set",
        .operands = "FILE NAME=VALUE...",
        .summary = "changes settings of an image file in place",
        .help = "Changes the named settings of the image FILE, each NAME=VALUE as a line of the text form\n"
                "gives it (`rv417k-image export` shows the names and values), with the same checks as\n"
                "import, and replaces FILE as a whole, or not at all when a value is refused. A baud\n"
                "rate that changes sets the two preactive widths afresh, as the screen does, unless they\n"
                "are given too. A checksum that was right stays right; checksum=auto computes it. Each\n"
                "setting that changed is named with its old and new value. FILE - reads standard input\n"
                "and writes standard output.\n",
        .optionsHelp = "  --force         replace FILE also when it is write-protected\n"
                       "  --allow-invalid  write an image that fails the validity test all the same\n",
        .minFiles = 2,
        .maxFiles = -1,
        .takes = kEvery | options(Option::force, Option::allowInvalid),
        .run = setCommand},
    CommandInfo{
        .name = "read",
        .summary = "reads the pager into an image file",
        .help = "Reads the pager on the cable as the programming program's F4 does, with the same\n"
                "handshake and the same tests (validity test and checksum), and writes its 256 bytes\n"
                "to FILE, replacing it only once the whole image is there. Whether FILE can be written\n"
                "is made sure of before the pager is read; -o - writes standard output. The stage labels\n"
                "of the link show on the error stream as the read goes: on a terminal one line with the\n"
                "stage, how far the command has come and how long it takes, else a line per stage.\n"
                "\n"
                "JSON (--json): file; port, device, speed; attempts; result (read, failed);\n"
                "serial_number; image_sha256; stage of a failure; exit_code, and reason when it failed.\n",
        .optionsHelp = "  -l, --log LOG   append a row for every attempt to the CSV file LOG (as `series`)\n"
                       "  --retries N     after a link failure, try up to N times more (default 0)\n"
                       "  --json          what came of it as one JSON object on standard output\n",
        .takes = kEvery | options(Option::output, Option::force, Option::log, Option::retries, Option::json),
        .needs = options(Option::output),
        .port = true,
        .speed = true,
        .run = pagerReadCommand},
    CommandInfo{
        .name = "write",
        .operands = "FILE",
        .summary = "programs the pager with an image file",
        .help = "Writes the image FILE into the pager as the programming program's F2 does: it reads the\n"
                "pager first (which must answer with a valid image) and keeps the pager's own serial\n"
                "number and byte 0xCA, writes all 256 bytes with a fresh checksum, reads the pager back\n"
                "and compares bytes 0x00..0xEE, which decide. A difference in bytes 0xEF..0xFB (a pager\n"
                "that kept its old dealer number) is a warning that names the settings. A FILE that\n"
                "fails the validity test is refused.\n"
                "\n"
                "Before anything is written, the pager's image as it was is saved beside FILE as\n"
                "FILE.before-SERIAL.eeprom (FILE.before-SERIAL-2.eeprom and so on when that name is\n"
                "taken; an earlier one is never replaced, and one that would hold the same bytes as the\n"
                "newest for that serial number is not made again), so that `write` of that file puts the\n"
                "pager back; a write of such a file saves beside it under FILE's own name.\n"
                "\n"
                "A pager whose own image no longer passes the tests (a write that broke off) is refused,\n"
                "unless --force: the read before write is still made, but its refusal is not the end;\n"
                "the serial number and byte 0xCA then come from FILE, or the serial number from\n"
                "--serial N, and the tool says so. `write --force` of a backup therefore puts its\n"
                "pager back in every case.\n"
                "\n"
                "SIGINT, SIGTERM and SIGHUP wait while the pager is being written, so that it is never\n"
                "left half written by them; the command then ends without the read-back (a signal\n"
                "during a read ends it at once). After any failure once the write began, the backup and\n"
                "the command that puts it back are named. FILE - reads standard input (the backups then\n"
                "are stdin.before-SERIAL.eeprom).\n"
                "\n"
                "JSON (--json): file; port, device, speed; attempts; result (written, failed, differs,\n"
                "interrupted); serial_number; backup_file; tail_differences [{name, written, read_back}]\n"
                "of bytes 0xEF..0xFB; restore_command after a failure once the write began; stage of a\n"
                "failure; exit_code, and reason when it failed.\n",
        .optionsHelp = "  --force         write a pager whose own image fails the tests\n"
                       "  --serial N      with --force: the serial number to give such a pager\n"
                       "  -l, --log LOG   append a row for every attempt to the CSV file LOG (as `series`)\n"
                       "  --retries N     after a link failure, try up to N times more (default 0)\n"
                       "  --backup-dir DIR  keep the backups in DIR instead of beside FILE\n"
                       "  --json          what came of it as one JSON object on standard output\n",
        .minFiles = 1,
        .maxFiles = 1,
        .takes = kEvery | options(Option::force, Option::serial, Option::log, Option::retries,
                                  Option::backupDir, Option::json),
        .port = true,
        .speed = true,
        .run = pagerWriteCommand},
    CommandInfo{
        .name = "verify",
        .operands = "FILE",
        .summary = "reads the pager and compares it with an image file",
        .help = "Reads the pager as `read` does and compares what it holds with the image FILE, setting\n"
                "by setting, as device programmers verify a part: every setting whose value differs is\n"
                "named with both values. The pager's own bytes (serial number, byte 0xCA), which a\n"
                "write keeps as the pager has them, are listed apart and do not count; the checksum\n"
                "follows the rest. Exit 0 when the settings are the same, 4 when some differ. FILE -\n"
                "reads standard input.\n"
                "\n"
                "JSON (--json): file; port, device, speed; attempts; result (same, differs, failed); same;\n"
                "serial_number; differences and pager_owned [{name, file, pager}]; stage of a failure;\n"
                "exit_code, and reason when it failed.\n",
        .optionsHelp = "  -l, --log LOG   append a row for every attempt to the CSV file LOG (as `series`)\n"
                       "  --retries N     after a link failure, try up to N times more (default 0)\n"
                       "  --json          what came of it as one JSON object on standard output\n",
        .minFiles = 1,
        .maxFiles = 1,
        .takes = kEvery | options(Option::log, Option::retries, Option::json),
        .port = true,
        .speed = true,
        .run = pagerVerifyCommand},
    CommandInfo{
        .name = "series",
        .operands = "FILE",
        .summary = "programs pagers one after another, stepping a cap code",
        .help = "Programs pagers one after another from the image FILE, each as `write` does (backup\n"
                "included). Before each pager it asks, counting the pagers programmed:\n"
                "  Pager 3 of 10: cap code 0500002, Enter to write, q to end:\n"
                "Enter writes the pager; q (or quit, or the end of the input) ends the series; again\n"
                "writes it even when it was programmed before. Any other answer asks again.\n"
                "\n"
                "After each pager written, the cap code of MAP:SLOT (e.g. 1:A1, map 1 to 3, slot A1 to\n"
                "A6) goes up by one, as F3 steps it on the map screen, the 21-bit range rule included\n"
                "(2097151 is followed by 0097152). After a failure the cap code stays, and Enter tries\n"
                "again.\n"
                "\n"
                "The books: a pager whose serial number this series or its log has programmed already\n"
                "is refused (nothing is written, the cap code is not used) unless --again or the answer\n"
                "again allows it; a cap code that the log shows as issued is refused unless --force. At\n"
                "the end, also after q, the end of the input or a signal, it says how many pagers were\n"
                "programmed and the next cap code to use. Exit 0 only when every pager asked for (--count)\n"
                "was programmed, or, without --count, when the series ended at a prompt with no failed\n"
                "pager on the cable; 6 when it ended before, with the count on the error stream; 5 when\n"
                "the port cannot be used.\n"
                "\n"
                "The log is CSV with a header; its columns: time (UTC, with its offset), run_id, attempt,\n"
                "serial_number, slot, cap_code, image_file, image_sha256 (as sha256sum gives it),\n"
                "backup_file, result (read, written, verified, refused, failed, differs, interrupted),\n"
                "stage and reason of a failure, tool_version.\n",
        .optionsHelp =
            "  --slot MAP:SLOT  the cap code to step (needed)\n"
            "  --count N       end after N pagers programmed\n"
            "  --start CAPCODE  the cap code of the first pager (else the one of FILE)\n"
            "  --resume LOG    carry on after the last cap code that LOG issued, and append to LOG\n"
            "                  unless -l names another log\n"
            "  --again         write a pager even when it was programmed before\n"
            "  --force         issue a cap code even when the log shows it as issued\n"
            "  -l, --log LOG   append a row for every attempt to the CSV file LOG; its pagers and cap\n"
            "                  codes count as done\n"
            "  --retries N     after a link failure, try up to N times more before asking again\n"
            "  --backup-dir DIR  keep the backups in DIR instead of beside FILE\n",
        .minFiles = 1,
        .maxFiles = 1,
        .takes = kEvery | options(Option::slot, Option::count, Option::start, Option::resume, Option::again,
                                  Option::force, Option::log, Option::retries, Option::backupDir),
        .needs = options(Option::slot),
        .port = true,
        .speed = true,
        .run = seriesCommand},
    CommandInfo{
        .name = "doctor",
        .summary = "what stands behind LPT1..LPT3, and whether it may be used",
        .help = "For LPT1 to LPT3, says what stands behind each port as the programming program's port\n"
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
        .run = doctorCommand},
};

const CommandInfo* findCommand(std::string_view name) {
    for (const CommandInfo& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

std::string optionText(const CommandInfo& c, const OptionInfo& o) {
    std::string text(o.shortName.empty() ? o.name : o.shortName);
    if (!o.value.empty()) text.append(" ").append(o.id == Option::output ? c.outputName : o.value);
    return text;
}

/// The command with its operands and its own options, the ones it needs first; -q and -v,
/// which every command takes, are left to the help's text.
std::string synopsis(const CommandInfo& c) {
    std::string out(c.name);
    if (!c.operands.empty()) out.append(" ").append(c.operands);
    for (const OptionInfo& o : kOptions)
        if (c.needs & bit(o.id)) out += " " + optionText(c, o);
    for (const OptionInfo& o : kOptions)
        if ((c.takes & ~kEvery & bit(o.id)) && !(c.needs & bit(o.id))) out += " [" + optionText(c, o) + "]";
    if (c.port) out += " [/Pn]";
    if (c.speed) out += " [/Sn]";
    return out;
}

/// The overview's short form: the operands and what must be given.
std::string shortSynopsis(const CommandInfo& c) {
    std::string out(c.name);
    if (!c.operands.empty()) out.append(" ").append(c.operands);
    for (const OptionInfo& o : kOptions)
        if (c.needs & bit(o.id)) out += " " + optionText(c, o);
    return out;
}

void printOverview(std::ostream& out) {
    out << "rv417k-image: code plug image files and pager programming for the Brindlecot RV417K\n"
           "\n"
           "Usage: rv417k-image COMMAND [ARGUMENTS]\n"
           "\n"
           "Commands:\n";
    for (const CommandInfo& c : kCommands) {
        std::string syn = shortSynopsis(c);
        syn.resize(std::max<std::size_t>(syn.size(), 38), ' ');
        if (syn.size() > 38) syn += "\n" + std::string(40, ' ');
        out << "  " << syn << "  " << c.summary << "\n";
    }
    out << "  help [COMMAND]                          this text, or the help of one command\n"
           "\n"
           "`rv417k-image COMMAND --help` explains each command and its options; every command\n"
           "takes -q (errors and warnings only) and -v (more), and -- ends the options.\n"
           "`rv417k-image --version` names the version.\n"
           "\n"
        << kExitCodesHelp;
}

void printCommandHelp(std::ostream& out, const CommandInfo& c) {
    out << "Usage: rv417k-image " << synopsis(c) << "\n\n" << c.help << "\nOptions:\n";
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

constexpr std::string_view kHelpOfHelp =
    "Usage: rv417k-image help [COMMAND]\n"
    "\n"
    "Without COMMAND, the list of commands; with it, the help of that command, as\n"
    "`rv417k-image COMMAND --help` gives it.\n";

int usage(ToolContext& ctx, const CommandInfo& c, const std::string& message) {
    ctx.err << "rv417k-image " << c.name << ": " << message << "\n"
            << "Usage: rv417k-image " << synopsis(c) << "\n"
            << "Try `rv417k-image " << c.name << " --help`.\n";
    return kExitUsage;
}

std::optional<std::string>* valueSlot(CommandArgs& a, Option o) {
    switch (o) {
        case Option::output:
            return &a.output;
        case Option::slot:
            return &a.slot;
        case Option::count:
            return &a.count;
        case Option::start:
            return &a.start;
        case Option::resume:
            return &a.resume;
        case Option::log:
            return &a.log;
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

}  // namespace

int runImageTool(std::span<const std::string_view> args, ToolContext& ctx) {
    if (args.empty()) {
        printOverview(ctx.err);
        return kExitUsage;
    }
    const std::string_view name = args[0];
    if (name == "--version") {
        ctx.out << "rv417k-image " << toolVersion() << "\n";
        return kExitOk;
    }
    if (name == "help" || name == "--help" || name == "-h") {
        if (args.size() > 1 && (args[1] == "--help" || args[1] == "-h" || args[1] == "help")) {
            ctx.out << kHelpOfHelp;
            return kExitOk;
        }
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
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string_view a = args[i];
        if (optionsEnded || a == "-" || a.empty() || (a[0] != '-' && !isLinkSwitchWord(a))) {
            parsed.files.emplace_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            printCommandHelp(ctx.out, *c);
            return kExitOk;
        }
        if (isLinkSwitchWord(a)) {
            if (!c->port && !c->speed) {
                parsed.files.emplace_back(a);  // an operand, as any other word
                continue;
            }
            if (!c->port && namesPort(a))
                return usage(ctx, *c,
                             std::string(a) + ": " + std::string(c->name) +
                                 " takes no port switch; it looks at every port");
            switches += std::string(a) + " ";
            continue;
        }
        // "--log=FILE" as well as "--log FILE".
        std::string_view inlineValue;
        bool hasInline = false;
        if (const std::size_t eq = a.find('='); a.starts_with("--") && eq != std::string_view::npos) {
            inlineValue = a.substr(eq + 1);
            a = a.substr(0, eq);
            hasInline = true;
        }
        const OptionInfo* option = nullptr;
        for (const OptionInfo& o : kOptions)
            if ((c->takes & bit(o.id)) && (a == o.name || (!o.shortName.empty() && a == o.shortName)))
                option = &o;
        if (!option) return usage(ctx, *c, "unknown option " + std::string(args[i]));
        if (option->value.empty()) {
            if (hasInline) return usage(ctx, *c, std::string(a) + " takes no value");
            setSwitch(parsed, ctx, option->id);
            continue;
        }
        std::optional<std::string>* into = valueSlot(parsed, option->id);
        if (hasInline) {
            *into = std::string(inlineValue);
        } else if (i + 1 < args.size()) {
            *into = std::string(args[++i]);
        } else {
            return usage(
                ctx, *c,
                std::string(a) + (option->id == Option::output ? " needs a file name" : " needs a value"));
        }
    }
    if (!parseLinkSwitches(switches, &parsed.link))
        return usage(ctx, *c, "bad port or speed switch: " + switches);
    parsed.switches = switches;
    const int n = static_cast<int>(parsed.files.size());
    if (n < c->minFiles) return usage(ctx, *c, "missing argument");
    if (c->maxFiles >= 0 && n > c->maxFiles) return usage(ctx, *c, "too many arguments");
    for (const OptionInfo& o : kOptions)
        if ((c->needs & bit(o.id)) && valueSlot(parsed, o.id) && !*valueSlot(parsed, o.id))
            return usage(ctx, *c,
                         o.id == Option::output
                             ? "-o FILE is missing"
                             : std::string(o.name) + " " + std::string(o.value) + " is needed");
    return c->run(parsed, ctx);
}
