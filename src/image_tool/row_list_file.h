#pragma once
// The list file of `series --list`: read as a whole before the first pager, so that a FIFO,
// a device or a folder at its name is refused rather than waited on or acted on.

#include <string>
#include <vector>

#include "codeplug/codeplug_image.h"
#include "settings/row_list.h"

/// The list at `path`, every row checked against the series' image, and the SHA-256 of the
/// file (null: not wanted), which an order keeps so that every bench works from the same list.
/// False, with one message per fault as "PATH:LINE:COLUMN: reason" (or "PATH:LINE: reason" for
/// a whole line), control bytes escaped.
bool loadRowList(const std::string& path, const CodeplugImage& image, RowList* list,
                 std::vector<std::string>* messages, std::string* sha256 = nullptr);
