#pragma once
// The arguments of one sub-command, parsed, and the commands that run on them.

#include <optional>
#include <string>
#include <vector>

#include "image_tool/tool_commands.h"
#include "shell/command_line.h"

struct CommandArgs {
    std::vector<std::string> files;     ///< positional arguments
    std::optional<std::string> output;  ///< -o FILE
    bool force = false;                 ///< --force: -o replaces a write-protected file
    std::optional<std::string> slot;    ///< --slot MAP:SLOT
    std::optional<std::string> count;   ///< --count N
    std::optional<std::string> log;     ///< --log CSV
    CommandLine link;                   ///< /Pn and /Sn, as the screen program takes them
};

int showCommand(const CommandArgs& args, ToolContext& ctx);
int exportCommand(const CommandArgs& args, ToolContext& ctx);
int importCommand(const CommandArgs& args, ToolContext& ctx);
int newCommand(const CommandArgs& args, ToolContext& ctx);
int checkCommand(const CommandArgs& args, ToolContext& ctx);
int diffCommand(const CommandArgs& args, ToolContext& ctx);
int pagerReadCommand(const CommandArgs& args, ToolContext& ctx);
int pagerWriteCommand(const CommandArgs& args, ToolContext& ctx);
int seriesCommand(const CommandArgs& args, ToolContext& ctx);
int doctorCommand(const CommandArgs& args, ToolContext& ctx);

/// Prints "rv417k-image: MESSAGE" on the error stream and returns the code.
int fail(ToolContext& ctx, int code, const std::string& message);
