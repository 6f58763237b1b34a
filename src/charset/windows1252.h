#pragma once
// Windows-1252, the text a spreadsheet on Windows saves as "CSV" when it is not told UTF-8:
// Latin-1 with printable characters where Latin-1 has its C1 controls, and five bytes that
// stand for nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The character of a byte; none for 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which the code page
/// leaves undefined.
std::optional<char32_t> unicodeFromWindows1252(std::uint8_t byte);

/// The text in UTF-8. False at the first undefined byte, with its offset in *undefinedAt;
/// *out then holds the text before it.
bool windows1252ToUtf8(std::string_view text, std::string* out, std::size_t* undefinedAt);
