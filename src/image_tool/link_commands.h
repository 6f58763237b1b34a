#pragma once
// read and write: the programming program's read and write protocols from the command line.

#include "image_tool/command_args.h"

int pagerReadCommand(const CommandArgs& args, ToolContext& ctx);
int pagerWriteCommand(const CommandArgs& args, ToolContext& ctx);
