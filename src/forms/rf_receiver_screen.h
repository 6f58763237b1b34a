#pragma once
// RF receiver setup: baud rate, the receive frequency of each map, data input polarity, RF
// Enable level and the preactive widths of the RF Enable and PLL Enable lines.

#include <array>
#include <cstdint>

#include "app/app.h"
#include "codeplug/codeplug_fields.h"
#include "screen/text_block.h"

void paintRfReceiver(App& app);
/// The handler of a field 0..7.
FieldHandler rfReceiverHandler(int field);

/// A width of `periods` bit periods at `baud` bit/s in milliseconds, right-aligned in the
/// cells with as many decimals as fit, rounded half up, trailing zeros and point dropped.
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
    for (int i = 0; i < decimals; ++i, scaled /= 10) out[static_cast<std::size_t>(pos--)] = '0' + scaled % 10;
    if (decimals > 0) out[static_cast<std::size_t>(pos--)] = '.';
    do {
        out[static_cast<std::size_t>(pos--)] = '0' + scaled % 10;
        scaled /= 10;
    } while (scaled > 0);
    return out;
}

// The value texts: baud rate by bits 6..5 of byte 0x88, data input polarity, RF Enable level
// and, by the width table of the baud rate, the preactive widths.
inline constexpr std::array kRateTexts{cp437Row<4>("Err."), cp437Row<4>(" 512"), cp437Row<4>("1200"),
                                       cp437Row<4>("2400")};
inline constexpr std::array kPolarityTexts{cp437Row<8>("Normal"), cp437Row<8>("Reverse")};
inline constexpr std::array kLevelTexts{cp437Row<4>("High"), cp437Row<4>("Low")};

inline constexpr std::array<long long, 3> kBauds{512, 1200, 2400};
constexpr int kRfWidthCount = 16, kPllWidthCount = 64;

using RfWidthTable = std::array<std::array<std::uint8_t, 6>, kRfWidthCount>;
using PllWidthTable = std::array<std::array<std::uint8_t, 7>, kPllWidthCount>;

inline constexpr std::array<RfWidthTable, 3> kRfWidthTexts = [] {
    std::array<RfWidthTable, 3> t{};
    for (std::size_t b = 0; b < 3; ++b) {
        for (int r = 0; r < kRfWidthCount - 1; ++r)
            t[b][static_cast<std::size_t>(r)] = widthText<6>(2 * r + 1, kBauds[b]);
        t[b][kRfWidthCount - 1] = cp437Row<6>("Error");
    }
    return t;
}();
inline constexpr std::array<PllWidthTable, 3> kPllWidthTexts = [] {
    std::array<PllWidthTable, 3> t{};
    for (std::size_t b = 0; b < 3; ++b) {
        t[b][0] = cp437Row<7>("Error");
        for (int p = 1; p < kPllWidthCount; ++p)
            t[b][static_cast<std::size_t>(p)] = widthText<7>(2 * p, kBauds[b]);
    }
    return t;
}();
static_assert(kRfWidthTexts[0][14] == cp437Row<6>("56.641") &&
              kPllWidthTexts[1][63] == cp437Row<7>("    105"));

/// The preactive widths (indices into the width tables) that a change of the baud rate field
/// stores with the rate of width table `rate` (0..2: 512, 1200, 2400 bps).
struct PreactiveWidths {
    int rf;
    int pll;
};
PreactiveWidths preactiveWidthsOf(std::size_t rate);

/// The width tables: 2400 when bit 7 of the baud byte (bit 2 of the code) is set, else 1200
/// when bit 6 is, else 512.
inline std::size_t widthTable(const CodeplugImage& image) {
    const int code = readField(image, kBaudRateField);
    return (code & 4) ? 2 : (code & 2) ? 1 : 0;
}
