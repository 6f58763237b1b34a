#pragma once
// export: an image file as text, one line per setting.

#include "image_tool/command_info.h"

extern const CommandInfo kExportCommand;
