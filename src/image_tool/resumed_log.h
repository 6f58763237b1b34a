#pragma once
// Whether a log that a series carries on from was written for this series: the slot it stepped
// and the image its pagers were sent, as its last row that issued a cap code shows them.

#include <string>

#include "codeplug/codeplug_image.h"
#include "image_tool/batch_log.h"

/// What the series a log's books come from was, as far as its last issuing row shows it.
struct ResumedSeries {
    const CodeplugImage& file;  ///< the image of this series
    int map = 0, slot = 0;      ///< the slot it steps first
    /// Whether that slot's cap code is all that differs from one pager's image to the next (one
    /// slot stepped, no row list): only then does the image of a row tell the file.
    bool oneSlot = true;
};

/// Why the log whose last issuing row `books` hold is another series' than `series`: that row
/// stepped another slot, or (of a series of one slot) sent its pager an image that is not
/// the file with that row's cap code, serial number and any byte 0xCA. Empty when nothing
/// says so, also for rows that do not show it (the first version's log, a row cut short).
std::string otherSeriesOfLog(const SeriesBooks& books, const ResumedSeries& series);

/// Whether `sha256` is of `file` as a write of the series gave it to a pager: the file itself (a
/// log of a version that logged the file's hash), or the file with `capCode` in the slot, the
/// serial number, one of the 256 values of byte 0xCA and the checksum set.
bool sentImageOfFile(const std::string& sha256, const CodeplugImage& file, int map, int slot,
                     std::uint32_t capCode, std::uint32_t serial);
