#pragma once
// Turning image fields into digits and texts on the screen.

#include <cstdint>
#include <span>

#include "codeplug/codeplug_image.h"
#include "screen/screen.h"

/// Loads three image bytes into the conversion register, most significant first.
void loadRegister(Screen& s, const CodeplugImage& image, int offset);
void shiftRegisterRight(Screen& s, int bits);
/// Bits 0..22 of the register as eight packed BCD digits, by weight tables (no division).
void toDecimal(Screen& s);
/// The packed BCD form of a number below 8,388,608, as toDecimal computes it.
std::uint32_t toPackedBcd(std::uint32_t value);

/// The seven low digits of the last toDecimal result, with the attribute.
void putDecimal7(Screen& s, Cell at, std::uint8_t attribute);
/// Four hexadecimal digits, characters only.
void putHex4(Screen& s, Cell at, std::uint16_t value);
/// "ENB" when bit 0 of the byte is 0, "DSB" when it is 1.
void putFlagText(Screen& s, Cell at, std::uint8_t byte, std::uint8_t attribute);
/// count characters of a text table from an offset.
void putLabel(Screen& s, Cell at, std::span<const std::uint8_t> table, int offset, int count,
              std::uint8_t attribute);
/// Flag text and 7-digit address of the cap code in the conversion register.
void putCapCode(Screen& s, Cell at);

/// The Serial Number (bytes 0xF1..0xF3) as seven digits with leading zeros.
void showSerialNumber(Screen& s, const CodeplugImage& image, Cell at, std::uint8_t attribute);
/// The seven dealer characters at the cell, characters only, and then in the title line.
void showDealerNumber(Screen& s, const CodeplugImage& image, Cell at);
/// The dealer characters in the title line only (row 0, columns 73..79).
void showDealerNumberInTitle(Screen& s, const CodeplugImage& image);
