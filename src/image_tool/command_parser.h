#pragma once
// The tool's command line read against a table of command entries: the overview, the help of
// each command, --version, and a command's operands, options and /Pn /Sn switches parsed as its
// entry says, before its entry's function runs.

#include <span>
#include <string>
#include <string_view>

#include "image_tool/command_info.h"

/// Runs ARGS (without the program name) against `table`; returns the exit code.
int runCommandLine(CommandTable table, std::span<const std::string_view> args, ToolContext& ctx);

/// A usage error found by a command's own checks, for the JSON object that a command line
/// asking for --json then gets, as it gets one for the parser's own; only for a command that
/// prints no object of its own when it fails so.
void noteUsageError(const std::string& message);
