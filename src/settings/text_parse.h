#pragma once
// Reading the image tool's texts: values of the text form, command-line arguments.

#include <cstdint>
#include <initializer_list>
#include <string_view>

/// The text without the blanks at either end: spaces and tabs, or the characters given.
std::string_view trim(std::string_view text, std::string_view blanks = " \t");

/// Equal but for the case of the ASCII letters.
bool sameIgnoringCase(std::string_view a, std::string_view b);

/// The text without the first of the units it ends in (in any letter case), and the blanks
/// before that unit; the text as it is when it ends in none of them or is nothing but the unit.
std::string_view withoutUnit(std::string_view text, std::initializer_list<std::string_view> units);

/// Decimal digits only (none is no number), at most 0xFFFFFFFF.
bool parseUnsigned(std::string_view text, std::uint32_t* out);

/// One or two hexadecimal digits, with or without 0x.
bool parseHexByte(std::string_view text, unsigned* out);

/// Digits, then optionally a point and 1..maxDecimals digits: "152", "152.84".
struct DecimalNumber {
    std::uint32_t whole = 0;
    std::uint32_t fraction = 0;  ///< the digits after the point, as a number
    int decimals = 0;            ///< how many digits follow the point
};
bool parseDecimal(std::string_view text, int maxDecimals, DecimalNumber* out);
