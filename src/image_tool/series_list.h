#pragma once
// A series on a list (--list ROWS): every row checked before the first pager, and the order's
// positions made of the rows. Position n is row n: its pager gets the row's image and cap codes;
// a row bound to a serial number goes to that pager alone, and that pager to no other row.

#include <cstdint>
#include <string>
#include <vector>

#include "codeplug/codeplug_image.h"
#include "image_tool/command_args.h"
#include "image_tool/series_positions.h"
#include "settings/row_list.h"

struct SeriesList {
    OrderPositions positions;
    std::string sha256;  ///< of the file, which the order keeps
    int rows = 0;
    int firstMap = 0, firstSlot = 0;    ///< the first cap code column's slot, for the log's rows
    std::string readAs;                 ///< how the list was read, to be said after the ledger's line
    std::vector<std::string> warnings;  ///< to be said before the first pager
};

/// The positions of the list's rows.
OrderPositions listPositions(const RowList& list);

/// Reads and checks the list at `path` against the series' image. False, with every fault said
/// (at most a screenful, and how many more), when it cannot be used.
bool loadSeriesList(ToolContext& ctx, const std::string& path, const CodeplugImage& image, SeriesList* out);
