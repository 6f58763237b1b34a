#pragma once
// The text of a file a spreadsheet saved: UTF-8, with or without its byte order mark, or else
// the Windows-1252 of a spreadsheet that was not told UTF-8, converted.

#include <string>
#include <string_view>

struct SpreadsheetText {
    std::string text;      ///< UTF-8, without a byte order mark
    std::string encoding;  ///< "UTF-8" or "Windows-1252": what the file was read as
};

struct SpreadsheetTextError {
    int line = 0;  ///< 1-based
    std::string reason;
};

/// False, with the line, for a NUL byte (UTF-16 text, or no text at all) and for a file that is
/// not UTF-8 and holds a byte Windows-1252 leaves undefined.
bool decodeSpreadsheetText(std::string_view bytes, SpreadsheetText* out, SpreadsheetTextError* err);
