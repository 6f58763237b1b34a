#pragma once
// read, write and verify: the programming program's read and write protocols from the
// command line, and a read compared with a file as device programmers verify.

#include "image_tool/command_info.h"

extern const CommandInfo kReadCommand;
extern const CommandInfo kWriteCommand;
extern const CommandInfo kVerifyCommand;
