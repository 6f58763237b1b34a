#pragma once
// show, export, import, new, check, diff and set: the commands on image files.

#include "image_tool/command_args.h"

int showCommand(const CommandArgs& args, ToolContext& ctx);
int exportCommand(const CommandArgs& args, ToolContext& ctx);
int importCommand(const CommandArgs& args, ToolContext& ctx);
int newCommand(const CommandArgs& args, ToolContext& ctx);
int checkCommand(const CommandArgs& args, ToolContext& ctx);
int diffCommand(const CommandArgs& args, ToolContext& ctx);
int setCommand(const CommandArgs& args, ToolContext& ctx);
