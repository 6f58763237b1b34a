#pragma once
// report: what each pager of the books got, one row per pager, its problems marked.

#include "image_tool/command_info.h"

extern const CommandInfo kReportCommand;
