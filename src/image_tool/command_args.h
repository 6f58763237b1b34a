#pragma once
// The arguments of one sub-command, parsed, and how a command reports to the user.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "image_tool/tool_commands.h"
#include "link/link_switches.h"

/// The options of the commands; each command's entry (command_info.h) names the ones it takes.
enum class Option : std::uint8_t {
    output,
    force,
    slot,
    list,
    count,
    start,
    step,
    order,
    resume,
    again,
    serial,
    log,
    ledger,
    noLedger,
    retries,
    backupDir,
    json,
    allowInvalid,
    skipSame,
    giveBack,
    csv,
    quiet,
    verbose,
};

struct CommandArgs {
    std::vector<std::string> files;        ///< positional arguments
    std::optional<std::string> output;     ///< -o FILE
    bool force = false;                    ///< --force: override a refusal (the command's help says which)
    std::optional<std::string> slot;       ///< --slot MAP:SLOT
    std::optional<std::string> list;       ///< --list ROWS: a series' list of pagers
    std::optional<std::string> count;      ///< --count N
    std::optional<std::string> log;        ///< -l, --log LOG
    std::optional<std::string> ledger;     ///< --ledger VALUE: a SQLite file or a PostgreSQL connection
    bool noLedger = false;                 ///< --no-ledger: keep no books
    bool giveBack = false;                 ///< --give-back
    bool csv = false;                      ///< --csv
    std::optional<std::string> start;      ///< --start CAPCODE
    std::optional<std::string> resume;     ///< --resume LOG
    std::optional<std::string> step;       ///< --step N
    std::optional<std::string> order;      ///< --order NAME
    bool again = false;                    ///< --again: a pager programmed before may be written again
    std::optional<std::string> serial;     ///< --serial N
    std::optional<std::string> retries;    ///< --retries N
    std::optional<std::string> backupDir;  ///< --backup-dir DIR
    bool json = false;                     ///< --json
    bool allowInvalid = false;             ///< --allow-invalid
    bool skipSame = false;                 ///< --skip-same: no write into a pager that holds the file
    LinkSwitches link;                     ///< /Pn and /Sn, as the screen program takes them
    std::string switches;                  ///< /Pn and /Sn as given, for the commands the tool suggests
    /// Each value of an option that the command takes repeated, in the order given; the option's
    /// own member above holds the last of them.
    std::vector<std::pair<Option, std::string>> repeated;

    /// The values given of a repeated option, in order.
    std::vector<std::string> valuesOf(Option o) const;
};

/// Prints "rv417k-image: MESSAGE" on the error stream and returns the code.
int fail(ToolContext& ctx, int code, const std::string& message);
/// "rv417k-image: warning: MESSAGE"; shown also under -q.
void warn(ToolContext& ctx, const std::string& message);

/// The error stream for a message of `level`: itself when the verbosity lets it through, else a
/// stream that drops everything.
std::ostream& say(ToolContext& ctx, Verbosity level = Verbosity::normal);
