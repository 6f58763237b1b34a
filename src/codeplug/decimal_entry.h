#pragma once
// The decimal entry rules: the seven digit cells of a cap code address, the Serial Number and
// a receive frequency as keys change them, and the characters of the Dealer Number. The cells
// are the working copy of a number while it is typed; they hold character codes.

#include <array>
#include <cstdint>
#include <span>

#include "codeplug/codeplug_image.h"

constexpr int kDecimalDigits = 7;
using DigitCells = std::span<std::uint8_t, kDecimalDigits>;

/// The number spelt by seven digit cells (character code AND 0x0F), most significant first.
std::uint32_t DigitsToNumber(std::span<const std::uint8_t, kDecimalDigits> cells);
/// The 21-bit range rule: a number of 2,097,152 or more loses its first digit (set to "0").
/// Returns the number the cells then spell.
std::uint32_t applyRangeRule(DigitCells cells);

/// The seven digits of a number below 10,000,000, leading zeros included.
std::array<std::uint8_t, kDecimalDigits> numberDigits(std::uint32_t n);
/// A typed digit enters on the right; the others move one cell to the left.
void shiftInDigit(DigitCells cells, std::uint8_t digit);
/// One up, a blank cell counting as "0"; 9999999 becomes 0000000.
void incrementDigits(DigitCells cells);
/// One down, a blank cell counting as "0"; 0000000 becomes 9999999.
void decrementDigits(DigitCells cells);

/// A digit typed into the cells of a receive frequency, which spell N + 1,000,000: it enters
/// on the right, and a first digit that would make the frequency too low or too high
/// becomes "1". Returns the N the cells then spell.
std::uint32_t typeFrequencyDigit(DigitCells cells, std::uint8_t digit);
/// N one step up (+1) or down (-1), round the 22-bit range.
std::uint32_t stepFrequencyN(std::uint32_t n, int direction);

/// True for the codes that the Dealer Number takes from the keyboard.
constexpr bool isDealerCharacter(std::uint8_t c) {
    return c >= 0x20 && c <= 0x7E;
}
/// A typed character enters the Dealer Number at its end; the others move one to the left.
void typeDealerCharacter(CodeplugImage& image, std::uint8_t c);
