#pragma once
// restore: writes back into a pager the image the books say it was last given.

#include "image_tool/command_info.h"

extern const CommandInfo kRestoreCommand;
