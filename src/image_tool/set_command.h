#pragma once
// set: named settings of an image file changed in place.

#include "image_tool/command_info.h"

extern const CommandInfo kSetCommand;
