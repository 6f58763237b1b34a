#pragma once
// import: an image file from its text form.

#include "image_tool/command_info.h"

extern const CommandInfo kImportCommand;
