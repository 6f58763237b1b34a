#pragma once
// show: every setting of an image file, as the screens show them.

#include "image_tool/command_info.h"

extern const CommandInfo kShowCommand;
