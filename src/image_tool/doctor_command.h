#pragma once
// doctor: what stands behind LPT1..LPT3 and whether this user may use it.

#include "image_tool/command_info.h"

extern const CommandInfo kDoctorCommand;
