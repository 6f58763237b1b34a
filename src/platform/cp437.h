#pragma once
// Code page 437, the character set of the text display, and Unicode.

#include <cstdint>
#include <optional>

/// The glyph that code `c` shows on the display. Control codes show their graphic glyphs
/// (0x01 is a smiling face, 0x7F a house); 0x00 shows as a blank.
char32_t unicodeFromCp437(std::uint8_t c);

/// The code that shows `u`, for typed text; none when code page 437 has no such glyph.
std::optional<std::uint8_t> cp437FromUnicode(char32_t u);
