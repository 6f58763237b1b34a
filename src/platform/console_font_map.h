#pragma once
// The characters the Linux console's font can show (its Unicode map, GIO_UNIMAP), and a
// stand-in of the program's own for a glyph the font lacks, so that the console never shows its
// replacement diamond: Debian's Lat15 fonts lack the half blocks and the dark shade.

#include <functional>
#include <set>

/// The characters of the font of the console on `fd`; empty where `fd` is no console.
std::set<char32_t> consoleFontCharacters(int fd);

/// `wanted` where the font has it, else the first stand-in the font has, else a plain ASCII
/// one.
char32_t glyphInFont(char32_t wanted, const std::function<bool(char32_t)>& fontHas);
