#pragma once
// read, write and verify: the programming program's read and write protocols from the
// command line, and a read compared with a file as device programmers verify.

#include "image_tool/command_args.h"

int pagerReadCommand(const CommandArgs& args, ToolContext& ctx);
int pagerWriteCommand(const CommandArgs& args, ToolContext& ctx);
int pagerVerifyCommand(const CommandArgs& args, ToolContext& ctx);
