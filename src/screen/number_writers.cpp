/*
 * Turns packed fields of the codeplug image into digits and texts on the screen. A number passes
 * through the shared register s.reg: loadRegister fills its three bytes, shiftRegisterRight brings
 * the field down to bit 0, toDecimal stores the packed BCD form beside them, and putDecimal7
 * writes that out. Each step works on what the one before left there, so the order matters and a
 * new load replaces the earlier value.
 */
#include "screen/number_writers.h"

#include <array>

#include "codeplug/codeplug_fields.h"
#include "screen/value_texts.h"

namespace {

// Packed BCD addition with decimal adjustment, as the conversion tables are added.
constexpr std::uint32_t bcdAdd(std::uint32_t a, std::uint32_t b) {
    // Digits are added from the lowest up: 0x95 + 0x17 gives 5 + 7 = 2 carry 1, then 9 + 1 + 1 = 1
    // carry 1, so 0x112. A carry out of the eighth digit is dropped.
    std::uint32_t out = 0;
    unsigned carry = 0;
    for (int shift = 0; shift < 32; shift += 4) {
        unsigned d = ((a >> shift) & 0xF) + ((b >> shift) & 0xF) + carry;
        carry = d > 9 ? 1 : 0;
        if (carry) d -= 10;
        out |= std::uint32_t{d} << shift;
    }
    return out;
}

// Eight digits fit the result, so v must stay below 100,000,000; the largest weight built here is
// 7,340,032.
constexpr std::uint32_t toBcdSlow(std::uint32_t v) {
    std::uint32_t out = 0;
    for (int shift = 0; v != 0; shift += 4, v /= 10) out |= (v % 10) << shift;
    return out;
}

struct WeightTable {
    int shift;
    std::array<std::uint32_t, 16> values;
};

constexpr WeightTable weights(int shift, int count) {
    WeightTable t{shift, {}};
    // Entries from count on stay 0.
    for (int k = 0; k < count; ++k)
        t.values[static_cast<std::size_t>(k)] = toBcdSlow(std::uint32_t(k) << shift);
    return t;
}

// One table per bit group: bits 20..22 (k = 0..7), then four-bit groups down to bits 0..3.
constexpr std::array<WeightTable, 6> kWeights{weights(20, 8), weights(16, 16), weights(12, 16),
                                              weights(8, 16), weights(4, 16),  weights(0, 16)};
static_assert(kWeights[0].values[7] == 0x07340032);  // 7 x 1,048,576

std::uint32_t registerValue(const Screen& s) {
    return std::uint32_t{s.reg.bytes[0]} << 16 | std::uint32_t{s.reg.bytes[1]} << 8 | s.reg.bytes[2];
}

void setRegisterValue(Screen& s, std::uint32_t v) {
    s.reg.bytes = {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                   static_cast<std::uint8_t>(v)};
}

}  // namespace

// Adds up the decimal weight of each bit group: 300 is 0x12C, so 0x256 + 0x32 + 0x12 gives 0x300.
// Bits above 22 are ignored.
std::uint32_t toPackedBcd(std::uint32_t value) {
    std::uint32_t bcd = 0;
    for (const auto& t : kWeights) {
        const unsigned mask = t.shift == 20 ? 7 : 15;
        bcd = bcdAdd(bcd, t.values[(value >> t.shift) & mask]);
    }
    return bcd;
}

void loadRegister(Screen& s, const CodeplugImage& image, int offset) {
    s.reg.bytes = {image[offset], image[offset + 1], image[offset + 2]};
}

// Zeros come in from the left and the bits shifted out are lost until the next loadRegister.
void shiftRegisterRight(Screen& s, int bits) {
    setRegisterValue(s, registerValue(s) >> bits);
}

void toDecimal(Screen& s) {
    s.reg.bcd = toPackedBcd(registerValue(s) & 0x7FFFFF);
}

void putDecimal7(Screen& s, Cell at, std::uint8_t attribute) {
    for (int i = 0; i < 7; ++i) {
        // Starts at the seventh digit (shift 24) and keeps leading zeros, so 300 shows as 0000300.
        const unsigned digit = (s.reg.bcd >> (4 * (6 - i))) & 0xF;
        s.text.put({at.row, at.col + i}, static_cast<std::uint8_t>('0' + digit), attribute);
    }
}

void putHex4(Screen& s, Cell at, std::uint16_t value) {
    for (int i = 0; i < 4; ++i)
        s.text.putChar({at.row, at.col + i},
                       static_cast<std::uint8_t>("0123456789ABCDEF"[(value >> (12 - 4 * i)) & 0xF]));
}

void putFlagText(Screen& s, Cell at, std::uint8_t byte, std::uint8_t attribute) {
    // The flag sits in the low bits of the third byte, alike in every slot.
    const std::string_view text = kFlagTexts[capCodeDisableField(0, 0).read(byte)];
    for (int i = 0; i < 3; ++i)
        s.text.put({at.row, at.col + i}, static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]),
                   attribute);
}

void putLabel(Screen& s, Cell at, std::span<const std::uint8_t> table, int offset, int count,
              std::uint8_t attribute) {
    // The caller must keep offset + count within the table.
    std::size_t next = static_cast<std::size_t>(offset);
    for (int i = 0; i < count; ++i) s.text.put({at.row, at.col + i}, table[next++], attribute);
}

void putCapCode(Screen& s, Cell at) {
    // The flag has to be read before the shift below, which moves the address down over its bits.
    // The text takes three cells, so the digits start at column 3.
    putFlagText(s, at, s.reg.bytes[2], s.attr(kAttrChosen));
    shiftRegisterRight(s, capCodeAddressField(0, 0).shift);
    toDecimal(s);
    putDecimal7(s, {at.row, at.col + 3}, s.attr(kAttrValue));
}

void showSerialNumber(Screen& s, const CodeplugImage& image, Cell at, std::uint8_t attribute) {
    loadRegister(s, image, kOffSerialNumber);
    shiftRegisterRight(s, kSerialNumberField.shift);
    toDecimal(s);
    putDecimal7(s, at, attribute);
}

void showDealerNumberInTitle(Screen& s, const CodeplugImage& image) {
    for (int i = 0; i < kDealerNumberLength; ++i) s.text.putChar({0, 73 + i}, image[kOffDealerNumber + i]);
}

void showDealerNumber(Screen& s, const CodeplugImage& image, Cell at) {
    for (int i = 0; i < kDealerNumberLength; ++i)
        s.text.putChar({at.row, at.col + i}, image[kOffDealerNumber + i]);
    // The title line repeats the dealer characters, so both places are written together to stay
    // alike.
    showDealerNumberInTitle(s, image);
}
