/*
 * Holds the table of commands and hands it, with the arguments and the context, to runCommandLine,
 * whose result becomes the exit code.
 */
#include "image_tool/tool_commands.h"

#include <array>

#include "image_tool/check_command.h"
#include "image_tool/command_parser.h"
#include "image_tool/diff_command.h"
#include "image_tool/doctor_command.h"
#include "image_tool/export_command.h"
#include "image_tool/import_command.h"
#include "image_tool/ledger_command.h"
#include "image_tool/link_commands.h"
#include "image_tool/new_command.h"
#include "image_tool/report_command.h"
#include "image_tool/restore_command.h"
#include "image_tool/series_command.h"
#include "image_tool/set_command.h"
#include "image_tool/show_command.h"

namespace {

/// Every command, in the order the overview lists them.
constexpr std::array<const CommandInfo*, 15> kCommands{
    &kShowCommand,   &kExportCommand,  &kImportCommand, &kNewCommand,    &kCheckCommand,
    &kDiffCommand,   &kSetCommand,     &kReadCommand,   &kWriteCommand,  &kVerifyCommand,
    &kSeriesCommand, &kRestoreCommand, &kReportCommand, &kDoctorCommand, &kLedgerCommand,
};

}  // namespace

// Commands are reached through kCommands alone. Its length is written out, so it must grow with
// each entry: too small a number does not compile, too large a one leaves null pointers at the
// end.
int runImageTool(std::span<const std::string_view> args, ToolContext& ctx) {
    return runCommandLine(kCommands, args, ctx);
}
