#pragma once
// diff: the settings that differ between two image files.

#include "image_tool/command_info.h"

extern const CommandInfo kDiffCommand;
