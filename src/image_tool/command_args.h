#pragma once
// The arguments of one sub-command, parsed, and how a command reports a failure.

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

/// Prints "rv417k-image: MESSAGE" on the error stream and returns the code.
int fail(ToolContext& ctx, int code, const std::string& message);
