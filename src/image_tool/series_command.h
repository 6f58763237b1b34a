#pragma once
// series: pager after pager from one image, a cap code stepped as F3 steps it, with books
// that keep any cap code from being issued twice and any pager from being written twice by
// mistake.

#include "image_tool/command_info.h"

extern const CommandInfo kSeriesCommand;
