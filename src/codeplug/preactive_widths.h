#pragma once
// The width rule of the RF Enable and PLL Enable preactive widths: a width code counts bit
// periods at the baud rate of one of three width tables, which the baud rate byte chooses; a
// change of the baud rate stores fresh widths, and every change of the PLL width sets its two
// fixed bits.

#include <array>
#include <cstddef>
#include <cstdint>

#include "codeplug/codeplug_fields.h"
#include "codeplug/codeplug_image.h"

/// The baud rates of the three width tables, in bit/s.
inline constexpr std::array<long long, 3> kBauds{512, 1200, 2400};
/// The RF width codes 0..14 and the PLL width codes 1..63 are widths; RF 15 and PLL 0 are not.
constexpr int kRfWidthCount = 16, kPllWidthCount = 64;
constexpr int kRfErrorWidth = kRfWidthCount - 1, kPllErrorWidth = 0;

/// Bits 1..0 of the PLL width byte, which every change of the width sets to 11.
constexpr BitField kPllFixedField{kOffPllWidth, 0, 2};
constexpr int kPllFixedCode = 3;

/// The bit periods of an RF width code and of a PLL width code.
constexpr long long rfWidthPeriods(int code) {
    return 2LL * code + 1;
}
constexpr long long pllWidthPeriods(int code) {
    return 2LL * code;
}

/// The width table (0..2: 512, 1200, 2400 bps) of the image: 2400 when bit 7 of the baud byte
/// (bit 2 of the code) is set, else 1200 when bit 6 is, else 512.
inline std::size_t widthTable(const CodeplugImage& image) {
    const int code = readField(image, kBaudRateField);
    return (code & 4) ? 2 : (code & 2) ? 1 : 0;
}
/// The baud rate whose width tables the image's baud rate byte selects.
int widthTableBaud(const CodeplugImage& image);

/// The preactive widths (indices into the width tables) that a change of the baud rate field
/// stores with the rate of width table `rate` (0..2).
struct PreactiveWidths {
    int rf;
    int pll;
};
PreactiveWidths preactiveWidthsOf(std::size_t rate);
/// A change of the baud rate to the rate of width table `rate`: its code and fresh widths.
void storeBaudRate(CodeplugImage& image, std::size_t rate);
/// A change of the PLL width: the width and its fixed bits.
void writePllWidth(CodeplugImage& image, int width);

/// A width of `periods` bit periods at `baud` bit/s in milliseconds, right-aligned in W
/// characters with as many decimals as fit, rounded half up, trailing zeros and point dropped.
template <std::size_t W>
constexpr std::array<std::uint8_t, W> widthText(long long periods, long long baud) {
    const long long num = periods * 1000, den = baud;
    auto digitsOf = [](long long v) {
        int d = 1;
        while (v >= 10) v /= 10, ++d;
        return d;
    };
    int intDigits = digitsOf(num / den);
    int decimals = static_cast<int>(W) - intDigits - 1;
    long long scale = 1, scaled = 0;
    for (;; --decimals) {
        scale = 1;
        for (int i = 0; i < decimals; ++i) scale *= 10;
        scaled = (2 * num * scale + den) / (2 * den);
        if (digitsOf(scaled / scale) + (decimals > 0 ? decimals + 1 : 0) <= static_cast<int>(W)) break;
    }
    while (decimals > 0 && scaled % 10 == 0) scaled /= 10, scale /= 10, --decimals;
    std::array<std::uint8_t, W> out{};
    out.fill(' ');
    int pos = static_cast<int>(W) - 1;
    for (int i = 0; i < decimals; ++i, scaled /= 10)
        out[static_cast<std::size_t>(pos--)] = static_cast<std::uint8_t>('0' + scaled % 10);
    if (decimals > 0) out[static_cast<std::size_t>(pos--)] = '.';
    do {
        out[static_cast<std::size_t>(pos--)] = static_cast<std::uint8_t>('0' + scaled % 10);
        scaled /= 10;
    } while (scaled > 0);
    return out;
}
