#pragma once
// The values of the settings as text: the screens' own texts for `show`, and one exact,
// parseable text per value for the text form of the image.

#include <string>
#include <string_view>

#include "codeplug/codeplug_image.h"
#include "settings/setting_table.h"

/// The value as the screen shows it (padding dropped).
std::string showValue(const Setting& setting, const CodeplugImage& image);
/// The value as the text form writes it; `parseValue` of it gives back the same bits.
std::string exportValue(const Setting& setting, const CodeplugImage& image);
/// A note for the text form where the value needs one (the screen's text of a raw code, the
/// bits of a spare field); empty otherwise.
std::string exportNote(const Setting& setting, const CodeplugImage& image);
/// Stores the value given as text into the setting's bits. Values that depend on other
/// settings (the widths on the baud rate) are read under the image as it stands. False, with
/// the reason, when the text is no value of the setting; the image is then unchanged.
bool parseValue(const Setting& setting, std::string_view text, CodeplugImage& image, std::string* why);

/// The RF and PLL preactive widths, which the screen sets afresh when the baud rate changes.
bool isPreactiveWidth(const Setting& setting);
/// Gives the width the value that the screen stores with the image's baud rate (and the PLL
/// width's fixed bits 1..0 their 11, as every change of that width does on the screen).
void resetPreactiveWidth(const Setting& setting, CodeplugImage& image);
