#pragma once
// new: the built-in default image, as "New Code plug" gives it.

#include "image_tool/command_info.h"

extern const CommandInfo kNewCommand;
