/*
 * Edits numbers as seven character cells and turns cells into numbers and back. Shifting and
 * stepping change the cells in place without regard to the 21-bit limit, so applyRangeRule has to
 * follow for an address; a receive frequency has its own rule in typeFrequencyDigit. The Dealer
 * Number has no cells and is shifted inside the image itself.
 */
#include "codeplug/decimal_entry.h"

#include <cassert>

std::uint32_t DigitsToNumber(std::span<const std::uint8_t, kDecimalDigits> cells) {
    std::uint32_t n = 0;
    for (std::uint8_t c : cells) n = n * 10 + (c & 0x0F);
    return n;
}

std::uint32_t applyRangeRule(DigitCells cells) {
    std::uint32_t n = DigitsToNumber(cells);
    if (n > kMaxAddress) {
        // One correction is enough, as the six digits left spell at most 999,999: 2500000 becomes
        // 0500000.
        cells[0] = '0';
        n = DigitsToNumber(cells);
    }
    return n;
}

std::array<std::uint8_t, kDecimalDigits> numberDigits(std::uint32_t n) {
    assert(n < 10'000'000);
    std::array<std::uint8_t, kDecimalDigits> cells{};
    for (int i = kDecimalDigits - 1; i >= 0; --i, n /= 10)
        cells[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>('0' + n % 10);
    return cells;
}

void shiftInDigit(DigitCells cells, std::uint8_t digit) {
    for (std::size_t i = 0; i + 1 < cells.size(); ++i) cells[i] = cells[i + 1];
    cells.back() = digit;
}

void incrementDigits(DigitCells cells) {
    for (int i = kDecimalDigits - 1; i >= 0; --i) {
        std::uint8_t& c = cells[static_cast<std::size_t>(i)];
        if (c == '9') {
            c = '0';
            continue;
        }
        c = c == ' ' ? '1' : static_cast<std::uint8_t>(c + 1);
        return;
    }
}

void decrementDigits(DigitCells cells) {
    for (int i = kDecimalDigits - 1; i >= 0; --i) {
        std::uint8_t& c = cells[static_cast<std::size_t>(i)];
        // A 0 or a blank borrows from the cell to its left: 0001000 turns into 0000999.
        if (c == '0' || c == ' ') {
            c = '9';
            continue;
        }
        --c;
        return;
    }
}

namespace {
constexpr std::uint32_t kFrequencyCodes = kMaxFrequencyN + 1;
}  // namespace

std::uint32_t typeFrequencyDigit(DigitCells cells, std::uint8_t digit) {
    shiftInDigit(cells, digit);
    // Must come before the subtraction below, where a first digit of 0 would wrap the unsigned
    // value.
    if (cells[0] == '0') cells[0] = '1';
    std::uint32_t rest = 0;
    for (int i = 1; i < kDecimalDigits; ++i) rest = rest * 10 + (cells[static_cast<std::size_t>(i)] & 0x0F);
    std::uint32_t n = (std::uint32_t{cells[0] & 0x0Fu} - 1) * kFrequencyBase + rest;
    // Typing 5 into 1528400 gives 5284005, so n = 4,284,005 is past the limit; the cells become
    // 1284005 and n is 284,005.
    if (n >= kFrequencyCodes) {
        cells[0] = '1';
        n = rest;
    }
    return n;
}

std::uint32_t stepFrequencyN(std::uint32_t n, int direction) {
    return direction > 0 ? (n + 1) % kFrequencyCodes : (n + kFrequencyCodes - 1) % kFrequencyCodes;
}

void typeDealerCharacter(CodeplugImage& image, std::uint8_t c) {
    assert(isDealerCharacter(c));
    for (int i = 0; i + 1 < kDealerNumberLength; ++i)
        image[kOffDealerNumber + i] = image[kOffDealerNumber + i + 1];
    image[kOffDealerNumber + kDealerNumberLength - 1] = c;
}
