#pragma once
// check: the validity test and the checksum of an image file.

#include "image_tool/command_info.h"

extern const CommandInfo kCheckCommand;
