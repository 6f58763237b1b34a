#pragma once
// RF receiver setup (screen 8): baud rate, the receive frequency of each map, data input
// polarity, RF Enable level and the preactive widths of the RF Enable and PLL Enable lines.

#include <array>
#include <cstdint>

#include "shell/app.h"

constexpr std::uint8_t kRfReceiverScreen = 8;
constexpr Cell kRfReceiverCorner{4, 16};
constexpr int kRfReceiverFields = 8;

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
