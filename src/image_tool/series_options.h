#pragma once
// What the command line asks of a series: the image, the slots it steps (each from its own
// start, or the file's) or the list of its pagers, the step, the order, the count and the books. Every option
// is checked before anything is read.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image_tool/command_args.h"

/// One --slot: MAP:SLOT, and its start when given as MAP:SLOT=CAPCODE or by --start.
struct SeriesSlot {
    int map = 0, slot = 0;
    std::optional<std::uint32_t> start;
};

struct SeriesOptions {
    std::string file;
    std::vector<SeriesSlot> slots;
    std::uint32_t step = 1;
    int count = 0;  ///< 0: as many pagers as are brought before q
    int retries = 0;
    std::string order;     ///< --order NAME; empty: an order of the series' own
    std::string listPath;  ///< --list ROWS: one pager per row instead of stepped slots
    std::string logPath;   ///< -l LOG, else the log of --resume; empty for none
};

/// The options; false, with the message out (exit 1), when one is wrong.
bool parseSeriesOptions(ToolContext& ctx, const CommandArgs& args, SeriesOptions* o);
