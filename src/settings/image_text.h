#pragma once
// The text form of an image: one `name = value` line per setting, `#` comments, grouped as
// the screens group the settings, the bytes no screen edits in hexadecimal. Importing an
// exported text gives back all 256 bytes.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "codeplug/codeplug_image.h"

std::string exportText(const CodeplugImage& image);

struct ImportError {
    int line;  ///< 1-based; one past the last line for a setting that is missing
    std::string reason;
};

/// Reads a whole text form, which may begin with a UTF-8 byte-order mark. Every setting must be
/// given exactly once, but for the two preactive widths: left out, they are the ones the screen
/// sets for the text's baud rate. On any error `image` is left unchanged and every error found
/// is listed. `settingLines`, when given, gets the line of each setting that the text gives.
bool importText(std::string_view text, CodeplugImage* image, std::vector<ImportError>* errors,
                std::map<std::string, int, std::less<>>* settingLines = nullptr);
