#pragma once
// Screens for the tests of what draws on one: every cell a desktop cell, or every byte
// different from its neighbours so that a stray write shows; and a row's characters read back.

#include <cstddef>
#include <cstdint>
#include <string>

#include "screen/screen.h"

/// A screen in the colour attributes, every cell a blank of the desktop.
inline Screen desktopScreen() {
    Screen s;
    s.attributes.useColour();
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c) s.text.put({r, c}, ' ', s.attr(kAttrDesktop));
    return s;
}

/// Fills every character and attribute byte with a pattern that no two neighbours share.
inline void fillWithPattern(Screen& s) {
    for (std::size_t i = 0; i < s.text.bytes.size(); ++i)
        s.text.bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 160);
}

/// The character bytes of `n` cells of a row from a column.
inline std::string screenChars(const Screen& s, int row, int col, int n) {
    std::string out;
    for (int c = col; c < col + n; ++c) out += static_cast<char>(s.text.ch({row, c}));
    return out;
}
