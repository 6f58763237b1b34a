#pragma once
// One cell of a series' list as the value of its column's setting. Spreadsheet users type a
// title as it reads, so a text setting takes plain text as well as the text form's quoted
// codes; and since every row becomes a pager, a character the pager cannot show is refused.

#include <string>
#include <string_view>

#include "codeplug/codeplug_image.h"
#include "settings/setting_table.h"

/// Stores the cell's value into the setting's bits. False, with the reason, when it is no
/// value of the setting; the image is then unchanged.
bool parseListCell(const Setting& setting, std::string_view cell, CodeplugImage& image, std::string* why);

/// Whether the pager shows the code in a text of that kind: the codes its screens store
/// (0x20..0x7E, and 0xA1..0xFE in the title).
bool pagerShowsCode(ValueKind kind, std::uint8_t code);
