#pragma once
// The value texts of the editing screens, taken from the screens' own tables and turned into
// text for the command line (UTF-8, padding kept as the screen writes it).

#include <cstdint>
#include <string>
#include <vector>

#include "codeplug/codeplug_image.h"
#include "image_tool/setting_table.h"

/// The screen's text of every code of an enumerated setting, by code; empty for a kind that
/// has no table. The preactive widths are read under the image's baud rate.
const std::vector<std::string>& screenTexts(ValueKind kind, const CodeplugImage& image);

/// The baud rate whose width tables the image's baud rate byte selects.
int widthTableBaud(const CodeplugImage& image);

/// CP437 cells as UTF-8.
std::string cellsText(const std::uint8_t* cells, std::size_t count);
